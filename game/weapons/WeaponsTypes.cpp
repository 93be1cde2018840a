// game/weapons/WeaponsTypes.cpp
#include "game/weapons/WeaponsTypes.h"

#include "game/weapons/AKM.h"
#include "game/weapons/Glock.h"
#include "game/weapons/M870.h"
#include "game/weapons/MP5K.h"
#include "game/weapons/ShopDetector.h"
#include "game/weapons/WeaponBase.h"
#include "game/weapons/WeaponBob.h"
#include "game/weapons/WeaponManager.h"
#include "game/weapons/WeaponSway.h"
#include "platform/core/TypeRegistry.h"

// Adds the player weapons' component types to the registry it is given, in one chain of add calls;
// WeaponBase goes in ahead of the guns, and the shop detector comes last.
void registerWeaponsTypes(TypeRegistry& r) {
    r.add<WeaponBase>()
        .add<AKM>()
        .add<Glock>()
        .add<M870>()
        .add<MP5K>()
        .add<WeaponManager>()
        .add<WeaponBob>()
        .add<WeaponSway>()
        .add<ShopDetector>();
}
