// game/weapons/WeaponSway.cpp
#include "game/weapons/WeaponSway.h"

#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"

// Shifts its object opposite to the look input, each axis limited on its own, around the local
// position stored by start. Depth aims at its rest value, and with no input the whole target is
// the rest position.
void WeaponSway::describe(TypeBuilder<WeaponSway>& t) {
    t.name("WeaponSway")
        .field("amount", &WeaponSway::amount)
        .field("maxAmount", &WeaponSway::maxAmount)
        .field("smoothAmount", &WeaponSway::smoothAmount);
}
ZS_COMPONENT(WeaponSway);

void WeaponSway::start() { initPos = transform().localPosition(); }

void WeaponSway::update() {
    Input& in = world().input();
    // With the default values, an axis reading of 5 gives -0.5, which is cut to -0.3.
    const float x = clamp(-in.getAxis("mouseX") * amount, -maxAmount, maxAmount);
    const float y = clamp(-in.getAxis("mouseY") * amount, -maxAmount, maxAmount);
    const Vec3 target{initPos.x + x, initPos.y + y, initPos.z};
    const float t = clamp01(world().clock().deltaTime() * smoothAmount);
    Transform& tr = transform();
    const Vec3 pos = tr.localPosition();
    tr.setLocalPosition(pos + (target - pos) * t);
}
