// game/weapons/ShopDetector.h — the player's side of the shop, on the view object
// "FirstPersonCharacter": a forward ray finds the shop point looked at, its offer goes to the shop
// label, and the "Ammo" button buys it (money check, purchase, charge, purchase sound). Refusals
// show for 3 seconds in the warning label.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/economy/ShopType.h"
#include "game/weapons/WeaponManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeFwd.h"
#include "platform/time/Routine.h"
#include "platform/ui/TextLabel.h"

class WeaponBase;

class ShopDetector : public Component {
public:
    Ref<Transform> shootPoint;  ///< the ray starts 1 metre above this point
    float detectRange = 0;      ///< metres; the ray's length
    Ref<TextLabel> shopText;    ///< "UI/InGameUI/Info/ShopText", found at start
    Ref<TextLabel> warningText; ///< "UI/InGameUI/Info/WarningText", found at start
    std::shared_ptr<AudioClip> purchasedSound;  ///< played on every completed purchase

    /// Seconds of scaled time a refusal stays on the warning label.
    static constexpr float kWarningSeconds = 3;

    static void describe(TypeBuilder<ShopDetector>& t);

    /// Ammunition price for the weapon in hand.
    static int GetAmmoPrice(Weapon weapon);
    /// Price of the next level of an upgrade that stands at `upgraded`: the weapon's base × (upgraded + 1).
    static int GetUpgradePrice(Weapon weapon, int upgraded);
    /// Raises the damage, recoil or reload level by one; other types change nothing.
    static void UpgradeWeapon(WeaponBase& weaponBase, ShopType upgradeType);
    /// Puts `weapon` into the primary slot and into the hand, drawn with fresh ammunition. Returns
    /// false, changing nothing, when the holder has no object of that name.
    bool BuyWeapon(Weapon weapon);
    /// Shows `text` on the warning label for kWarningSeconds, replacing any warning shown.
    void PrintWarning(const std::string& text);
    /// The warning clear-out (not started).
    Routine HideWarningText();

protected:
    void start() override;
    void update() override;

private:
    void charge(int price);
    /// One error line per misconfigured object, then silence.
    void reportOnce(const SceneObject& about, const std::string& what);

    RoutineHandle m_warningRoutine;
    std::vector<Ref<SceneObject>> m_reported;
};
