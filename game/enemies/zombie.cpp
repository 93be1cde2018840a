// game/enemies/zombie.cpp
#include "game/enemies/zombie.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

// Lets a navigation agent follow one player after a sight test. The physics callback decides
// playerInSight and update acts on it each frame, so that flag is the only link between seeing and
// walking.
void zombie::describe(TypeBuilder<zombie>& t) {
    t.name("zombie")
        .field("fieldOfViewAngle", &zombie::fieldOfViewAngle)
        .field("playerInSight", &zombie::playerInSight)
        .field("player", &zombie::player)
        .field("nav", &zombie::nav)
        .field("col", &zombie::col);
}
ZS_COMPONENT(zombie);

void zombie::start() {
    nav = getComponent<NavAgent>();
    col = getComponent<SphereCollider>();
}

void zombie::update() {
    // No trigger exit clears the flag, so a player seen on the last stay is still followed outside
    // the sphere.
    if (!playerInSight) return;
    NavAgent* agent = nav.get();
    const SceneObject* p = player.get();
    if (agent && p) agent->setDestination(p->transform().position());
}

void zombie::onTriggerStay(Collider& other) {
    if (!player || &other.object() != player.get()) return;
    // Each stay decides afresh: a failed look clears what an earlier one saw.
    playerInSight = false;
    const Vec3 own = transform().position();
    const Vec3 dir = other.transform().position() - own;
    // Half the width lies on each side: 110 gives 55 degrees, and exactly 55 is already outside.
    if (angle(dir, transform().forward()) >= fieldOfViewAngle * 0.5f) return;
    const SphereCollider* sight = col.get();
    if (!sight) return;
    const auto hit = Physics::raycast(world(), own + transform().up() * 0.2f, dir.normalized(), sight->radius);
    if (hit && hit->collider && &hit->collider->object() == player.get()) playerInSight = true;
}
