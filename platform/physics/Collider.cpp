// platform/physics/Collider.cpp
#include "platform/physics/Collider.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

// Ties a collider component to its world's physics: enabling registers it with PhysicsWorld, and
// disabling or destroying takes it out through m_state, which is null while unregistered. Pose and
// bounds are worked out on demand from the virtual shapePose and appendWorldTriangles, so derived
// shapes change them by overriding those.
void Collider::describe(TypeBuilder<Collider>& t) {
    t.name("Collider").field("isTrigger", &Collider::isTrigger).field("navigationStatic", &Collider::navigationStatic);
}

Collider::~Collider() {
    // A collider freed without onDestroy must not stay in Bullet. Its derived part is gone, so no
    // hook may see it: its trigger contacts are dropped without exits.
    if (m_state) m_state->impl->removeCollider(*this, false);
}

int Collider::layer() const { return object().layer; }

RigidBody* Collider::attachedRigidbody() const { return object().getComponentInParent<RigidBody>(); }

Bounds Collider::bounds() const {
    std::vector<Vec3> v;
    std::vector<int> idx;
    appendWorldTriangles(v, idx);
    // With no vertices there is no first point to seed lo and hi, so the box falls back to the
    // shape's position.
    if (v.empty()) return {shapePosition(), {}};
    Vec3 lo = v[0], hi = v[0];
    for (const Vec3& p : v) {
        lo = Vec3::min(lo, p);
        hi = Vec3::max(hi, p);
    }
    return Bounds::fromMinMax(lo, hi);
}

Vec3 Collider::shapePosition() const {
    Vec3 p;
    Quat q;
    shapePose(p, q);
    return p;
}

void Collider::shapePose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    // transformPoint applies the object's scale to the offset; the shape's own size gets its scale
    // separately, in createShape.
    position = t.transformPoint(center);
    rotation = t.rotation();
}

void Collider::shapeChanged() {
    if (m_state) {
        // Only marks the change: one flag for this collider, one for the whole world.
        m_state->shapeDirty = true;
        m_state->impl->structureDirty = true;
    }
}

void Collider::onEnable() { world().system<PhysicsWorld>().add(*this); }

void Collider::onDisable() {
    if (m_state) m_state->impl->owner.remove(*this);
}

void Collider::onDestroy() {
    if (m_state) m_state->impl->owner.remove(*this);
}
