// game/weapons/MP5K.cpp
#include "game/weapons/MP5K.h"

#include "platform/core/TypeRegistry.h"

// Names MagazineWeaponSounds as its base and adds no members of its own.
void MP5K::describe(TypeBuilder<MP5K>& t) { t.name("MP5K").base<MagazineWeaponSounds>(); }
ZS_COMPONENT(MP5K);
