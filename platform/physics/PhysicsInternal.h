// platform/physics/PhysicsInternal.h — the Bullet side of the physics world, shared by the physics
// sources only (never include it from a public header: it pulls in Bullet).
//
// Every registered collider has a ColliderState and every registered RigidBody a BodyState. A
// collider either owns a standalone Bullet collision object (level geometry, triggers, meshes,
// terrains, the character controller) or is a child of a compound shape: its body's (the non-trigger
// convex primitives under a RigidBody) or its group's. A group gathers the non-trigger convex
// primitives of one object tree without a rigid body (a character's body and head) into one static
// compound object placed at the group's anchor object, so that moving the character moves one
// Bullet object and refreshes one broadphase box. Bullet objects point back at their state through
// the user pointer, so a Bullet result leads to our collider (a compound's child) without a search.
#pragma once
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

class World;
class PhysicsWorld;

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform toBt(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }

/// How a Bullet object takes part in the simulation; decides which pairs the broadphase keeps.
enum class PhysicsCategory : std::uint8_t {
    Static,     ///< a standalone collider with no rigid body: level geometry, static triggers
    Attached,   ///< a standalone collider that follows a rigid body (its triggers, triangle meshes)
    Mover,      ///< a character controller's capsule
    Kinematic,  ///< a kinematic rigid body
    Dynamic,    ///< a simulated rigid body
};

/// What a Bullet collision object's user pointer leads to.
struct PhysicsOwner {
    bool isBody = false;   ///< a compound owner (BodyState): a rigid body or a group
    bool isGroup = false;  ///< a group: a BodyState without a rigid body
    bool trigger = false;
    PhysicsCategory category = PhysicsCategory::Static;
};

struct BodyState;
struct PhysicsWorldImpl;

struct ColliderState : PhysicsOwner {
    Collider* collider = nullptr;
    PhysicsWorldImpl* impl = nullptr;
    std::unique_ptr<btCollisionShape> shape;    ///< null when the collider's data is unusable
    std::unique_ptr<btCollisionObject> object;  ///< standalone object, or null while a compound child
    BodyState* body = nullptr;                  ///< the rigid body's compound while a child of one
    BodyState* group = nullptr;                 ///< the group's compound while a child of one
    BodyState* follows = nullptr;               ///< the body a standalone collider is attached to
    int childIndex = -1;                        ///< index in the body's compound
    std::uint64_t version = 0;                  ///< transform hierarchy version last brought into Bullet
    /// For a compound child: the newest version on the chain from its object up to (not including)
    /// the body's object when its pose in the compound was last set. Only a change there moves it
    /// within the body; the body moving along carries it.
    std::uint64_t relativeVersion = 0;  ///< the same for a group child, up to the group's anchor
    Collider::ShapeKey key{};
    Vec3 scale;
    bool shapeDirty = true;
    bool placed = false;  ///< has a place (object or compound child) since the last structure change
    /// Ignored against some collider (PhysicsWorld::ignoreCollision): it keeps an object of its own,
    /// since Bullet filters pairs of objects, and ignoring one child must not ignore its group.
    bool solo = false;
    std::size_t slot = 0;
};

/// The owner of a compound: a rigid body (rb, body), or a group (isGroup: anchor, object).
struct BodyState : PhysicsOwner {
    RigidBody* rb = nullptr;
    PhysicsWorldImpl* impl = nullptr;
    std::unique_ptr<btRigidBody> body;
    // ---- a group's ----
    SceneObject* anchor = nullptr;   ///< the object whose pose the compound object takes
    Ref<SceneObject> anchorRef;      ///< reads as empty once the anchor is destroyed
    int layer = 0;                   ///< every member's object is on this layer
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderState*> members;
    bool membersDirty = true;  ///< the compound must be rebuilt
    bool posesDirty = false;   ///< a child moved relative to the body
    bool inWorld = false;
    std::uint64_t version = 0;
    // ---- a group's pose worked out on an update thread, for the ordered part of the sync ----
    btTransform nextFrame;                  ///< the compound object's new frame (when `nextPosed`)
    std::vector<btTransform> nextChildren;  ///< each member's pose in the compound (when `nextChildPoses`)
    std::uint64_t nextVersion = 0;
    bool nextPosed = false;
    bool nextChildPoses = false;
    // Settings last given to Bullet, to notice changes of the public fields.
    float mass = -1, drag = -1, angularDrag = -1;
    bool kinematic = false, gravity = true, freezeRotation = false;
    Quat inertiaRotation;
    std::size_t slot = 0;

    /// The Bullet body's frame for an object pose: the principal axes turned by the inertia rotation.
    btTransform frameFor(Vec3 position, Quat rotation) const { return toBt(position, rotation * inertiaRotation); }
};

/// A key for an unordered pair of colliders (or of any two handles).
struct PairKey {
    std::uint64_t a = 0, b = 0;
    static PairKey of(Handle x, Handle y) {
        std::uint64_t p = (std::uint64_t(x.index) << 32) | x.generation;
        std::uint64_t q = (std::uint64_t(y.index) << 32) | y.generation;
        return p < q ? PairKey{p, q} : PairKey{q, p};
    }
    friend bool operator==(const PairKey&, const PairKey&) = default;
    friend auto operator<=>(const PairKey&, const PairKey&) = default;
};
struct PairKeyHash {
    std::size_t operator()(const PairKey& k) const noexcept {
        return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
    }
};

/// Keeps the broadphase from making pairs that can never matter (static against static, kinematic
/// against static without a trigger) and those the layer matrix or the pair filter exclude.
struct PairFilter : btOverlapFilterCallback {
    PhysicsWorldImpl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsWorldImpl {
    PhysicsWorldImpl(PhysicsWorld& owner, World& world);
    ~PhysicsWorldImpl();

    PhysicsWorld& owner;
    World& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    Vec3 gravity{0, -9.81f, 0};
    float fixedStep = 0.02f;

    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<std::unique_ptr<BodyState>> bodies;
    /// The groups, each knowing its slot (a removal moves the last one into the gap).
    std::vector<std::unique_ptr<BodyState>> groups;
    /// Groups by anchor and layer.
    std::map<std::pair<const SceneObject*, int>, BodyState*> groupIndex;
    bool structureDirty = false;

    std::uint32_t layerMatrix[32];  ///< bit b of row a: layers a and b collide
    std::unordered_set<PairKey, PairKeyHash> ignored;

    /// A trigger contact seen at the last step. Refs: a side destroyed since then reads as empty.
    struct TriggerContact {
        Ref<Collider> a, b;
        bool seen = false;
    };
    /// Ordered by the pair's handles, not hashed: the exits of a step (and of a removed collider)
    /// are delivered in this map's order, and game code must hear them in the same order on every
    /// run with the same seed and input.
    std::map<PairKey, TriggerContact> triggerContacts;

    // Change detection for lazy syncs (see movedSinceSync in PhysicsWorld.cpp).
    std::uint64_t lastStamp = 0;
    std::uint64_t lastStructureStamp = 0;  ///< Transform::structureStamp() at the last sync
    /// The simulated bodies asleep at the start of the current sync (collectSleepers). Moving
    /// static geometry must wake those near it; the awake ones are simulated anyway. Usually there
    /// are few or none, so each move tests their boxes directly instead of walking the broadphase.
    std::vector<btRigidBody*> sleepers;
    /// The slots of the colliders a query's sync visits: those whose transforms moved (a bit each).
    std::vector<std::uint64_t> movedColliders;
    /// The slots of the groups it visits: those of the colliders visited (a bit each).
    std::vector<std::uint64_t> movedGroups;
    /// Fills movedColliders from the world's moved transforms, and empties that list.
    void markMovedColliders();
    void markGroup(const BodyState* g);
    /// A collider that did not move needs a visit all the same: its shape, trigger flag, level
    /// geometry flag or layer changed.
    bool fieldsChanged(const ColliderState& cs) const;
    /// Whether a placed collider must join or leave a group (its level-geometry flag or layer).
    bool groupChanged(const ColliderState& cs) const;
    /// Brings one collider into Bullet: its pose, shape, place (standalone, group or body).
    void syncCollider(ColliderState& cs, bool anyMoved, bool restructured, bool full, bool beforeStep);
    /// The groups the current sync poses, in slot order (kept to spare the allocation).
    std::vector<BodyState*> groupPass;
    /// Groups from which their poses are worked out on several threads (as the world's split
    /// updates): below it handing the work out costs more than it saves.
    static constexpr std::size_t kMinParallelGroups = 768;
    /// Poses the groups of groupPass: their new frames and child poses on the update threads,
    /// then everything Bullet sees (objects, compounds, the broadphase) in slot order.
    void poseGroupsAtOnce(bool anyMoved, int threads);

    // ---- owners of Bullet objects ----
    static ColliderState* stateOf(const Collider& c) { return c.m_state; }
    static PhysicsOwner* ownerOf(const btCollisionObject* o) { return static_cast<PhysicsOwner*>(o->getUserPointer()); }
    /// The collider a Bullet result names: the standalone collider, or the compound's child.
    static ColliderState* colliderAt(const btCollisionObject* o, int childIndex);
    static int layerOf(const PhysicsOwner& o);
    static SceneObject& objectOf(const PhysicsOwner& o);

    bool layersCollide(int a, int b) const { return (layerMatrix[a & 31] >> (b & 31)) & 1u; }
    bool pairAllowed(const PhysicsOwner& a, const PhysicsOwner& b) const;
    bool ignoredBetween(const PhysicsOwner& a, const PhysicsOwner& b) const;

    // ---- queries ----
    /// A query's direction and reach: false for no direction or no distance; the reach is capped
    /// at the longest ray the world answers.
    static bool rayExtent(Vec3 direction, float maxDistance, Vec3& unit, float& length);
    /// Sweeps a sphere from `origin` to `end` through the synced world into `cb`.
    void sweepSphere(Vec3 origin, float radius, Vec3 end, btCollisionWorld::ConvexResultCallback& cb);

    // ---- keeping Bullet in step with the scene ----
    /// Brings moved transforms and changed settings into Bullet when anything may have changed.
    void syncIfNeeded();
    /// `beforeStep`: a Bullet step follows at once, which refreshes the broadphase boxes of active
    /// objects itself.
    void syncAll(bool beforeStep = false);
    bool movedSinceSync();
    void noteSynced();
    BodyState* bodyFor(const Collider& c) const;
    /// The newest transform version from a collider's object up to, not including, its body's.
    static std::uint64_t versionBelow(const Collider& c, const SceneObject* top);
    /// The group a collider belongs in by its place in the tree, or null when it stays standalone:
    /// anchored at the highest object from the collider's own up that carries a collider.
    static const SceneObject* groupAnchorFor(const Collider& c);
    BodyState& groupFor(SceneObject& anchor, int layer);
    void rebuildGroup(BodyState& g);
    /// Removes an empty group (or one whose anchor is gone: its members are placed anew).
    void dissolveGroup(BodyState& g);
    void poseGroup(BodyState& g);
    void placeCollider(ColliderState& cs);
    void unplaceCollider(ColliderState& cs);
    void poseStandalone(ColliderState& cs, bool beforeStep);
    /// Lists the sleeping simulated bodies: only those need waking when static geometry moves.
    void collectSleepers();
    void rebuildBody(BodyState& bs);
    /// Child poses relative to the compound's object (a body's or a group's).
    void updateChildPoses(BodyState& bs);
    void applyBodySettings(BodyState& bs);
    void addBodyToWorld(BodyState& bs);
    void removeBodyFromWorld(BodyState& bs);
    void addObject(ColliderState& cs);
    void removeObject(ColliderState& cs);
    void wakeAround(const btCollisionObject& o);
    /// Drops broadphase pairs that the filter would now refuse.
    void refilterPairs();
    /// Takes a collider out of Bullet at once. With deliverExits its trigger contacts end with exits
    /// now; without (a collider being freed) they are dropped.
    void removeCollider(Collider& c, bool deliverExits);
    /// Trigger contacts involving a collider that leaves: exits are delivered now.
    void endContactsOf(Collider& c);
    void processTriggers();
    void writeBack();

    // ---- queries ----
    bool acceptsForQuery(const ColliderState& cs, int layerMask, QueryTriggers triggers) const {
        return ((layerMask >> (cs.collider->object().layer & 31)) & 1) &&
               (triggers == QueryTriggers::Collide || !cs.collider->isTrigger);
    }
    RaycastHit makeHit(ColliderState& cs, Vec3 point, Vec3 normal, float distance, int triangle) const;
};

/// Physics world of the world a component lives in.
PhysicsWorldImpl& physicsImplOf(World& world);
