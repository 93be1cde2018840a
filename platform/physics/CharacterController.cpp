// platform/physics/CharacterController.cpp — collide-and-slide on Bullet's convex sweeps.
//
// A move has three parts: (1) when grounded, lift by the step offset; (2) the horizontal part of the
// motion, sliding along what it meets (steep ground counts as wall, so it is not climbed); then, if
// lifted, come down again by as much, which lands on a step that was low enough; (3) the vertical
// part: falling stops on walkable ground (no sliding down a gentle slope) and slides along
// anything steeper. Each sweep stops `skinWidth` short of what it meets.
#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/ControllerHit.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

void CharacterController::describe(TypeBuilder<CharacterController>& t) {
    t.name("CharacterController")
        .base<Collider>()
        .field("center", &CharacterController::center)
        .field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepOffset", &CharacterController::stepOffset)
        .field("skinWidth", &CharacterController::skinWidth)
        .field("minMoveDistance", &CharacterController::minMoveDistance);
}
ZS_COMPONENT(CharacterController);

namespace {

float horizontalScale(Vec3 s) { return std::max(std::fabs(s.x), std::fabs(s.z)); }

struct MoverHit {
    bool hit = false;
    float fraction = 1;
    Vec3 normal;
    Vec3 point;
    ColliderState* cs = nullptr;
};

/// Which colliders block the capsule: not itself or its own object's colliders, not triggers, and
/// only what the layer matrix and the pair filter let it collide with.
struct MoverFilter {
    const PhysicsWorldImpl* impl;
    const ColliderState* self;
    const SceneObject* selfObject;
    int layer;

    bool broadphase(const btBroadphaseProxy* proxy) const {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self->object.get()) return false;
        const PhysicsOwner* ow = PhysicsWorldImpl::ownerOf(o);
        if (!ow) return false;
        if (ow->isBody) {
            if (static_cast<const BodyState*>(ow)->members.empty()) return false;
        } else {
            auto* cs = static_cast<const ColliderState*>(ow);
            if (cs->collider->isTrigger || &cs->collider->object() == selfObject) return false;
        }
        return impl->layersCollide(layer, PhysicsWorldImpl::layerOf(*ow));
    }
    ColliderState* struck(const btCollisionObject* o, int childIndex) const {
        ColliderState* cs = PhysicsWorldImpl::colliderAt(o, childIndex);
        if (!cs || &cs->collider->object() == selfObject) return nullptr;
        if (!impl->ignored.empty() && impl->ignored.count(PairKey::of(self->collider->handle(), cs->collider->handle())))
            return nullptr;
        return cs;
    }
};

struct MoverSweep : btCollisionWorld::ConvexResultCallback {
    MoverFilter filter;
    btVector3 dir;
    MoverHit best;
    MoverSweep(MoverFilter f, btVector3 d) : filter(f), dir(d) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.broadphase(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces the capsule moves along or away from do not stop it (it may start touching them).
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
        ColliderState* cs = filter.struck(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!cs) return m_closestHitFraction;
        best = {true, r.m_hitFraction, toVec(n.normalized()), toVec(r.m_hitPointLocal), cs};
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

struct MoverContacts : btCollisionWorld::ContactResultCallback {
    MoverFilter filter;
    const btCollisionObject* probe;
    float deepest = 0;
    Vec3 push;
    MoverContacts(MoverFilter f, const btCollisionObject* p) : filter(f), probe(p) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.broadphase(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        const float d = cp.getDistance();
        if (d >= deepest) return 0;
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        if (!filter.struck(other, probeFirst ? index1 : index0)) return 0;
        // The normal points from the second object to the first.
        const Vec3 n = toVec(cp.m_normalWorldOnB) * (probeFirst ? 1.0f : -1.0f);
        deepest = d;
        push = n * (-d);
        return 0;
    }
};

/// What PhysicsWorld::sphereCast's sweep accepts (layer mask, trigger choice, compound children),
/// minus one standalone object: the controller's own capsule.
struct PastSelfSweep : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorldImpl* impl;
    const btCollisionObject* self;
    int mask;
    QueryTriggers triggers;
    ColliderState* best = nullptr;
    btVector3 normal, point;
    int triangle = -1;

    PastSelfSweep(const PhysicsWorldImpl* i, const btCollisionObject* s, int m, QueryTriggers t)
        : impl(i), self(s), mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self) return false;
        const PhysicsOwner* ow = PhysicsWorldImpl::ownerOf(o);
        if (!ow) return false;
        if (ow->isBody) return !static_cast<const BodyState*>(ow)->members.empty();
        return impl->acceptsForQuery(*static_cast<const ColliderState*>(ow), mask, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        PhysicsOwner* ow = PhysicsWorldImpl::ownerOf(r.m_hitCollisionObject);
        if (!ow) return m_closestHitFraction;
        const btCollisionWorld::LocalShapeInfo* info = r.m_localShapeInfo;
        ColliderState* cs = nullptr;
        if (!ow->isBody) {
            cs = static_cast<ColliderState*>(ow);
        } else {
            cs = PhysicsWorldImpl::colliderAt(r.m_hitCollisionObject, info ? info->m_triangleIndex : -1);
            if (!cs || !impl->acceptsForQuery(*cs, mask, triggers)) return m_closestHitFraction;
        }
        best = cs;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;  // in world space, whatever its name says
        // Only a triangle mesh reports triangles; a height field's grid triangles are not the caller's.
        triangle = (!info || cs->body || cs->collider->kind() != ColliderKind::Mesh || !cs->shape ||
                    cs->shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
                       ? -1
                       : info->m_triangleIndex;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

enum class Phase { Lift, Lateral, Settle, Vertical };

struct Mover {
    Mover(PhysicsWorldImpl& w, MoverFilter f, float radius, float halfSegment, float skinWidth, float slopeLimit)
        : world(w),
          filter(f),
          shape(radius, halfSegment * 2),
          skin(std::max(skinWidth, 1e-3f)),
          minWalkDot(std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * std::numbers::pi_v<float> / 180.0f)) {}

    PhysicsWorldImpl& world;
    MoverFilter filter;
    btCapsuleShape shape;
    float skin;
    float minWalkDot;  ///< cos(slope limit): ground whose normal's y is at least this is walkable
    CollisionFlags flags = CollisionFlags::None;
    bool settledOnGround = false;  ///< the settle after a step lift came down on walkable ground
    std::vector<ControllerHit> hits;
    float travelled = 0;
    Vec3 moveDirection;
    Ref<CharacterController> controller;

    MoverHit sweep(Vec3 from, Vec3 to) {
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        a.setOrigin(toBt(from));
        b.setOrigin(toBt(to));
        MoverSweep cb(filter, toBt(to - from));
        world.dynamics.convexSweepTest(&shape, a, b, cb, 0);
        return cb.best;
    }

    void note(const MoverHit& h) {
        for (const ControllerHit& e : hits)
            if (e.collider.get() == h.cs->collider) return;
        ControllerHit c;
        c.controller = controller;
        c.collider = Ref<Collider>(h.cs->collider);
        c.point = h.point;
        c.normal = h.normal;
        c.moveDirection = moveDirection;
        c.moveLength = travelled;
        hits.push_back(c);
    }

    bool walkable(Vec3 n) const { return n.y >= minWalkDot - 1e-4f; }

    void classify(Vec3 n) {
        if (walkable(n))
            flags |= CollisionFlags::Below;
        else if (n.y < -0.3f)
            flags |= CollisionFlags::Above;
        else
            flags |= CollisionFlags::Sides;
    }

    /// Pushes the capsule out of whatever it overlaps (the world moved into it).
    Vec3 depenetrate(Vec3 pos) {
        btCollisionObject probe;
        probe.setCollisionShape(&shape);
        for (int i = 0; i < 4; ++i) {
            btTransform t;
            t.setIdentity();
            t.setOrigin(toBt(pos));
            probe.setWorldTransform(t);
            MoverContacts cb(filter, &probe);
            world.dynamics.contactTest(&probe, cb);
            if (cb.deepest > -1e-4f) break;
            pos += cb.push * 1.001f;
        }
        return pos;
    }

    /// Sweeps `len` metres along `dir` (unit). The sweep looks a little further, so that a hit
    /// just past the end still keeps the skin gap. Returns how far the capsule may go; `hit` says
    /// whether something stopped it.
    float advanceAlong(Vec3 pos, Vec3 dir, float len, MoverHit& hit) {
        const float reach = len + skin;
        hit = sweep(pos, pos + dir * reach);
        if (!hit.hit) return len;
        const float stop = hit.fraction * reach - skin / std::max(-dot(dir, hit.normal), 0.2f);
        if (stop >= len) {
            hit.hit = false;
            return len;
        }
        return std::max(0.0f, stop);
    }

    /// Sweeps straight by `motion` and stops short of the first hit; returns how far it went.
    float straight(Vec3& pos, Vec3 motion, Phase phase) {
        const float len = motion.magnitude();
        if (len < 1e-6f) return 0;
        const Vec3 dir = motion / len;
        MoverHit h;
        const float advance = advanceAlong(pos, dir, len, h);
        pos += dir * advance;
        travelled += advance;
        if (h.hit) {
            note(h);
            if (phase == Phase::Settle && walkable(h.normal)) settledOnGround = true;
        }
        return advance;
    }

    void slide(Vec3& pos, Vec3 motion, Phase phase) {
        Vec3 remaining = motion;
        for (int iteration = 0; iteration < 5; ++iteration) {
            const float len = remaining.magnitude();
            if (len < 1e-5f) return;
            const Vec3 dir = remaining / len;
            MoverHit h;
            const float advance = advanceAlong(pos, dir, len, h);
            pos += dir * advance;
            travelled += advance;
            if (!h.hit) return;
            note(h);
            classify(h.normal);
            // Falling onto walkable ground ends the move there: no creeping down gentle slopes.
            if (phase == Phase::Vertical && motion.y < 0 && walkable(h.normal)) return;
            Vec3 n = h.normal;
            // Walking into ground too steep to stand on meets it as a wall: slide along, never up.
            if (phase == Phase::Lateral && !walkable(n) && n.y > 0) {
                n.y = 0;
                if (n.sqrMagnitude() < 1e-8f) return;
                n = n.normalized();
            }
            const Vec3 leftover = remaining - dir * advance;
            remaining = leftover - n * dot(leftover, n);
            if (dot(remaining, motion) <= 0) return;
        }
    }
};

}  // namespace

Collider::ShapeKey CharacterController::shapeKey() const { return {radius, height, center.x, center.y, center.z}; }

float CharacterController::worldRadius() const {
    return std::max(std::fabs(radius) * horizontalScale(transform().lossyScale()), 1e-3f);
}

float CharacterController::worldHalfSegment() const {
    return std::max(0.0f, std::fabs(height * transform().lossyScale().y) * 0.5f - worldRadius());
}

btCollisionShape* CharacterController::createShape(Vec3 scale) const {
    const float r = std::max(std::fabs(radius) * horizontalScale(scale), 1e-3f);
    const float half = std::max(0.0f, std::fabs(height * scale.y) * 0.5f - r);
    return new btCapsuleShape(r, half * 2);
}

void CharacterController::shapePose(Vec3& position, Quat& rotation) const {
    position = transform().transformPoint(center);
    rotation = Quat::identity();
}

void CharacterController::appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    collider_geometry::capsule(vertices, indices, shapePosition(), Quat::identity(), 1, worldRadius(), worldHalfSegment());
}

CollisionFlags CharacterController::move(Vec3 motion) {
    ColliderState* self = PhysicsWorldImpl::stateOf(*this);
    if (!self || !isActiveAndEnabled()) return CollisionFlags::None;
    PhysicsWorldImpl& s = *self->impl;
    s.syncIfNeeded();
    const float dt = world().clock().deltaTime();
    if (motion.magnitude() < minMoveDistance) {
        m_velocity = Vec3::zero();
        return m_flags;
    }

    Mover m(s, {&s, self, &object(), object().layer}, worldRadius(), worldHalfSegment(), skinWidth, slopeLimit);
    m.moveDirection = motion.normalized();
    m.controller = Ref<CharacterController>(this);
    m.hits = std::move(m_hitBuffer);
    m.hits.clear();

    const Vec3 start = shapePosition();
    Vec3 pos = m.depenetrate(start);
    const Vec3 lateral{motion.x, 0, motion.z};
    const bool moving = lateral.sqrMagnitude() > 1e-12f;
    float lifted = 0;
    if (moving && m_grounded && stepOffset > 0) lifted = m.straight(pos, Vec3{0, stepOffset, 0}, Phase::Lift);
    if (moving) m.slide(pos, lateral, Phase::Lateral);
    if (lifted > 0) m.straight(pos, Vec3{0, -lifted, 0}, Phase::Settle);
    if (motion.y != 0) m.slide(pos, Vec3{0, motion.y, 0}, Phase::Vertical);
    // Coming back down from the step lift finds the ground, but a move that goes up (a jump) leaves
    // it: only a level or falling move stands on what the settle found.
    if (m.settledOnGround && motion.y <= 0) m.flags |= CollisionFlags::Below;

    const Vec3 delta = pos - start;
    // The transform moves (the object keeps its rotation); Bullet picks the change up lazily.
    transform().setPosition(transform().position() + delta);
    m_flags = m.flags;
    m_grounded = hasAny(m.flags, CollisionFlags::Below);
    m_velocity = dt > 0 ? delta / dt : Vec3::zero();

    // Receivers may disable or destroy things: stale colliders and components are skipped.
    std::vector<Ref<Component>> receivers = std::move(m_receiverBuffer);
    receivers.clear();
    for (auto& c : object().components()) receivers.emplace_back(c.get());
    for (const ControllerHit& h : m.hits)
        for (auto& rc : receivers) {
            Component* c = rc.get();
            if (!h.collider.get() || !c || !c->isActiveAndEnabled() || !c->object().activeInHierarchy()) continue;
            ComponentHooks::controllerHit(*c, h);
        }
    m_receiverBuffer = std::move(receivers);
    m_hitBuffer = std::move(m.hits);
    return m_flags;
}

std::optional<RaycastHit> CharacterController::sphereCastPastSelf(Vec3 origin, float radius, Vec3 direction,
                                                                  float maxDistance, int layerMask,
                                                                  QueryTriggers triggers) {
    ColliderState* self = PhysicsWorldImpl::stateOf(*this);
    // Not a standalone capsule in Bullet (or no sphere at all): nothing of its own to pass by.
    if (!self || !self->object || !(radius > 0))
        return world().system<PhysicsWorld>().sphereCast(origin, radius, direction, maxDistance, layerMask, triggers);
    Vec3 unit;
    float length;
    if (!PhysicsWorldImpl::rayExtent(direction, maxDistance, unit, length)) return std::nullopt;
    PhysicsWorldImpl& s = *self->impl;
    PastSelfSweep cb(&s, self->object.get(), layerMask, triggers);
    s.sweepSphere(origin, radius, origin + unit * length, cb);
    if (!cb.best) return std::nullopt;
    return s.makeHit(*cb.best, toVec(cb.point), toVec(cb.normal.normalized()), length * cb.m_closestHitFraction,
                     cb.triangle);
}
