// game/economy/LevelSystem.h — the player's experience and level: kills give experience, each level
// needs 30 more than the last, and the level and experience labels and bar show where he stands.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

class LevelSystem : public Component {
public:
    int level = 1;         ///< the player's level; only shown
    int exp = 0;           ///< experience gathered since the last level-up
    int requireExp = 30;   ///< experience needed for the next level
    Ref<TextLabel> levelText;  ///< "UI/InGameUI/CharacterStatus/LevelText", found at start
    Ref<TextLabel> expText;    ///< "UI/InGameUI/CharacterStatus/ExpText", found at start
    Ref<Slider> expSlider;     ///< "UI/InGameUI/CharacterStatus/ExpText/Slider", found at start

    static void describe(TypeBuilder<LevelSystem>& t);

    int GetLevel() const { return level; }
    /// Adds experience (saturating) and applies every level-up it allows.
    void GiveExp(int amount);
    /// While exp ≥ requireExp: one level up, exp −= requireExp, requireExp += 30. Then the labels.
    void CheckLevelUp();
    /// "Level: 2", "Exp: 12 / 60" and the bar at exp / requireExp.
    void UpdateUI();

protected:
    /// Listens for the kills that pay it (KillEvents).
    void awake() override;
    void start() override;
};
