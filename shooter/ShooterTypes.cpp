// shooter/ShooterTypes.cpp
#include "shooter/ShooterTypes.h"

#include "platform/core/TypeRegistry.h"
#include "shooter/AmmoBackpack.h"
#include "shooter/DamageHandler.h"
#include "shooter/FPSController.h"
#include "shooter/HudCrosshair.h"
#include "shooter/HudDamageIndicator.h"
#include "shooter/HudWeaponDisplay.h"
#include "shooter/NpcGunner.h"
#include "shooter/Pickup.h"
#include "shooter/PlayerCamera.h"
#include "shooter/Projectile.h"
#include "shooter/ShooterWeapon.h"
#include "shooter/WeaponHolder.h"

// Adds thirteen component types to the given registry in one chain, so each add has to return
// something the next can be called on. Class names and registered names can differ: WeaponHolder
// describes itself as "WeaponsManager", and renaming the class must leave that string alone.
void registerShooterTypes(TypeRegistry& registry) {
    registry.add<DamageHandler>()
        .add<HudDamageIndicator>()
        .add<Pickup>()
        .add<FPSController>()
        .add<PlayerCamera>()
        .add<AmmoBackpack>()
        .add<HudWeaponDisplay>()
        .add<HudCrosshair>()
        .add<ShooterWeapon>()
        .add<WeaponHolder>()
        .add<Projectile>()
        .add<Shell>()
        .add<NpcGunner>();
}
