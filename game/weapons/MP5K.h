// game/weapons/MP5K.h — the compact submachine gun's model component: its mechanical sounds on its clips' events.
#pragma once
#include "game/weapons/MagazineWeaponSounds.h"

class MP5K : public MagazineWeaponSounds {
public:
    static void describe(TypeBuilder<MP5K>& t);
};
