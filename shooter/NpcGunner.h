// shooter/NpcGunner.h — a non-player character that fires back: it turns toward the player
// when he is within range and in sight, points its weapon's muzzle at him and pulls the trigger.
// Its weapon fires as any non-player weapon does: no ammunition, reload or firing-mode checks.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class ShooterWeapon;

class NpcGunner : public Component {
public:
    Ref<ShooterWeapon> weapon;
    float range = 30;            ///< metres within which it fires
    float turnSpeed = 120;       ///< degrees per second
    float aimCone = 8;           ///< degrees off the player within which it fires
    float spread = 1.5f;         ///< degrees of random aim error per shot
    float burstPause = 1.2f;     ///< seconds between bursts
    float burstLength = 0.8f;    ///< seconds of each burst
    float aimHeight = 0.3f;      ///< metres above the player's origin (the middle of his body) it aims at

    static void describe(TypeBuilder<NpcGunner>& t);

protected:
    void update() override;

private:
    float m_clock = 0;
};
