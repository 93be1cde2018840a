// kit/Debris.cpp
#include "kit/Debris.h"

#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "shooter/LevelCache.h"
#include "shooter/ShooterAudio.h"

namespace Fieldcraft {

void Debris::describe(TypeBuilder<Debris>& t) {
    t.name("Debris")
        .field("lifetime", &Debris::lifetime)
        .field("radius", &Debris::radius).range(0, 100)  // the push's overlap test walks every body within it
        .field("force", &Debris::force)
        .field("upwards", &Debris::upwards)
        .field("crashSound", &Debris::crashSound);
}
ZS_COMPONENT(Debris);

void Debris::onEnable() {
    LevelCache::add(object());
    if (SceneObject* sound = ShooterAudio::playClipAtPoint(world(), crashSound, transform().position()))
        sound->setParent(&object(), true);
    startRoutine(throwPieces());
}

Routine Debris::throwPieces() {
    // The pieces below this object are switched on after it (parents first), so their colliders and
    // bodies join the world only later in the same activation: they are gathered and pushed at the
    // end of the frame, when the whole group is live.
    co_await endOfFrame();
    const Vec3 centre = transform().position();
    std::vector<Ref<Collider>> colliders;
    for (Collider* c : object().getComponentsInChildren<Collider>()) {
        colliders.emplace_back(c);
        RigidBody* body = c->attachedRigidbody();
        // A body with several colliders is pushed once for each of them.
        if (!body || body->isKinematic) continue;
        Random& random = world().random();
        const float v = random.value();
        body->setVelocity(Vec3{});
        body->setAngularVelocity(Vec3{v, v, v});
        body->angularDrag = v;
        body->setInertiaTensorRotation(random.rotation());
        const float m = body->mass > 1 ? body->mass : 1.0f;
        body->addExplosionForce(force * 1.75f / m, centre, radius, upwards / 15.0f, ForceMode::Impulse);
    }
    co_await RemoveDebris(std::move(colliders));
}

Routine Debris::RemoveDebris(std::vector<Ref<Collider>> colliders) {
    float elapsed = 0;
    while (elapsed < lifetime) {
        elapsed += world().clock().deltaTime();
        co_await nextFrame();
    }
    for (auto& c : colliders)
        if (Collider* collider = c.get()) collider->enabled = false;
    world().destroy(object(), 0.75f);
}

}  // namespace Fieldcraft
