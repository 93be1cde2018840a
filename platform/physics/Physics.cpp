// platform/physics/Physics.cpp
#include "platform/physics/Physics.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

// Forwards each query to the PhysicsWorld system of the given world, so that callers need nothing
// but the World. Arguments pass through unchanged, and results come back as that system returns
// them. Missing arguments are filled in by the defaults in the header.
std::optional<RaycastHit> Physics::raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                           QueryTriggers triggers) {
    return world.system<PhysicsWorld>().raycast(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(World& world, Vec3 origin, Vec3 direction, float maxDistance,
                                            int layerMask, QueryTriggers triggers) {
    return world.system<PhysicsWorld>().raycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::optional<RaycastHit> Physics::sphereCast(World& world, Vec3 origin, float radius, Vec3 direction,
                                              float maxDistance, int layerMask, QueryTriggers triggers) {
    return world.system<PhysicsWorld>().sphereCast(origin, radius, direction, maxDistance, layerMask, triggers);
}

// The default mask here is AllLayers, so unlike the casts it also finds colliders on
// IgnoreRaycastLayer unless the caller passes a mask.
std::vector<Collider*> Physics::overlapSphere(World& world, Vec3 centre, float radius, int layerMask,
                                              QueryTriggers triggers) {
    return world.system<PhysicsWorld>().overlapSphere(centre, radius, layerMask, triggers);
}
