// platform/physics/PhysicsWorld.h — the physics service of a world, on Bullet.
//
// Each physics step: moved colliders and kinematic bodies are put where their transforms now are,
// Bullet steps once by the fixed step, dynamic bodies write their poses back to their transforms,
// then trigger enter/stay/exit are delivered from the narrowphase's contacts. Queries bring moved
// transforms in first, so a cast right after moving an object finds it where it is now.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/WorldSystem.h"
#include "platform/math/Vec.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"

class Collider;
class RigidBody;
class CharacterController;
struct ControllerHit;
struct PhysicsWorldImpl;

class PhysicsWorld : public WorldSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    /// Metres per second², (0, −9.81, 0) by default.
    Vec3 gravity() const;
    void setGravity(Vec3 g);

    void physicsStep(float fixedDeltaTime) override;

    // ---- queries (directions need not be unit length; a zero direction hits nothing) ----
    /// The nearest hit along the ray within maxDistance metres, on layers in `layerMask`.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = Physics::Infinity,
                                      int layerMask = Physics::DefaultRaycastLayers,
                                      QueryTriggers triggers = QueryTriggers::Ignore);
    /// Every collider the ray crosses (one hit each, its nearest), nearest first.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = Physics::Infinity,
                                       int layerMask = Physics::DefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);
    /// The first collider a sphere of `radius` metres meets when swept along the ray; colliders
    /// the sphere already overlaps at the origin are not reported. `distance` is how far the centre
    /// travelled.
    std::optional<RaycastHit> sphereCast(Vec3 origin, float radius, Vec3 direction,
                                         float maxDistance = Physics::Infinity,
                                         int layerMask = Physics::DefaultRaycastLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore);
    /// Colliders overlapping a sphere, in no particular order.
    std::vector<Collider*> overlapSphere(Vec3 centre, float radius, int layerMask = Physics::AllLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore);

    // ---- collision filtering ----
    /// From now on `a` and `b` pass through each other (or collide again with ignore = false).
    /// Colliders that are parts of the same compound body are filtered as their bodies.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool isCollisionIgnored(const Collider& a, const Collider& b) const;
    /// Whether colliders on layers a and b collide (both ways; all pairs do by default). Queries
    /// are not affected: they use layer masks.
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    // ---- registration (the components call these from onEnable/onDisable) ----
    void add(Collider& c);
    void remove(Collider& c);
    void add(RigidBody& b);
    void remove(RigidBody& b);

    /// Moved transforms into Bullet now (queries and steps do this themselves).
    void syncTransforms();

    // ---- debug ----
    /// A text dump: counts of colliders by kind, bodies (dynamic, kinematic, sleeping), triggers
    /// with their current contacts, and the bounds of everything.
    std::string dump();
    std::size_t colliderCount() const;
    std::size_t bodyCount() const;

    /// The Bullet side (physics sources only).
    PhysicsWorldImpl& impl() { return *m_impl; }

private:
    std::unique_ptr<PhysicsWorldImpl> m_impl;
};
