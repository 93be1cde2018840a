// game/weapons/WeaponManager.h — the two weapon slots on "WeaponHolder": a primary slot the shop
// fills and a secondary one that holds the pistol; draws the pistol as the level starts and
// switches slots on the keys 1 and 2.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/time/Routine.h"

/// The weapons by name; each value's name is the name of its child object of the weapon holder.
enum class Weapon : int { None = 0, Glock = 1, AKM = 2, MP5K = 3, M870 = 4 };
ZS_ENUM_NAMES(Weapon, {Weapon::None, "None"}, {Weapon::Glock, "Glock"}, {Weapon::AKM, "AKM"},
              {Weapon::MP5K, "MP5K"}, {Weapon::M870, "M870"});

class WeaponManager : public Component {
public:
    Weapon primaryWeapon = Weapon::None;    ///< the shop's slot; None while empty
    Weapon secondaryWeapon = Weapon::Glock; ///< the pistol's slot
    Weapon currentWeapon = Weapon::Glock;   ///< the weapon in hand
    Ref<SceneObject> primaryWeaponObject;
    Ref<SceneObject> secondaryWeaponObject;
    Ref<SceneObject> currentWeaponObject;

    /// Seconds of scaled time between the holder's start and the pistol's draw.
    static constexpr float kInitDelay = 0.1f;

    static void describe(TypeBuilder<WeaponManager>& t);

    /// True when either slot holds `weapon` (also for None while the primary slot is empty).
    bool HasWeapon(Weapon weapon) const { return weapon == primaryWeapon || weapon == secondaryWeapon; }
    /// The start-of-level draw (not started): activate the weapon in hand, wait, draw it.
    Routine Init();

protected:
    void start() override;
    void update() override;

private:
    void switchTo(Weapon weapon, const Ref<SceneObject>& go);
};
