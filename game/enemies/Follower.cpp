// game/enemies/Follower.cpp
#include "game/enemies/Follower.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

// Sight and movement are split in two: the trigger callback judges whether the player is seen, and
// update() steers while playerInSight holds. That flag is their only link. Both use references
// that start() takes from this same object, whereas nothing here assigns player.
void Follower::describe(TypeBuilder<Follower>& t) {
    t.name("zombie")
        .field("fieldOfViewAngle", &Follower::fieldOfViewAngle)
        .field("playerInSight", &Follower::playerInSight)
        .field("player", &Follower::player)
        .field("nav", &Follower::nav)
        .field("col", &Follower::col);
}
ZS_COMPONENT(Follower);

void Follower::start() {
    nav = getComponent<NavAgent>();
    col = getComponent<SphereCollider>();
}

void Follower::update() {
    if (!playerInSight) return;
    NavAgent* agent = nav.get();
    const SceneObject* p = player.get();
    if (agent && p) agent->setDestination(p->transform().position());
}

void Follower::onTriggerStay(Collider& other) {
    if (!player || &other.object() != player.get()) return;
    // Each stay decides afresh: a failed look clears what an earlier one saw.
    playerInSight = false;
    const Vec3 own = transform().position();
    const Vec3 dir = other.transform().position() - own;
    // The angle is measured from straight ahead, so half the full width applies on each side: with
    // 110, a player 54 degrees off passes and one at exactly 55 does not.
    if (angle(dir, transform().forward()) >= fieldOfViewAngle * 0.5f) return;
    const SphereCollider* sight = col.get();
    if (!sight) return;
    const auto hit = Physics::raycast(world(), own + transform().up() * 0.2f, dir.normalized(), sight->radius);
    if (hit && hit->collider && &hit->collider->object() == player.get()) playerInSight = true;
}
