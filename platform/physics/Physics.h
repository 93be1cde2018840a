// platform/physics/Physics.h — layer constants and query shorthands on a world's PhysicsWorld.
#pragma once
#include <optional>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/physics/RaycastHit.h"

class World;
class Collider;

/// Whether trigger colliders take part in a query.
enum class QueryTriggers { Ignore, Collide };

struct Physics {
    static constexpr int IgnoreRaycastLayer = 2;
    /// Every layer but IgnoreRaycast: what queries use when the caller does not say.
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
    static constexpr int AllLayers = ~0;
    /// Rays longer than this count as endless.
    static constexpr float Infinity = 1e30f;

    /// The same as world.system<PhysicsWorld>().raycast(...).
    static std::optional<RaycastHit> raycast(World& world, Vec3 origin, Vec3 direction,
                                             float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                             QueryTriggers triggers = QueryTriggers::Ignore);
    static std::vector<RaycastHit> raycastAll(World& world, Vec3 origin, Vec3 direction,
                                              float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::Ignore);
    static std::optional<RaycastHit> sphereCast(World& world, Vec3 origin, float radius, Vec3 direction,
                                                float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore);
    static std::vector<Collider*> overlapSphere(World& world, Vec3 centre, float radius,
                                                int layerMask = AllLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore);
};
