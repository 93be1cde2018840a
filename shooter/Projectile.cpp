// shooter/Projectile.cpp
#include "shooter/Projectile.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "shooter/LevelCache.h"
#include "shooter/ShooterWeapon.h"

// Spawns rounds and spent shells for a weapon and carries each round through its flight.
// SpawnFromWeapon copies a template at the muzzle, hands it the weapon's mask and owner, and
// launches it; update then advances it by ray-tested steps until it hits something or its lifetime
// ends. A hit deals damage first, then leaves an effect, then destroys the round. Copies and
// effects go under the level cache, and shells time their own removal from start.
void SurfaceEffect::describe(TypeBuilder<SurfaceEffect>& t) {
    t.name("SurfaceEffect").field("surface", &SurfaceEffect::surface).field("effect", &SurfaceEffect::effect);
}

void Projectile::describe(TypeBuilder<Projectile>& t) {
    t.name("Projectile")
        .field("damage", &Projectile::damage)
        .field("speed", &Projectile::speed)
        .field("lifetime", &Projectile::lifetime)
        .field("shell", &Projectile::shell)
        .field("hitEffects", &Projectile::hitEffects)
        .field("defaultHitEffect", &Projectile::defaultHitEffect);
}
ZS_COMPONENT(Projectile);

Projectile* Projectile::SpawnFromWeapon(ShooterWeapon& weapon, const TemplateRef& original, float addDamage,
                                        float addSpeed) {
    Transform* muzzle = weapon.projectileOuter.get();
    if (!original || !muzzle) return nullptr;
    World& w = weapon.world();
    SceneObject& copy = w.instantiate(*original, muzzle->position(), muzzle->rotation());
    LevelCache::add(copy);
    Projectile* p = copy.getComponent<Projectile>();
    // A template without the component cannot fly, so the copy is destroyed rather than left
    // hanging at the muzzle.
    if (!p) {
        Log::error(fmt::format("{}: the projectile template '{}' has no Projectile", weapon.logName(), copy.name));
        w.destroy(copy);
        return nullptr;
    }
    p->hitMask = weapon.hitMask;
    p->owner = weapon.owner;
    // Added to the copy's own values, leaving the template as it was: 20 damage with 5 extra gives
    // 25 for this round.
    p->damage += addDamage;
    p->speed += addSpeed;
    p->Launch();
    return p;
}

void Projectile::Launch() {
    m_flying = true;
    m_age = 0;
}

void Projectile::update() {
    // A round that was not launched, or has already hit or expired, does nothing.
    if (!m_flying) return;
    const float dt = world().clock().deltaTime();
    m_age += dt;
    const Vec3 from = transform().position();
    const Vec3 dir = transform().forward();
    const float step = speed * dt;
    // The ray covers the whole step, 2.4 m at 120 m/s and 0.02 s, so thin walls between two frames
    // are not skipped.
    if (auto h = Physics::raycast(world(), from, dir, step, hitMask)) {
        hit(*h);
        return;
    }
    transform().setPosition(from + dir * step);
    // Checked after the move, so the last step is still tested for hits.
    if (m_age >= lifetime) {
        m_flying = false;
        world().destroy(object());
    }
}

void Projectile::hit(const RaycastHit& h) {
    m_flying = false;
    // The collider may be gone; the effect below needs only the hit point and normal.
    Collider* c = h.collider.get();
    if (c)
        if (DamageHandler* target = c->object().getComponentInParent<DamageHandler>()) {
            Log::debug(fmt::format("Hit: {} ({})", c->object().name, target->typeName()));
            target->TakeDamage(makeDamage(damage, owner, Ref<Transform>(transform())));
        }
    // The default stands unless a named surface matches. The first matching entry that has an
    // effect wins, so list order matters for duplicates.
    TemplateRef effect = defaultHitEffect;
    if (surfaceOf && !hitEffects.empty()) {
        const std::string surface = surfaceOf(h);
        for (const SurfaceEffect& e : hitEffects)
            if (e.effect && !surface.empty() && e.surface == surface) {
                effect = e.effect;
                break;
            }
    }
    if (effect) {
        // Faces the effect along the surface normal, away from what was struck.
        SceneObject& fx = world().instantiate(*effect, h.point, Quat::lookRotation(h.normal));
        LevelCache::add(fx);
    }
    world().destroy(object());
}

void Shell::describe(TypeBuilder<Shell>& t) { t.name("Shell").field("lifetime", &Shell::lifetime); }
ZS_COMPONENT(Shell);

void Shell::start() { world().destroy(object(), lifetime); }

SceneObject* Shell::SpawnFromWeapon(ShooterWeapon& weapon, const TemplateRef& original, Transform* port, float force) {
    if (!original) return nullptr;
    // Having no shell template is normal and passes silently above; a template without a port is a
    // setup error and is logged.
    if (!port) {
        Log::error(fmt::format("{}: the weapon has no shellOuter to eject shells from", weapon.logName()));
        return nullptr;
    }
    World& w = weapon.world();
    SceneObject& copy = w.instantiate(*original, port->position(), port->rotation());
    LevelCache::add(copy);
    // A force of 100 gives an impulse of 1 to the port's right and 0.3 upward. A shell without a
    // body simply stays where it appeared.
    if (RigidBody* b = copy.getComponent<RigidBody>())
        b->addForce((port->right() + port->up() * 0.3f) * (force * 0.01f), ForceMode::Impulse);
    return &copy;
}
