// game/weapons/AKM.cpp
#include "game/weapons/AKM.h"

#include "platform/core/TypeRegistry.h"

// Names MagazineWeaponSounds as its base and adds no members of its own.
void AKM::describe(TypeBuilder<AKM>& t) { t.name("AKM").base<MagazineWeaponSounds>(); }
ZS_COMPONENT(AKM);
