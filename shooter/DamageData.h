// shooter/DamageData.h — one hit as the shooter framework passes it around: how much, from
// where, by whom and of what kind. Records are shared by pointer: a hit zone that rewrites the amount
// on its way to the health changes the very record the health keeps as its last damage.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/Ref.h"
#include "platform/core/TypeFwd.h"

class Transform;
class DamageHandler;

enum class DamageType : std::uint8_t { Bullet, Explosion, Melee, Fall, Other };
ZS_ENUM_NAMES(DamageType, {DamageType::Bullet, "Bullet"}, {DamageType::Explosion, "Explosion"},
              {DamageType::Melee, "Melee"}, {DamageType::Fall, "Fall"}, {DamageType::Other, "Other"});

struct DamageData {
    float damage = 0;                 ///< raw damage before armour and difficulty
    Ref<Transform> source;            ///< where the hit came from (a muzzle, an explosion); may be empty
    Ref<DamageHandler> owner;         ///< the character that caused it; empty for the world
    DamageType type = DamageType::Bullet;
};

using DamageRecord = std::shared_ptr<DamageData>;

/// A new record (the usual way to make one).
inline DamageRecord makeDamage(float amount, Ref<DamageHandler> owner = {}, Ref<Transform> source = {},
                               DamageType type = DamageType::Bullet) {
    auto d = std::make_shared<DamageData>();
    d->damage = amount;
    d->owner = owner;
    d->source = source;
    d->type = type;
    return d;
}
