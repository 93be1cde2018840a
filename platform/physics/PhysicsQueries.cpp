// platform/physics/PhysicsQueries.cpp — ray casts, sphere casts and overlaps on the Bullet world.
//
// Layer masks and the trigger choice are tested per collider: standalone objects are refused in
// the broadphase callback (no narrowphase work for them), compound children when Bullet reports
// which child it struck.
#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

/// Rays longer than this are cut to it: Bullet's float maths loses the hit point far beyond.
constexpr float kMaxRayLength = 1e5f;

// Answers ray casts, sphere casts and overlaps by running a Bullet test with a callback that turns
// raw results into colliders. The casts first reduce direction and distance to a unit vector and a
// capped length, and the scene is synced before Bullet is asked. During the test, the filter drops
// unwanted objects early and resolves compound children when they are struck. Accepted cast hits
// are held as candidates with a fraction of the ray, which makeHit turns into results in metres;
// overlaps gather collider pointers directly.
struct QueryFilter {
    const PhysicsWorldImpl* impl;
    int mask;
    QueryTriggers triggers;

    bool broadphase(const btBroadphaseProxy* proxy) const {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const PhysicsOwner* ow = PhysicsWorldImpl::ownerOf(o);
        if (!ow) return false;
        // The flag decides which type the owner may be cast to. A rigid body's children can lie on
        // different layers, so its compound passes here whatever the mask, and struck() tests the
        // child.
        if (ow->isBody) {
            const auto* bs = static_cast<const BodyState*>(ow);
            // A group's children share one layer: a masked-out group costs no narrowphase either.
            return !bs->members.empty() && (!bs->isGroup || ((mask >> (bs->layer & 31)) & 1));
        }
        return impl->acceptsForQuery(*static_cast<const ColliderState*>(ow), mask, triggers);
    }
    /// The collider struck, or null when a compound child is refused by the mask or trigger choice.
    ColliderState* struck(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) const {
        PhysicsOwner* ow = PhysicsWorldImpl::ownerOf(o);
        if (!ow) return nullptr;
        // A standalone collider already passed the mask and trigger test in broadphase(), so it is
        // not tested again.
        if (!ow->isBody) return static_cast<ColliderState*>(ow);
        ColliderState* cs = PhysicsWorldImpl::colliderAt(o, info ? info->m_triangleIndex : -1);
        return cs && impl->acceptsForQuery(*cs, mask, triggers) ? cs : nullptr;
    }
};

int triangleOf(const ColliderState& cs, const btCollisionWorld::LocalShapeInfo* info) {
    // Only a triangle mesh reports triangles; a height field's grid triangles are not the caller's.
    if (!info || cs.body || cs.group || cs.collider->kind() != ColliderKind::Mesh) return -1;
    // A convex mesh collider has kind Mesh but a hull for its shape, so it reports -1 like the
    // primitives.
    return cs.shape && cs.shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE ? info->m_triangleIndex : -1;
}

// A hit before conversion. `fraction` runs from 0 at the start to 1 at the end of the cast;
// `point` is filled by sweeps alone, since a ray's point follows from its fraction.
struct Candidate {
    ColliderState* cs = nullptr;
    btScalar fraction = 1;
    btVector3 normal;
    btVector3 point;
    int triangle = -1;
};

struct RayCallback : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    bool all = false;
    Candidate best;
    std::vector<Candidate> hits;  // all: the nearest hit per collider

    explicit RayCallback(QueryFilter f) : filter(f) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.broadphase(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderState* cs = filter.struck(r.m_collisionObject, r.m_localShapeInfo);
        // Returning the unchanged fraction leaves the ray at its present length, so a refused
        // child does not hide what lies behind it.
        if (!cs) return m_closestHitFraction;
        Candidate c;
        c.cs = cs;
        c.fraction = r.m_hitFraction;
        c.normal = normalInWorldSpace ? r.m_hitNormalLocal
                                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        c.triangle = triangleOf(*cs, r.m_localShapeInfo);
        m_collisionObject = r.m_collisionObject;
        if (!all) {
            // Shortening the ray to this hit makes Bullet pass over anything farther, so the last
            // accepted candidate is the nearest.
            m_closestHitFraction = r.m_hitFraction;
            best = c;
            return r.m_hitFraction;
        }
        // One collider can report several hits, such as two triangles of a mesh. With 0.6 first
        // and 0.4 later, the entry at 0.4 stays.
        auto it = std::find_if(hits.begin(), hits.end(), [&](const Candidate& h) { return h.cs == cs; });
        if (it == hits.end())
            hits.push_back(c);
        else if (c.fraction < it->fraction)
            *it = c;
        return m_closestHitFraction;  // stays 1: every collider along the ray is wanted
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    Candidate best;

    explicit SweepCallback(QueryFilter f) : filter(f) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.broadphase(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // A shape the sphere already overlaps where it starts is not "met" by the sweep.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        ColliderState* cs = filter.struck(r.m_hitCollisionObject, r.m_localShapeInfo);
        if (!cs) return m_closestHitFraction;
        best.cs = cs;
        best.fraction = r.m_hitFraction;
        best.normal = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        best.point = r.m_hitPointLocal;  // Bullet gives the point in world space under this name
        best.triangle = triangleOf(*cs, r.m_localShapeInfo);
        // Clips the rest of the sweep to this hit, so a later accepted candidate can replace it
        // without a comparison.
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe;
    std::vector<Collider*> found;

    OverlapCallback(QueryFilter f, const btCollisionObject* p) : filter(f), probe(p) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.broadphase(proxy); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points where the shapes are close but still apart; a distance of 0
        // or less means touching or overlapping.
        if (cp.getDistance() > 0) return 0;
        // The probe can be on either side of the pair, and the child index has to come from the
        // side that is not the probe.
        const bool firstIsProbe = w0->getCollisionObject() == probe;
        const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
        const int index = firstIsProbe ? index1 : index0;
        // Packed the way ray and sweep results carry it, with the child index in the triangle
        // field, so struck() works for overlaps too.
        btCollisionWorld::LocalShapeInfo info{-1, index};
        ColliderState* cs = filter.struck(other, &info);
        // Several contact points on one collider still add it once.
        if (cs && std::find(found.begin(), found.end(), cs->collider) == found.end()) found.push_back(cs->collider);
        return 0;
    }
};

}  // namespace

bool PhysicsWorldImpl::rayExtent(Vec3 direction, float maxDistance, Vec3& unit, float& length) {
    const float m = direction.magnitude();
    // Written as negated comparisons so that NaN is refused as well. On false, `unit` and `length`
    // are left unset, so callers must return before using them.
    if (!(m > 1e-12f) || !(maxDistance > 0)) return false;
    unit = direction / m;
    // The direction's own length does not scale the reach: (0, 0, 4) with a distance of 1e30 gives
    // the unit (0, 0, 1) and a length of 1e5.
    length = std::min(maxDistance, kMaxRayLength);
    return true;
}

void PhysicsWorldImpl::sweepSphere(Vec3 origin, float radius, Vec3 end, btCollisionWorld::ConvexResultCallback& cb) {
    // Syncing here means sphereCast needs no sync of its own.
    syncIfNeeded();
    btSphereShape sphere(radius);
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(toBt(origin));
    to.setOrigin(toBt(end));
    dynamics.convexSweepTest(&sphere, from, to, cb, 0);
}

RaycastHit PhysicsWorldImpl::makeHit(ColliderState& cs, Vec3 point, Vec3 normal, float distance, int triangle) const {
    RaycastHit h;
    h.point = point;
    h.normal = normal;
    h.distance = distance;
    h.collider = Ref<Collider>(cs.collider);
    h.triangleIndex = triangle;
    // A child of a body's compound and a standalone collider that follows a body both report the
    // body and its object. Other colliders, group members included, report their own object and
    // leave the rigid body empty.
    BodyState* body = cs.body ? cs.body : cs.follows;
    if (body) {
        h.rigidbody = Ref<RigidBody>(body->rb);
        h.object = Ref<SceneObject>(&body->rb->object());
    } else {
        h.object = Ref<SceneObject>(&cs.collider->object());
    }
    return h;
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                                QueryTriggers triggers) {
    Vec3 unit;
    float length;
    if (!PhysicsWorldImpl::rayExtent(direction, maxDistance, unit, length)) return std::nullopt;
    PhysicsWorldImpl& s = *m_impl;
    s.syncIfNeeded();
    const btVector3 from = toBt(origin), to = toBt(origin + unit * length);
    RayCallback cb({&s, layerMask, triggers});
    s.dynamics.rayTest(from, to, cb);
    if (!cb.best.cs) return std::nullopt;
    const float f = cb.best.fraction;
    // The fraction is turned back into metres: 0.2 of a 50 metre ray is a hit at distance 10.
    return s.makeHit(*cb.best.cs, origin + unit * (length * f), toVec(cb.best.normal.normalized()), length * f,
                     cb.best.triangle);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                                 QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    Vec3 unit;
    float length;
    if (!PhysicsWorldImpl::rayExtent(direction, maxDistance, unit, length)) return out;
    PhysicsWorldImpl& s = *m_impl;
    s.syncIfNeeded();
    RayCallback cb({&s, layerMask, triggers});
    cb.all = true;
    s.dynamics.rayTest(toBt(origin), toBt(origin + unit * length), cb);
    // Bullet reports hits in broadphase order, not by distance, so the nearest-first order is made
    // here.
    std::sort(cb.hits.begin(), cb.hits.end(), [](const Candidate& a, const Candidate& b) { return a.fraction < b.fraction; });
    out.reserve(cb.hits.size());
    for (const Candidate& c : cb.hits)
        out.push_back(s.makeHit(*c.cs, origin + unit * (length * c.fraction), toVec(c.normal.normalized()),
                                length * c.fraction, c.triangle));
    return out;
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                   int layerMask, QueryTriggers triggers) {
    // A radius of zero, below zero or NaN has no sphere to sweep, so the query becomes a plain
    // ray.
    if (!(radius > 0)) return raycast(origin, direction, maxDistance, layerMask, triggers);
    Vec3 unit;
    float length;
    if (!PhysicsWorldImpl::rayExtent(direction, maxDistance, unit, length)) return std::nullopt;
    PhysicsWorldImpl& s = *m_impl;
    SweepCallback cb({&s, layerMask, triggers});
    s.sweepSphere(origin, radius, origin + unit * length, cb);
    if (!cb.best.cs) return std::nullopt;
    const float f = cb.best.fraction;
    // The distance is how far the sphere's centre travelled, while the point lies on the surface.
    // A sphere of radius 1 dropped from height 5 onto a floor at 0 gives a distance of about 4 and
    // a point at height 0.
    return s.makeHit(*cb.best.cs, toVec(cb.best.point), toVec(cb.best.normal.normalized()), length * f,
                     cb.best.triangle);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 centre, float radius, int layerMask, QueryTriggers triggers) {
    PhysicsWorldImpl& s = *m_impl;
    s.syncIfNeeded();
    // The lower limit keeps a zero or negative radius usable as a tiny sphere, much like a point
    // test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    btTransform t;
    t.setIdentity();
    t.setOrigin(toBt(centre));
    probe.setWorldTransform(t);
    OverlapCallback cb({&s, layerMask, triggers}, &probe);
    // The probe is tested without being added to the world, so there is nothing to remove
    // afterwards and it cannot appear in other queries.
    s.dynamics.contactTest(&probe, cb);
    return cb.found;
}
