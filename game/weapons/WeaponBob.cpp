// game/weapons/WeaponBob.cpp
#include "game/weapons/WeaponBob.h"

#include <cmath>

#include "game/weapons/WeaponCarrier.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"

// Sways the held weapon in local x and y while its carrier moves on the ground. The starting
// position gives the centre, which the weapon's aiming step shifts and Reset restores. Each
// grounded update turns movement input and a running phase into a target, then eases the transform
// toward it.
void WeaponBob::describe(TypeBuilder<WeaponBob>& t) { t.name("WeaponBob").field("controller", &WeaponBob::controller); }
ZS_COMPONENT(WeaponBob);

void WeaponBob::start() {
    const Vec3 p = transform().localPosition();
    xInit = xOffset = p.x;
    yInit = yOffset = p.y;
}

void WeaponBob::Reset() {
    xOffset = xInit;
    yOffset = yInit;
}

void WeaponBob::update() {
    WeaponCarrier* c = controller.get();
    // Airborne (or without a controller to ask): the weapon and the phase stay as they are.
    if (!c || !c->IsGrounded()) return;
    Input& in = world().input();
    const float h = in.getAxis("Horizontal");
    const float v = in.getAxis("Vertical");
    Transform& tr = transform();
    const Vec3 pos = tr.localPosition();
    // Diagonal input bobs no wider than straight input.
    const float m = std::min(std::abs(h) + std::abs(v), 1.0f);
    float targetX, targetY;
    if (h == 0 && v == 0) {
        // Standing still restarts the phase, so the next walk begins at the centre, where the sine
        // is 0.
        timer = 0;
        targetX = xOffset;
        targetY = yOffset;
    } else {
        const float s = std::sin(timer);
        float waveX, waveY;
        if (!c->IsRunning() || c->IsAiming()) {
            waveX = s * 0.5f;
            waveY = -s;
            timer += bobbingSpeed;
        } else {
            waveX = s * 0.75f;
            waveY = s * -1.5f;
            timer += bobbingSpeed * 1.2f;
        }
        // Taking off one full turn leaves the sine unchanged and keeps the phase small: 6.35
        // becomes about 0.067.
        if (timer > kTwoPi) timer -= kTwoPi;
        targetX = xOffset + m * waveX * bobbingAmount;
        targetY = yOffset + m * waveY * bobbingAmount;
    }
    // Covers only a small part of the gap each frame, 0.016 at 16 ms, so the visible sway stays
    // well inside the target's.
    const float t = clamp01(world().clock().deltaTime());
    const Vec3 target{targetX, targetY, pos.z};
    tr.setLocalPosition(pos + (target - pos) * t);
}
