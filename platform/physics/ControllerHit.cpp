// platform/physics/ControllerHit.cpp
#include "platform/physics/ControllerHit.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

// Looks up the touched collider through its Ref on each call, so both accessors give null once the
// collider is gone.
RigidBody* ControllerHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

SceneObject* ControllerHit::object() const {
    Collider* c = collider.get();
    return c ? &c->object() : nullptr;
}
