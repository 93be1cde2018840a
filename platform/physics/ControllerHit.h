// platform/physics/ControllerHit.h — what a CharacterController reports when its move touches a
// collider (delivered to onControllerHit of the components on the controller's object).
#pragma once
#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

class CharacterController;
class Collider;
class RigidBody;
class SceneObject;

struct ControllerHit {
    Ref<CharacterController> controller;  ///< the mover
    Ref<Collider> collider;               ///< what it touched
    Vec3 point;                           ///< contact point, world space
    Vec3 normal;                          ///< surface normal at the point, pointing at the controller
    Vec3 moveDirection;                   ///< unit direction of the whole move
    float moveLength = 0;                 ///< metres the controller travelled in the move
    /// The touched collider's rigid body (on it or an ancestor), or empty.
    RigidBody* rigidbody() const;
    /// The touched collider's object, or null when it is gone.
    SceneObject* object() const;
};
