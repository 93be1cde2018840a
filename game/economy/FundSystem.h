// game/economy/FundSystem.h — the player's money: kills add to it, the shop takes from it, and the
// fund label shows it.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/ui/TextLabel.h"

class FundSystem : public Component {
public:
    /// The player's money, whole units; saturates at the int32 limits instead of wrapping.
    int fund = 0;
    /// "UI/InGameUI/CharacterStatus/FundText", found at start.
    Ref<TextLabel> fundText;

    static void describe(TypeBuilder<FundSystem>& t);

    int GetFund() const { return fund; }
    /// Adds `amount` (a negative amount lowers the fund) and refreshes the label.
    void AddFund(int amount);
    /// Takes `amount` without checking the balance (the shop checks before it takes).
    void TakeFund(int amount);
    /// "Fund: 125 $".
    void UpdateUI();

protected:
    /// Listens for the kills that pay it (KillEvents).
    void awake() override;
    void start() override;
};
