// game/weapons/AKM.h — the assault rifle's model component: its mechanical sounds on its clips' events.
#pragma once
#include "game/weapons/MagazineWeaponSounds.h"

class AKM : public MagazineWeaponSounds {
public:
    static void describe(TypeBuilder<AKM>& t);
};
