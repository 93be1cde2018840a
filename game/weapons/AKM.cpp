// game/weapons/AKM.cpp
#include "game/weapons/AKM.h"

void AKM::describe(TypeBuilder<AKM>& t) { t.name("AKM").base<MagazineWeaponSounds>(); }
ZS_COMPONENT(AKM);
