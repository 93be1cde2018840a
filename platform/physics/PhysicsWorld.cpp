// platform/physics/PhysicsWorld.cpp — registration, syncing with the scene, stepping and triggers.
// The queries are in PhysicsQueries.cpp, the dump in PhysicsDump.cpp.
#include "platform/physics/PhysicsWorld.h"

#include <fmt/format.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsInternal.h"

namespace {

bool compoundable(const Collider& c) {
    if (c.isTrigger) return false;
    switch (c.kind()) {
        case ColliderKind::Box:
        case ColliderKind::Sphere:
        case ColliderKind::Capsule: return true;
        case ColliderKind::Mesh: return static_cast<const MeshCollider&>(c).convex;
        default: return false;
    }
}

/// Colliders without a rigid body that join their tree's group. Level geometry keeps its own
/// objects: it does not move, and one compound over a whole level would bring every box into every
/// contact and query that touches the level's box.
bool groupable(const Collider& c) { return compoundable(c) && !c.navigationStatic; }

Vec3 absScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

/// Per-step linear drag (v ← v / (1 + drag·dt) per step) as Bullet's damping (v ← v·(1 − d)^dt).
btScalar dampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    const float keep = std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
    return std::clamp(1.0f - keep, 0.0f, 1.0f);
}

enum class TriggerEvent { Enter, Stay, Exit };

/// Calls the trigger hook on the live components of `self`'s object and, when it is another
/// object, of its rigid body's object.
void deliverTrigger(TriggerEvent e, Collider& self, Collider& other) {
    std::vector<SceneObject*> targets{&self.object()};
    if (RigidBody* rb = self.attachedRigidbody(); rb && &rb->object() != &self.object()) targets.push_back(&rb->object());
    for (SceneObject* o : targets) {
        std::vector<Ref<Component>> receivers;
        for (auto& c : o->components()) receivers.emplace_back(c.get());
        Ref<Collider> otherRef(other);
        for (auto& r : receivers) {
            Component* c = r.get();
            Collider* oc = otherRef.get();
            // A receiver or the other collider destroyed by an earlier hook is skipped.
            if (!c || !oc || !c->isActiveAndEnabled() || !c->object().activeInHierarchy()) continue;
            switch (e) {
                case TriggerEvent::Enter: ComponentHooks::triggerEnter(*c, *oc); break;
                case TriggerEvent::Stay: ComponentHooks::triggerStay(*c, *oc); break;
                case TriggerEvent::Exit: ComponentHooks::triggerExit(*c, *oc); break;
            }
        }
    }
}

void deliverPair(TriggerEvent e, const Ref<Collider>& a, const Ref<Collider>& b) {
    if (Collider* ca = a.get(); ca && b.get()) deliverTrigger(e, *ca, *b.get());
    if (Collider* cb = b.get(); cb && a.get()) deliverTrigger(e, *cb, *a.get());
}

struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
        return true;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// PhysicsWorldImpl

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& o, World& w) : owner(o), world(w) {
    dynamics.setGravity(toBt(gravity));
    filter.impl = this;
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    // Static geometry only moves when we move it, and then we update its box ourselves.
    dynamics.setForceUpdateAllAabbs(false);
    // A moving box is grown ahead of its motion by half its size, so that a character walking a
    // few centimetres a frame leaves its box (and costs a tree update and a pair search) every
    // dozen frames instead of every other one. Boxes only choose candidates; contacts and queries
    // test the shapes.
    broadphase.setVelocityPrediction(0.5f);
    for (auto& row : layerMatrix) row = ~0u;
    fixedStep = w.clock().fixedDeltaTime();
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    for (auto& bs : bodies) {
        removeBodyFromWorld(*bs);
        bs->rb->m_state = nullptr;
    }
    for (auto& g : groups)
        if (g->inWorld) dynamics.removeCollisionObject(g->object.get());
    for (auto& cs : colliders) {
        if (cs->object) dynamics.removeCollisionObject(cs->object.get());
        cs->collider->m_state = nullptr;
    }
}

PhysicsWorldImpl& physicsImplOf(World& world) { return world.system<PhysicsWorld>().impl(); }

ColliderState* PhysicsWorldImpl::colliderAt(const btCollisionObject* o, int childIndex) {
    PhysicsOwner* ow = ownerOf(o);
    if (!ow) return nullptr;
    if (!ow->isBody) return static_cast<ColliderState*>(ow);
    auto* bs = static_cast<BodyState*>(ow);
    if (childIndex < 0 || std::size_t(childIndex) >= bs->members.size()) return nullptr;
    return bs->members[std::size_t(childIndex)];
}

SceneObject& PhysicsWorldImpl::objectOf(const PhysicsOwner& o) {
    if (o.isGroup) return *static_cast<const BodyState&>(o).anchor;
    return o.isBody ? static_cast<const BodyState&>(o).rb->object() : static_cast<const ColliderState&>(o).collider->object();
}

int PhysicsWorldImpl::layerOf(const PhysicsOwner& o) {
    return o.isGroup ? static_cast<const BodyState&>(o).layer : objectOf(o).layer;
}

bool PhysicsWorldImpl::ignoredBetween(const PhysicsOwner& a, const PhysicsOwner& b) const {
    if (ignored.empty()) return false;
    // The broadphase asks this for every new pair: the owners' colliders are walked in place.
    auto forEachHandle = [](const PhysicsOwner& o, auto&& f) {
        if (!o.isBody) return f(static_cast<const ColliderState&>(o).collider->handle());
        for (ColliderState* m : static_cast<const BodyState&>(o).members)
            if (f(m->collider->handle())) return true;
        return false;
    };
    return forEachHandle(a, [&](Handle x) {
        return forEachHandle(b, [&](Handle y) { return ignored.count(PairKey::of(x, y)) != 0; });
    });
}

bool PhysicsWorldImpl::pairAllowed(const PhysicsOwner& a, const PhysicsOwner& b) const {
    using C = PhysicsCategory;
    if (a.category == C::Static && b.category == C::Static) return false;
    // Without a simulated body or a trigger nothing would come of the pair (controllers sweep).
    if (a.category != C::Dynamic && b.category != C::Dynamic && !a.trigger && !b.trigger) return false;
    auto bodyOf = [](const PhysicsOwner& o) -> const BodyState* {
        return o.isBody ? static_cast<const BodyState*>(&o) : static_cast<const ColliderState&>(o).follows;
    };
    const BodyState* ba = bodyOf(a);
    if (ba && ba == bodyOf(b)) return false;
    if (a.isBody && static_cast<const BodyState&>(a).members.empty()) return false;
    if (b.isBody && static_cast<const BodyState&>(b).members.empty()) return false;
    if (!layersCollide(layerOf(a), layerOf(b))) return false;
    return !ignoredBetween(a, b);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    PhysicsOwner* a = PhysicsWorldImpl::ownerOf(o0);
    PhysicsOwner* b = PhysicsWorldImpl::ownerOf(o1);
    if (!a || !b)
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) && (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
    return impl->pairAllowed(*a, *b);
}

// ---- change detection ----

bool PhysicsWorldImpl::movedSinceSync() {
    // Every transform change takes a new stamp from one global counter: an unchanged counter means
    // nothing moved anywhere, which keeps a query's check O(1) however many colliders there are.
    const std::uint64_t now = Transform::globalStamp();
    // The stamp is taken by the sync itself (noteSynced), which reads it to know whether to look.
    return now != lastStamp;
}

void PhysicsWorldImpl::noteSynced() {
    lastStamp = Transform::globalStamp();
}

void PhysicsWorldImpl::syncIfNeeded() {
    if (movedSinceSync() || structureDirty) syncAll();
}

std::uint64_t PhysicsWorldImpl::versionBelow(const Collider& c, const SceneObject* top) {
    std::uint64_t v = 0;
    for (const SceneObject* o = &c.object(); o && o != top; o = o->parent()) v = std::max(v, o->transform().version());
    return v;
}

const SceneObject* PhysicsWorldImpl::groupAnchorFor(const Collider& c) {
    // The highest object that carries a collider owns the tree's colliders: a character's root with
    // its body capsule, its head below it. A container above the characters (a spawner's folder)
    // carries none, so each character keeps its own group. Any anchor gives the right poses (the
    // children are placed relative to it); this one keeps a group to what moves together.
    const SceneObject* anchor = &c.object();
    for (const SceneObject* o = anchor->parent(); o; o = o->parent())
        if (o->getComponent<Collider>()) anchor = o;
    return anchor;
}

BodyState& PhysicsWorldImpl::groupFor(SceneObject& anchor, int layer) {
    BodyState*& g = groupIndex[{&anchor, layer}];
    if (!g) {
        auto gs = std::make_unique<BodyState>();
        gs->isBody = true;
        gs->isGroup = true;
        gs->impl = this;
        gs->anchor = &anchor;
        gs->anchorRef = Ref<SceneObject>(&anchor);
        gs->layer = layer;
        gs->category = PhysicsCategory::Static;
        gs->slot = groups.size();
        g = gs.get();
        groups.push_back(std::move(gs));
    }
    return *g;
}

void PhysicsWorldImpl::rebuildGroup(BodyState& g) {
    if (g.inWorld) {
        dynamics.removeCollisionObject(g.object.get());
        g.inWorld = false;
    }
    const Transform& t = g.anchor->transform();
    const btTransform frame = toBt(t.position(), t.rotation());
    const btTransform toLocal = frame.inverse();
    auto compound = std::make_unique<btCompoundShape>(false, int(g.members.size()));
    for (std::size_t i = 0; i < g.members.size(); ++i) {
        ColliderState& m = *g.members[i];
        m.childIndex = int(i);
        Vec3 p;
        Quat q;
        m.collider->shapePose(p, q);
        compound->addChildShape(toLocal * toBt(p, q), m.shape.get());
        m.relativeVersion = versionBelow(*m.collider, g.anchor);
    }
    if (!g.object) {
        g.object = std::make_unique<btCollisionObject>();
        g.object->setUserPointer(static_cast<PhysicsOwner*>(&g));
        g.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    g.object->setCollisionShape(compound.get());
    g.compound = std::move(compound);  // the old one goes only now that nothing points at it
    g.object->setWorldTransform(frame);
    g.object->setInterpolationWorldTransform(frame);
    dynamics.addCollisionObject(g.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Like level geometry, it is moved by the sync alone, which refreshes its box when it moved; a
    // step must not refresh it again (Bullet refreshes the boxes of active objects).
    g.object->setActivationState(ISLAND_SLEEPING);
    g.inWorld = true;
    g.membersDirty = false;
    g.posesDirty = false;
    g.version = t.hierarchyVersion();
}

void PhysicsWorldImpl::dissolveGroup(BodyState& g) {
    if (g.inWorld) {
        collectSleepers();
        wakeAround(*g.object);
        dynamics.removeCollisionObject(g.object.get());
        g.inWorld = false;
    }
    for (ColliderState* m : g.members) {
        m->group = nullptr;
        m->childIndex = -1;
        m->placed = false;
        structureDirty = true;
    }
    groupIndex.erase({g.anchor, g.layer});
    const std::size_t slot = g.slot;
    std::swap(groups[slot], groups.back());
    groups[slot]->slot = slot;
    groups.pop_back();
}

void PhysicsWorldImpl::poseGroup(BodyState& g) {
    const Transform& t = g.anchor->transform();
    const btTransform frame = toBt(t.position(), t.rotation());
    btCollisionObject& o = *g.object;
    wakeAround(o);
    o.setWorldTransform(frame);
    o.setInterpolationWorldTransform(frame);
    dynamics.updateSingleAabb(&o);
    wakeAround(o);
}

BodyState* PhysicsWorldImpl::bodyFor(const Collider& c) const {
    for (const SceneObject* o = &c.object(); o; o = o->parent())
        if (RigidBody* rb = o->getComponent<RigidBody>(); rb && rb->m_state) return rb->m_state;
    return nullptr;
}

// ---- Bullet objects ----

void PhysicsWorldImpl::addObject(ColliderState& cs) {
    dynamics.addCollisionObject(cs.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorldImpl::removeObject(ColliderState& cs) {
    if (!cs.object) return;
    if (cs.category == PhysicsCategory::Static && !cs.trigger) {
        collectSleepers();
        wakeAround(*cs.object);
    }
    dynamics.removeCollisionObject(cs.object.get());
    cs.object.reset();
}

void PhysicsWorldImpl::collectSleepers() {
    sleepers.clear();
    for (const auto& bs : bodies)
        if (bs->body && bs->inWorld && !bs->kinematic && bs->body->getActivationState() == ISLAND_SLEEPING)
            sleepers.push_back(bs->body.get());
}

void PhysicsWorldImpl::wakeAround(const btCollisionObject& o) {
    if (sleepers.empty()) return;
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    if (sleepers.size() > 32) {
        WakeCallback wake;
        broadphase.aabbTest(lo, hi, wake);
        return;
    }
    for (btRigidBody* b : sleepers) {
        const btBroadphaseProxy* p = b->getBroadphaseHandle();
        if (p && TestAabbAgainstAabb2(lo, hi, p->m_aabbMin, p->m_aabbMax)) b->activate(true);
    }
}

void PhysicsWorldImpl::poseStandalone(ColliderState& cs, bool beforeStep) {
    Vec3 p;
    Quat q;
    cs.collider->shapePose(p, q);
    const btTransform t = toBt(p, q);
    btCollisionObject& o = *cs.object;
    // Static geometry that moves wakes the bodies resting on it where it was and where it goes.
    const bool wake = cs.category == PhysicsCategory::Static && !cs.trigger;
    if (wake) wakeAround(o);
    o.setWorldTransform(t);
    o.setInterpolationWorldTransform(t);
    // A step about to run refreshes every active object's broadphase box itself: once is enough.
    if (!beforeStep || !o.isActive()) dynamics.updateSingleAabb(&o);
    if (wake) wakeAround(o);
}

void PhysicsWorldImpl::placeCollider(ColliderState& cs) {
    Collider& c = *cs.collider;
    if (cs.shapeDirty || !cs.shape) {
        cs.shape.reset(c.createShape(cs.scale));
        cs.key = c.shapeKey();
        cs.shapeDirty = false;
    }
    cs.trigger = c.isTrigger;
    cs.follows = bodyFor(c);
    cs.placed = true;
    if (!cs.shape) return;  // unusable data: reported when the shape was made
    if (cs.follows && compoundable(c)) {
        cs.body = cs.follows;
        cs.category = cs.body->category;
        cs.body->members.push_back(&cs);
        cs.body->membersDirty = true;
        return;
    }
    if (!cs.follows && groupable(c) && !cs.solo) {
        cs.group = &groupFor(const_cast<SceneObject&>(*groupAnchorFor(c)), c.object().layer);
        cs.category = PhysicsCategory::Static;
        cs.group->members.push_back(&cs);
        cs.group->membersDirty = true;
        return;
    }
    cs.category = c.kind() == ColliderKind::Controller ? PhysicsCategory::Mover
                  : cs.follows                         ? PhysicsCategory::Attached
                                                       : PhysicsCategory::Static;
    cs.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *cs.object;
    o.setCollisionShape(cs.shape.get());
    o.setUserPointer(static_cast<PhysicsOwner*>(&cs));
    int flags = cs.category == PhysicsCategory::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                       : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (cs.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Triggers and moving colliders must keep taking part in the narrowphase even when everything
    // around them sleeps, or their contacts would go stale.
    if (cs.trigger || cs.category != PhysicsCategory::Static) o.setActivationState(DISABLE_DEACTIVATION);
    Vec3 p;
    Quat q;
    c.shapePose(p, q);
    o.setWorldTransform(toBt(p, q));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    addObject(cs);
    // Static geometry is moved by the sync alone, which refreshes its box when it moved: asleep, as
    // Bullet keeps its own static bodies, a step leaves its box alone.
    if (cs.category == PhysicsCategory::Static && !cs.trigger) o.setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorldImpl::unplaceCollider(ColliderState& cs) {
    if (cs.body) {
        BodyState& bs = *cs.body;
        // The compound must let go of the shape before the shape can be replaced or freed.
        if (bs.compound && cs.shape) bs.compound->removeChildShape(cs.shape.get());
        bs.members.erase(std::remove(bs.members.begin(), bs.members.end(), &cs), bs.members.end());
        bs.membersDirty = true;
        cs.body = nullptr;
        cs.childIndex = -1;
    }
    if (cs.group) {
        BodyState& g = *cs.group;
        if (g.compound && cs.shape) g.compound->removeChildShape(cs.shape.get());
        g.members.erase(std::remove(g.members.begin(), g.members.end(), &cs), g.members.end());
        // Rebuilt (or removed, when empty) at the next sync; until then the compound's child indices
        // no longer match the members, and every query and step syncs first.
        g.membersDirty = true;
        structureDirty = true;
        cs.group = nullptr;
        cs.childIndex = -1;
    }
    removeObject(cs);
    cs.follows = nullptr;
    cs.placed = false;
}

// ---- bodies ----

void PhysicsWorldImpl::addBodyToWorld(BodyState& bs) {
    if (bs.inWorld || !bs.body) return;
    dynamics.addRigidBody(bs.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    bs.inWorld = true;
}

void PhysicsWorldImpl::removeBodyFromWorld(BodyState& bs) {
    if (!bs.inWorld || !bs.body) return;
    dynamics.removeRigidBody(bs.body.get());
    bs.inWorld = false;
}

void PhysicsWorldImpl::applyBodySettings(BodyState& bs) {
    RigidBody& rb = *bs.rb;
    btRigidBody& b = *bs.body;
    bs.mass = rb.mass;
    bs.kinematic = rb.isKinematic;
    bs.gravity = rb.useGravity;
    bs.drag = rb.drag;
    bs.angularDrag = rb.angularDrag;
    bs.freezeRotation = rb.freezeRotation;
    bs.category = bs.kinematic ? PhysicsCategory::Kinematic : PhysicsCategory::Dynamic;
    for (ColliderState* m : bs.members) m->category = bs.category;

    if (bs.kinematic) {
        b.setMassProps(0, btVector3(0, 0, 0));
        b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        const btScalar mass = std::max(rb.mass, 1e-7f);
        btVector3 inertia(mass * 0.1f, mass * 0.1f, mass * 0.1f);  // a body without shapes
        if (bs.members.size() == 1 && bs.compound) {
            // One shape at the body's origin: its own tensor is exact where the compound's box is not.
            const btTransform& local = bs.compound->getChildTransform(0);
            if (local.getOrigin().length2() < 1e-8f && local.getRotation().getAngle() < 1e-4f)
                bs.members[0]->shape->calculateLocalInertia(mass, inertia);
            else
                bs.compound->calculateLocalInertia(mass, inertia);
        } else if (bs.compound) {
            bs.compound->calculateLocalInertia(mass, inertia);
        }
        b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setMassProps(mass, inertia);
        b.forceActivationState(ACTIVE_TAG);
        b.setDeactivationTime(0);
    }
    b.updateInertiaTensor();
    if (bs.gravity && !bs.kinematic) {
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(toBt(gravity));
    } else {
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
    b.setDamping(dampingFor(rb.drag, fixedStep), dampingFor(rb.angularDrag, fixedStep));
    b.setAngularFactor(bs.freezeRotation ? 0.0f : 1.0f);
}

void PhysicsWorldImpl::rebuildBody(BodyState& bs) {
    RigidBody& rb = *bs.rb;
    btVector3 linear = toBt(rb.m_velocity), angular = toBt(rb.m_angularVelocity);
    if (bs.body) {
        linear = bs.body->getLinearVelocity();
        angular = bs.body->getAngularVelocity();
    }
    removeBodyFromWorld(bs);
    bs.inertiaRotation = rb.m_inertiaRotation;
    const Transform& t = rb.transform();
    const btTransform frame = bs.frameFor(t.position(), t.rotation());
    const btTransform toLocal = frame.inverse();
    btCollisionShape* shape = &bs.empty;
    bs.compound.reset();
    if (!bs.members.empty()) {
        bs.compound = std::make_unique<btCompoundShape>(false, int(bs.members.size()));
        for (std::size_t i = 0; i < bs.members.size(); ++i) {
            ColliderState& m = *bs.members[i];
            m.childIndex = int(i);
            Vec3 p;
            Quat q;
            m.collider->shapePose(p, q);
            bs.compound->addChildShape(toLocal * toBt(p, q), m.shape.get());
            m.relativeVersion = versionBelow(*m.collider, &bs.rb->object());
        }
        shape = bs.compound.get();
    }
    if (!bs.body) {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape);
        bs.body = std::make_unique<btRigidBody>(info);
        bs.body->setUserPointer(static_cast<PhysicsOwner*>(&bs));
    } else {
        bs.body->setCollisionShape(shape);
    }
    bs.body->setWorldTransform(frame);
    bs.body->setInterpolationWorldTransform(frame);
    applyBodySettings(bs);
    addBodyToWorld(bs);
    if (!bs.kinematic) {
        bs.body->setLinearVelocity(linear);
        bs.body->setAngularVelocity(angular);
        bs.body->setInterpolationLinearVelocity(linear);
        bs.body->setInterpolationAngularVelocity(angular);
    }
    bs.body->activate(true);
    bs.membersDirty = false;
    bs.posesDirty = false;
    bs.version = t.hierarchyVersion();
}

void PhysicsWorldImpl::updateChildPoses(BodyState& bs) {
    bs.posesDirty = false;
    btCollisionObject* object = bs.isGroup ? bs.object.get() : bs.body.get();
    if (!bs.compound || !object) return;
    const SceneObject* top = bs.isGroup ? bs.anchor : &bs.rb->object();
    const btTransform toLocal = object->getWorldTransform().inverse();
    for (std::size_t i = 0; i < bs.members.size(); ++i) {
        Vec3 p;
        Quat q;
        ColliderState& m = *bs.members[i];
        m.collider->shapePose(p, q);
        bs.compound->updateChildTransform(int(i), toLocal * toBt(p, q), false);
        m.relativeVersion = versionBelow(*m.collider, top);
    }
    bs.compound->recalculateLocalAabb();
    if (bs.inWorld) dynamics.updateSingleAabb(object);
}

// ---- the sync ----

void PhysicsWorldImpl::poseGroupsAtOnce(bool anyMoved, int threads) {
    // What poseGroup and updateChildPoses read from the scene, per group: each thread writes only
    // the groups (and their members' versions) of its range, and nothing of Bullet's.
    // The first read of a hierarchy version starts watching it, which writes up the tree: here.
    for (BodyState* g : groupPass) g->nextVersion = anyMoved ? g->anchor->transform().hierarchyVersion() : g->version;
    world.workArena().execute(threads, [&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, groupPass.size(), 32), [&](const tbb::blocked_range<std::size_t>& r) {
            for (std::size_t k = r.begin(); k != r.end(); ++k) {
                BodyState& g = *groupPass[k];
                g.nextPosed = g.nextVersion != g.version;
                if (g.nextPosed) {
                    const Transform& t = g.anchor->transform();
                    g.nextFrame = toBt(t.position(), t.rotation());
                }
                g.nextChildPoses = g.posesDirty && g.compound && g.object;
                if (!g.nextChildPoses) continue;
                const btTransform toLocal = (g.nextPosed ? g.nextFrame : g.object->getWorldTransform()).inverse();
                g.nextChildren.resize(g.members.size());
                for (std::size_t i = 0; i < g.members.size(); ++i) {
                    Vec3 p;
                    Quat q;
                    ColliderState& m = *g.members[i];
                    m.collider->shapePose(p, q);
                    g.nextChildren[i] = toLocal * toBt(p, q);
                    m.relativeVersion = versionBelow(*m.collider, g.anchor);
                }
            }
        });
    });
    // The same calls on Bullet's objects, in the same order, as one group after another would make.
    for (BodyState* p : groupPass) {
        BodyState& g = *p;
        if (g.nextPosed) {
            btCollisionObject& o = *g.object;
            wakeAround(o);
            o.setWorldTransform(g.nextFrame);
            o.setInterpolationWorldTransform(g.nextFrame);
            dynamics.updateSingleAabb(&o);
            wakeAround(o);
            g.version = g.nextVersion;
        }
        if (!g.posesDirty) continue;
        g.posesDirty = false;
        if (!g.nextChildPoses) continue;
        for (std::size_t i = 0; i < g.members.size(); ++i) g.compound->updateChildTransform(int(i), g.nextChildren[i], false);
        g.compound->recalculateLocalAabb();
        if (g.inWorld) dynamics.updateSingleAabb(g.object.get());
    }
}

void PhysicsWorldImpl::syncCollider(ColliderState& cs, bool anyMoved, bool restructured, bool full, bool beforeStep) {
    Collider& c = *cs.collider;
    const std::uint64_t v = anyMoved || !cs.placed ? c.transform().hierarchyVersion() : cs.version;
    const bool moved = v != cs.version || !cs.placed;
    if (moved && (restructured || !cs.placed)) {
        const Vec3 s = absScale(c.transform().lossyScale());
        if (s != cs.scale) {
            cs.scale = s;
            cs.shapeDirty = true;
        }
    }
    if (c.shapeKey() != cs.key) cs.shapeDirty = true;
    bool replace = !cs.placed || cs.shapeDirty || cs.trigger != c.isTrigger;
    if (!replace && restructured && (moved || full)) {
        BodyState* follows = bodyFor(c);
        BodyState* want = follows && compoundable(c) ? follows : nullptr;
        replace = follows != cs.follows || want != cs.body;
        // Re-parented into another tree (or its anchor changed): another group.
        if (!replace && cs.group) replace = groupAnchorFor(c) != cs.group->anchor;
    }
    if (!replace && groupChanged(cs)) replace = true;
    if (replace) {
        unplaceCollider(cs);
        placeCollider(cs);
    } else if (moved) {
        if (cs.object)
            poseStandalone(cs, beforeStep);
        else if (cs.group) {
            if (versionBelow(c, cs.group->anchor) != cs.relativeVersion) cs.group->posesDirty = true;
        } else if (cs.body && versionBelow(c, &cs.body->rb->object()) != cs.relativeVersion)
            cs.body->posesDirty = true;
    }
    cs.version = v;
}

bool PhysicsWorldImpl::groupChanged(const ColliderState& cs) const {
    // Joins a group, or leaves it (level geometry flag changed, another layer). A collider
    // without a usable shape is in none and stays so until its data changes.
    const Collider& c = *cs.collider;
    if (cs.shape && !cs.follows && ((groupable(c) && !cs.solo) != (cs.group != nullptr))) return true;
    return cs.group && c.object().layer != cs.group->layer;
}

bool PhysicsWorldImpl::fieldsChanged(const ColliderState& cs) const {
    // What syncCollider acts on for a collider that did not move, outside a structural change.
    const Collider& c = *cs.collider;
    return !cs.placed || cs.shapeDirty || c.shapeKey() != cs.key || cs.trigger != c.isTrigger || groupChanged(cs);
}

void PhysicsWorldImpl::markMovedColliders() {
    movedColliders.assign((colliders.size() + 63) / 64, 0);
    for (Transform* t : world.movedTransforms()) {
        if (!t) continue;
        for (const auto& comp : t->object().components())
            if (Collider* c = componentCast<Collider>(comp.get()); c && c->m_state && c->m_state->impl == this) {
                const std::size_t slot = c->m_state->slot;
                movedColliders[slot >> 6] |= std::uint64_t(1) << (slot & 63);
            }
    }
    world.clearMovedTransforms();
}

void PhysicsWorldImpl::markGroup(const BodyState* g) {
    if (!g) return;
    if (movedGroups.size() * 64 < groups.size()) movedGroups.resize((groups.size() + 63) / 64, 0);
    movedGroups[g->slot >> 6] |= std::uint64_t(1) << (g->slot & 63);
}

void PhysicsWorldImpl::syncAll(bool beforeStep) {
    const bool full = structureDirty;
    structureDirty = false;
    // World scales and the body a collider follows change only with a scale set or a re-parenting
    // somewhere (or a body added or removed: `full`); a plain move needs neither checked.
    const std::uint64_t structure = Transform::structureStamp();
    const bool restructured = full || structure != lastStructureStamp;
    lastStructureStamp = structure;
    collectSleepers();
    // Nothing moved anywhere since the last sync (a step right after a query's sync): only the
    // components' own fields are polled, without reading every object and transform again.
    const bool anyMoved = full || Transform::globalStamp() != lastStamp;
    // Only the colliders whose transforms moved since the last sync (the world lists them as they
    // move) can have a new pose; they are visited in slot order, which gives Bullet the same calls
    // in the same order as a visit of all of them. A step's sync also polls the fields of the
    // others (primitives' sizes changed without shapeChanged() are noticed at the next step), which
    // spares their transforms; a query's sync leaves them alone. After a structural change, or
    // when most colliders moved (a navigation pass moves every agent), every collider is visited
    // in full: one pass in slot order is then cheaper than finding each from its transform.
    const bool everyCollider = full || 2 * world.movedTransforms().size() >= colliders.size();
    if (everyCollider) {
        world.clearMovedTransforms();
        for (std::size_t i = 0; i < colliders.size(); ++i) syncCollider(*colliders[i], anyMoved, restructured, full, beforeStep);
    } else {
        markMovedColliders();
        auto visit = [&](ColliderState& cs) {
            // Its group before and after: a replacement can leave one group and join another.
            markGroup(cs.group);
            syncCollider(cs, anyMoved, restructured, full, beforeStep);
            markGroup(cs.group);
        };
        if (beforeStep) {
            for (std::size_t i = 0; i < colliders.size(); ++i) {
                ColliderState& cs = *colliders[i];
                if (((movedColliders[i >> 6] >> (i & 63)) & 1) || fieldsChanged(cs)) visit(cs);
            }
        } else {
            for (std::size_t w = 0; w < movedColliders.size(); ++w)
                for (std::uint64_t bits = movedColliders[w]; bits; bits &= bits - 1)
                    visit(*colliders[w * 64 + std::size_t(std::countr_zero(bits))]);
        }
    }
    // Groups: a moved anchor moves one object and refreshes one box, whatever number of colliders.
    // Only a group with a member visited above can have anything to do: moving its anchor moves
    // every member's hierarchy version too.
    groupPass.clear();
    bool dissolving = everyCollider;
    if (!everyCollider)
        for (std::size_t w = 0; w < movedGroups.size() && !dissolving; ++w)
            for (std::uint64_t bits = movedGroups[w]; bits; bits &= bits - 1) {
                const BodyState& g = *groups[w * 64 + std::size_t(std::countr_zero(bits))];
                if (g.members.empty() || !g.anchorRef.get()) dissolving = true;
            }
    if (dissolving) {
        // A dissolved group's slot goes to the last one, which is then visited in its place.
        for (std::size_t i = 0; i < groups.size();) {
            BodyState& g = *groups[i];
            if (g.members.empty() || !g.anchorRef.get()) {
                dissolveGroup(g);  // the last group takes slot i
                continue;
            }
            ++i;
            if (g.membersDirty) {
                rebuildGroup(g);
                continue;
            }
            groupPass.push_back(&g);
        }
    } else {
        for (std::size_t w = 0; w < movedGroups.size(); ++w)
            for (std::uint64_t bits = movedGroups[w]; bits; bits &= bits - 1) {
                BodyState& g = *groups[w * 64 + std::size_t(std::countr_zero(bits))];
                if (g.membersDirty)
                    rebuildGroup(g);
                else
                    groupPass.push_back(&g);
            }
    }
    movedGroups.clear();
    const int threads = groupPass.size() < kMinParallelGroups ? 1 : world.threadCount();
    if (threads > 1) {
        poseGroupsAtOnce(anyMoved, threads);
    } else {
        for (BodyState* p : groupPass) {
            BodyState& g = *p;
            const std::uint64_t v = anyMoved ? g.anchor->transform().hierarchyVersion() : g.version;
            if (v != g.version) {
                poseGroup(g);
                g.version = v;
            }
            if (g.posesDirty) updateChildPoses(g);
        }
    }
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        BodyState& bs = *bodies[i];
        RigidBody& rb = *bs.rb;
        const bool settingsChanged = rb.mass != bs.mass || rb.isKinematic != bs.kinematic ||
                                     rb.useGravity != bs.gravity || rb.drag != bs.drag ||
                                     rb.angularDrag != bs.angularDrag || rb.freezeRotation != bs.freezeRotation ||
                                     rb.m_inertiaRotation != bs.inertiaRotation;
        if (bs.membersDirty || settingsChanged || !bs.body) {
            rebuildBody(bs);
            continue;
        }
        const std::uint64_t v = anyMoved ? rb.transform().hierarchyVersion() : bs.version;
        if (v != bs.version) {
            const Transform& t = rb.transform();
            const btTransform frame = bs.frameFor(t.position(), t.rotation());
            bs.body->setWorldTransform(frame);
            // A kinematic body keeps its last pose as the interpolation pose: Bullet derives its
            // velocity from the two, so it pushes what it moves into. A dynamic one is teleported.
            if (!bs.kinematic) {
                bs.body->setInterpolationWorldTransform(frame);
                bs.body->activate(true);
            }
            // The step about to run refreshes the boxes of active bodies (kinematic ones always
            // are): once is enough.
            if (bs.inWorld && !(beforeStep && bs.body->isActive())) dynamics.updateSingleAabb(bs.body.get());
            bs.version = v;
        }
        if (bs.posesDirty) updateChildPoses(bs);
    }
    noteSynced();
}

void PhysicsWorldImpl::writeBack() {
    for (auto& p : bodies) {
        BodyState& bs = *p;
        if (!bs.body || bs.kinematic || !bs.inWorld || !bs.body->isActive()) continue;
        const btTransform& t = bs.body->getWorldTransform();
        Transform& tr = bs.rb->transform();
        tr.setPositionAndRotation(toVec(t.getOrigin()), (toQuat(t.getRotation()) * bs.inertiaRotation.inverse()).normalized());
        bs.version = tr.hierarchyVersion();
        for (ColliderState* m : bs.members) m->version = m->collider->transform().hierarchyVersion();
    }
}

void PhysicsWorldImpl::refilterPairs() {
    struct Refilter : btOverlapCallback {
        const PairFilter* filter;
        bool processOverlap(btBroadphasePair& pair) override {
            if (filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1)) return false;
            // A body resting on what it may now pass through must wake up to fall.
            for (btBroadphaseProxy* p : {pair.m_pProxy0, pair.m_pProxy1})
                if (auto* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(p->m_clientObject)))
                    if (!rb->isStaticOrKinematicObject()) rb->activate(true);
            return true;
        }
    } cb;
    cb.filter = &filter;
    dynamics.getPairCache()->processAllOverlappingPairs(&cb, &dispatcher);
}

// ---- triggers ----

void PhysicsWorldImpl::endContactsOf(Collider& c) {
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> ended;
    for (auto it = triggerContacts.begin(); it != triggerContacts.end();) {
        if (it->second.a.get() == &c || it->second.b.get() == &c) {
            ended.emplace_back(it->second.a, it->second.b);
            it = triggerContacts.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [a, b] : ended) deliverPair(TriggerEvent::Exit, a, b);
}

void PhysicsWorldImpl::processTriggers() {
    for (auto& [key, tc] : triggerContacts) tc.seen = false;
    struct Event {
        TriggerEvent kind;
        Ref<Collider> a, b;
    };
    std::vector<Event> events;
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        PhysicsOwner* o0 = ownerOf(m->getBody0());
        PhysicsOwner* o1 = ownerOf(m->getBody1());
        if (!o0 || !o1 || !(o0->trigger || o1->trigger)) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Points just outside the shapes stay in the manifold for a while; only touching counts.
            if (pt.getDistance() > 0) continue;
            ColliderState* c0 = colliderAt(m->getBody0(), pt.m_index0);
            ColliderState* c1 = colliderAt(m->getBody1(), pt.m_index1);
            if (!c0 || !c1) continue;
            const PairKey key = PairKey::of(c0->collider->handle(), c1->collider->handle());
            auto [it, inserted] = triggerContacts.try_emplace(key);
            TriggerContact& tc = it->second;
            if (inserted) {
                // The trigger side hears first (both orders are the same pair).
                const bool swap = !c0->collider->isTrigger && c1->collider->isTrigger;
                tc.a = Ref<Collider>(swap ? c1->collider : c0->collider);
                tc.b = Ref<Collider>(swap ? c0->collider : c1->collider);
                tc.seen = true;
                events.push_back({TriggerEvent::Enter, tc.a, tc.b});
            } else if (!tc.seen) {
                tc.seen = true;
                events.push_back({TriggerEvent::Stay, tc.a, tc.b});
            }
        }
    }
    for (auto it = triggerContacts.begin(); it != triggerContacts.end();) {
        if (!it->second.seen) {
            events.push_back({TriggerEvent::Exit, it->second.a, it->second.b});
            it = triggerContacts.erase(it);
        } else {
            ++it;
        }
    }
    for (const Event& e : events) {
        // A collider destroyed by an earlier hook reads as empty; one taken out of the world by an
        // earlier hook has had its exit already (remove() delivers it), so its later events drop.
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        if (e.kind != TriggerEvent::Exit && (!a->m_state || !b->m_state)) continue;
        deliverPair(e.kind, e.a, e.b);
    }
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : WorldSystem(world), m_impl(std::make_unique<PhysicsWorldImpl>(*this, world)) {}

PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return m_impl->gravity; }

void PhysicsWorld::setGravity(Vec3 g) {
    m_impl->gravity = g;
    m_impl->dynamics.setGravity(toBt(g));
    for (auto& bs : m_impl->bodies)
        if (bs->body && bs->gravity && !bs->kinematic) {
            bs->body->setGravity(toBt(g));
            bs->body->activate(true);
        }
}

void PhysicsWorld::physicsStep(float fixedDeltaTime) {
    PhysicsWorldImpl& s = *m_impl;
    if (fixedDeltaTime != s.fixedStep) {
        s.fixedStep = fixedDeltaTime;
        for (auto& bs : s.bodies) bs->drag = -1;  // damping depends on the step: recompute
    }
    s.syncAll(true);
    // One step of exactly the fixed length: with maxSubSteps 0 Bullet neither subdivides nor
    // accumulates remainders.
    s.dynamics.stepSimulation(fixedDeltaTime, 0);
    s.writeBack();
    s.processTriggers();
}

void PhysicsWorld::syncTransforms() { m_impl->syncIfNeeded(); }

void PhysicsWorld::add(Collider& c) {
    if (c.m_state) return;
    auto cs = std::make_unique<ColliderState>();
    cs->collider = &c;
    cs->impl = m_impl.get();
    cs->slot = m_impl->colliders.size();
    c.m_state = cs.get();
    m_impl->colliders.push_back(std::move(cs));
    m_impl->structureDirty = true;
    // Query syncs visit only the colliders whose transforms the world lists as moved.
    c.transform().trackMoves();
}

void PhysicsWorld::remove(Collider& c) { m_impl->removeCollider(c, true); }

void PhysicsWorldImpl::removeCollider(Collider& c, bool deliverExits) {
    ColliderState* cs = c.m_state;
    if (!cs) return;
    BodyState* body = cs->body;
    unplaceCollider(*cs);
    // The body lets go of the shape now, before the shape goes.
    if (body) rebuildBody(*body);
    c.m_state = nullptr;
    const std::size_t slot = cs->slot;
    std::swap(colliders[slot], colliders.back());
    colliders[slot]->slot = slot;
    colliders.pop_back();
    // Ignored pairs hold only while both colliders are in the world.
    const std::uint64_t self = PairKey::of(c.handle(), c.handle()).a;
    for (auto it = ignored.begin(); it != ignored.end();) {
        if (it->a == self || it->b == self)
            it = ignored.erase(it);
        else
            ++it;
    }
    if (deliverExits) {
        endContactsOf(c);
    } else {
        for (auto it = triggerContacts.begin(); it != triggerContacts.end();)
            it = it->second.a.get() == &c || it->second.b.get() == &c ? triggerContacts.erase(it) : std::next(it);
    }
}

void PhysicsWorld::add(RigidBody& b) {
    if (b.m_state) return;
    auto bs = std::make_unique<BodyState>();
    bs->isBody = true;
    bs->rb = &b;
    bs->impl = m_impl.get();
    bs->slot = m_impl->bodies.size();
    b.m_state = bs.get();
    m_impl->bodies.push_back(std::move(bs));
    m_impl->structureDirty = true;
}

void PhysicsWorld::remove(RigidBody& b) {
    BodyState* bs = b.m_state;
    if (!bs) return;
    PhysicsWorldImpl& s = *m_impl;
    if (bs->body) {
        b.m_velocity = toVec(bs->body->getLinearVelocity());
        b.m_angularVelocity = toVec(bs->body->getAngularVelocity());
    }
    s.removeBodyFromWorld(*bs);
    // Its colliders become static (or join another body) at the next sync; until then they are
    // out of Bullet, and the next query or step syncs first.
    for (ColliderState* m : bs->members) {
        m->body = nullptr;
        m->childIndex = -1;
        m->placed = false;
    }
    for (auto& cs : s.colliders)
        if (cs->follows == bs) {
            s.removeObject(*cs);
            cs->follows = nullptr;
            cs->placed = false;
        }
    bs->members.clear();
    b.m_state = nullptr;
    const std::size_t slot = bs->slot;
    std::swap(s.bodies[slot], s.bodies.back());
    s.bodies[slot]->slot = slot;
    s.bodies.pop_back();
    s.structureDirty = true;
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    PhysicsWorldImpl& s = *m_impl;
    const PairKey key = PairKey::of(a.handle(), b.handle());
    if (ignore) {
        if (!s.ignored.insert(key).second) return;
        for (Collider* c : {&a, &b})
            if (ColliderState* cs = c->m_state) {
                cs->solo = true;
                if (cs->group) {
                    // Out of its group now, so that the pair filter sees it on its own.
                    s.unplaceCollider(*cs);
                    s.structureDirty = true;
                }
            }
        s.refilterPairs();
    } else {
        if (!s.ignored.erase(key)) return;
        // The broadphase only offers a pair when two boxes start to overlap: put one side in anew.
        if (ColliderState* cs = a.m_state) {
            if (cs->object) {
                s.dynamics.removeCollisionObject(cs->object.get());
                s.addObject(*cs);
            } else if (cs->body && cs->body->inWorld) {
                s.removeBodyFromWorld(*cs->body);
                s.addBodyToWorld(*cs->body);
            } else if (cs->group && cs->group->inWorld) {
                s.dynamics.removeCollisionObject(cs->group->object.get());
                s.dynamics.addCollisionObject(cs->group->object.get(), btBroadphaseProxy::DefaultFilter,
                                              btBroadphaseProxy::AllFilter);
                cs->group->object->setActivationState(ISLAND_SLEEPING);
            }
        }
    }
}

bool PhysicsWorld::isCollisionIgnored(const Collider& a, const Collider& b) const {
    return m_impl->ignored.count(PairKey::of(a.handle(), b.handle())) != 0;
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    PhysicsWorldImpl& s = *m_impl;
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::error(fmt::format("setLayerCollision: layers must be 0..31, not {} and {}", a, b));
        return;
    }
    if (s.layersCollide(a, b) == collide) return;
    if (collide) {
        s.layerMatrix[a] |= 1u << b;
        s.layerMatrix[b] |= 1u << a;
        // Put the objects of both layers in anew so that the broadphase offers their pairs again.
        for (auto& cs : s.colliders)
            if (cs->object && (cs->collider->object().layer == a || cs->collider->object().layer == b)) {
                s.dynamics.removeCollisionObject(cs->object.get());
                s.addObject(*cs);
            }
        for (auto& g : s.groups)
            if (g->inWorld && (g->layer == a || g->layer == b)) {
                s.dynamics.removeCollisionObject(g->object.get());
                s.dynamics.addCollisionObject(g->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
                g->object->setActivationState(ISLAND_SLEEPING);
            }
        for (auto& bs : s.bodies)
            if (bs->inWorld && (bs->rb->object().layer == a || bs->rb->object().layer == b)) {
                s.removeBodyFromWorld(*bs);
                s.addBodyToWorld(*bs);
            }
    } else {
        s.layerMatrix[a] &= ~(1u << b);
        s.layerMatrix[b] &= ~(1u << a);
        s.refilterPairs();
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const { return m_impl->layersCollide(a, b); }

std::size_t PhysicsWorld::colliderCount() const { return m_impl->colliders.size(); }
std::size_t PhysicsWorld::bodyCount() const { return m_impl->bodies.size(); }
