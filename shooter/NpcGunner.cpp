// shooter/NpcGunner.cpp
#include "shooter/NpcGunner.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "shooter/ShooterWeapon.h"

// Each frame this steers the character toward the object tagged Player and fires once a chain of
// tests passes: gun and target present, self alive, in range, roughly facing, burst window open,
// line of fire clear. A failed test ends the frame's work, so later steps rely on the earlier
// ones.
void NpcGunner::describe(TypeBuilder<NpcGunner>& t) {
    t.name("NpcGunner")
        .field("weapon", &NpcGunner::weapon)
        .field("range", &NpcGunner::range)
        .field("turnSpeed", &NpcGunner::turnSpeed)
        .field("aimCone", &NpcGunner::aimCone)
        .field("spread", &NpcGunner::spread)
        .field("burstPause", &NpcGunner::burstPause)
        .field("burstLength", &NpcGunner::burstLength)
        .field("aimHeight", &NpcGunner::aimHeight);
}
ZS_COMPONENT(NpcGunner);

void NpcGunner::update() {
    World& w = world();
    const float dt = w.clock().deltaTime();
    ShooterWeapon* gun = weapon.get();
    SceneObject* player = w.findWithTag("Player");
    const DamageHandler* self = object().getComponent<DamageHandler>();
    if (!gun || !player || (self && !self->isAlive())) return;
    const Vec3 me = transform().position();
    const Vec3 target = player->transform().position() + Vec3{0, aimHeight, 0};
    Vec3 flat = target - me;
    flat.y = 0;
    // Range is measured on the flat, ignoring height. Closer than a millimetre there is no usable
    // direction to turn to.
    if (flat.magnitude() > range || flat.sqrMagnitude() < 1e-6f) return;
    // Turn about the vertical toward the player.
    const float want = std::atan2(flat.x, flat.z) * 57.29578f;
    const float yaw = transform().eulerAngles().y;
    // At 120 degrees per second a 0.02 s frame turns at most 2.4 degrees.
    const float turned = moveTowardsAngle(yaw, want, turnSpeed * dt);
    transform().setRotation(Quat::euler(0, turned, 0));
    if (std::abs(deltaAngle(turned, want)) > aimCone) return;

    // The clock stands still on frames that fail the range or facing test, so a burst cycle
    // resumes where it stopped.
    m_clock += dt;
    const float cycle = burstPause + burstLength;
    // The pause comes first: with a 2.0 s cycle, clock 2.5 leaves 0.5 and holds fire, while 3.5
    // leaves 1.5 and shoots.
    if (std::fmod(m_clock, cycle) < burstPause) return;
    Transform* muzzle = gun->projectileOuter.get();
    if (!muzzle) return;
    // In sight: the line from the muzzle reaches the player's own hierarchy first.
    const Vec3 from = muzzle->position();
    auto hit = Physics::raycast(w, from, (target - from).normalized(), range * 1.5f, gun->hitMask);
    if (!hit || !hit->collider || hit->collider->object().root() != player) return;
    // Scaling by distance keeps the error angle constant: 1.5 degrees at 20 m is about 0.52 m at
    // most.
    const Vec3 err = w.random().insideUnitSphere() * (spread / 57.29578f) * (target - from).magnitude();
    muzzle->lookAt(target + err);
    gun->StartShooting();
}
