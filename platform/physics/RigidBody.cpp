// platform/physics/RigidBody.cpp
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

// Passes velocities, forces, torques and sleep requests from a component to the Bullet body that
// stands for it while it is enabled. Enabling registers the component with the physics world;
// disabling or destroying it removes it again. Calls that change motion reach Bullet through
// liveBody, which syncs first, while the getters read the body as it stands. Velocities set while
// there is no body are kept in members; forces and torques applied then are dropped.
void RigidBody::describe(TypeBuilder<RigidBody>& t) {
    t.name("RigidBody")
        .field("mass", &RigidBody::mass)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("useGravity", &RigidBody::useGravity)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("freezeRotation", &RigidBody::freezeRotation);
}
ZS_COMPONENT(RigidBody);

RigidBody::~RigidBody() {
    if (m_state) m_state->impl->owner.remove(*this);
}

void RigidBody::onEnable() { world().system<PhysicsWorld>().add(*this); }
void RigidBody::onDisable() {
    if (m_state) m_state->impl->owner.remove(*this);
}
void RigidBody::onDestroy() {
    if (m_state) m_state->impl->owner.remove(*this);
}

namespace {
// The Bullet body once its settings and pose are current, or null while not in the physics world.
btRigidBody* liveBody(BodyState* s) {
    if (!s) return nullptr;
    // The sync comes before the body pointer is read, so the caller gets the body as the sync
    // leaves it.
    s->impl->syncIfNeeded();
    return s->body.get();
}
}  // namespace

Vec3 RigidBody::velocity() const {
    if (m_state && m_state->body) return toVec(m_state->body->getLinearVelocity());
    return m_velocity;
}

void RigidBody::setVelocity(Vec3 v) {
    m_velocity = v;
    if (btRigidBody* b = liveBody(m_state)) {
        b->setLinearVelocity(toBt(v));
        // Bullet does not move a sleeping body, so a new non-zero velocity has to wake it. Setting
        // zero leaves a sleeping body asleep.
        if (v != Vec3::zero()) b->activate(true);
    }
}

Vec3 RigidBody::angularVelocity() const {
    if (m_state && m_state->body) return toVec(m_state->body->getAngularVelocity());
    return m_angularVelocity;
}

void RigidBody::setAngularVelocity(Vec3 w) {
    m_angularVelocity = w;
    if (btRigidBody* b = liveBody(m_state)) {
        b->setAngularVelocity(toBt(w));
        if (w != Vec3::zero()) b->activate(true);
    }
}

void RigidBody::setInertiaTensorRotation(Quat q) {
    // Taken over at the next sync, which rebuilds the body's frame around the new axes.
    m_inertiaRotation = q.normalized();
    // Only marks the change; the next liveBody call or other sync applies it.
    if (m_state) m_state->impl->structureDirty = true;
}

Vec3 RigidBody::worldCenterOfMass() const {
    if (m_state && m_state->body) return toVec(m_state->body->getCenterOfMassPosition());
    return transform().position();
}

void RigidBody::addForce(Vec3 force, ForceMode mode) {
    btRigidBody* b = liveBody(m_state);
    if (!b || isKinematic) return;
    const btVector3 f = toBt(force);
    // Mass recovered from Bullet's inverse mass, or 0 when that is 0, which avoids a division by
    // zero. With inverse mass 0.5, m is 2, so an Acceleration of 3 is applied as a force of 6 and
    // Bullet's own division by mass gives 3 back.
    const btScalar m = b->getInvMass() > 0 ? 1 / b->getInvMass() : 0;
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        case ForceMode::Acceleration: b->applyCentralForce(f * m); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f); break;
    }
    b->activate(true);
}

void RigidBody::addTorque(Vec3 torque, ForceMode mode) {
    btRigidBody* b = liveBody(m_state);
    if (!b || isKinematic) return;
    const btVector3 t = toBt(torque);
    const btMatrix3x3& invI = b->getInvInertiaTensorWorld();
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::Acceleration:
            // The torque that gives this angular acceleration: I · α.
            if (invI.determinant() != 0) b->applyTorque(invI.inverse() * t);
            break;
        // Bullet's velocity setter does not apply the angular factor, so it is multiplied in here
        // to keep locked axes from turning.
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
    }
    b->activate(true);
}

void RigidBody::addForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
    btRigidBody* b = liveBody(m_state);
    if (!b || isKinematic) return;
    const btScalar m = b->getInvMass() > 0 ? 1 / b->getInvMass() : 0;
    // Bullet expects the point as a world-axis offset from the centre of mass, not as a world
    // position.
    const btVector3 rel = toBt(position) - b->getCenterOfMassPosition();
    btVector3 f = toBt(force);
    switch (mode) {
        case ForceMode::Force: b->applyForce(f, rel); break;
        case ForceMode::Acceleration: b->applyForce(f * m, rel); break;
        case ForceMode::Impulse: b->applyImpulse(f, rel); break;
        // Scaling by mass makes the linear change independent of it: f of 3 on 2 kg is an impulse
        // of 6, which adds 3 to the velocity.
        case ForceMode::VelocityChange: b->applyImpulse(f * m, rel); break;
    }
    b->activate(true);
}

void RigidBody::addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier, ForceMode mode) {
    btRigidBody* b = liveBody(m_state);
    if (!b || isKinematic) return;
    const Vec3 com = toVec(b->getCenterOfMassPosition());
    const float distance = (com - centre).magnitude();
    if (radius > 0 && distance >= radius) return;
    // With force 100 and radius 10, a body 4 away gets 100 * (1 - 0.4) = 60.
    const float strength = radius > 0 ? force * (1.0f - distance / radius) : force;
    // The lowered centre only bends the direction upward; the fall-off uses the true distance.
    Vec3 dir = com - (centre - Vec3{0, upwardsModifier, 0});
    // A body sitting on the lowered centre has no direction of its own and is pushed straight up,
    // avoiding a division by zero.
    dir = dir.sqrMagnitude() > 1e-12f ? dir.normalized() : Vec3::up();
    addForce(dir * strength, mode);
}

void RigidBody::sleep() {
    if (btRigidBody* b = liveBody(m_state)) {
        // Velocities are cleared first so that the body does not resume its old motion when it
        // wakes.
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}

void RigidBody::wakeUp() {
    if (btRigidBody* b = liveBody(m_state)) b->activate(true);
}

bool RigidBody::isSleeping() const {
    if (m_state && m_state->body) return !m_state->body->isActive();
    return false;
}
