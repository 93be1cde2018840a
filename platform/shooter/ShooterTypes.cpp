// platform/shooter/ShooterTypes.cpp
#include "platform/shooter/ShooterTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/shooter/AmmoBackpack.h"
#include "platform/shooter/DamageHandler.h"
#include "platform/shooter/FPSController.h"
#include "platform/shooter/HudCrosshair.h"
#include "platform/shooter/HudDamageIndicator.h"
#include "platform/shooter/HudWeaponDisplay.h"
#include "platform/shooter/NpcGunner.h"
#include "platform/shooter/Pickup.h"
#include "platform/shooter/PlayerCamera.h"
#include "platform/shooter/Projectile.h"
#include "platform/shooter/ShooterWeapon.h"
#include "platform/shooter/WeaponsManager.h"

// Adds the framework's component types to the registry the caller passes in, as one chain of add
// calls. SurfaceEffect and EventBinding also have a describe but are not in the chain, being plain
// values held in fields and not components. Shell has its own entry, separate from Projectile.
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
        .add<WeaponsManager>()
        .add<Projectile>()
        .add<Shell>()
        .add<NpcGunner>();
}
