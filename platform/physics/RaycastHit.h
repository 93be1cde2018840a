// platform/physics/RaycastHit.h — one hit of a ray or sphere cast.
#pragma once
#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

class Collider;
class RigidBody;
class SceneObject;

struct RaycastHit {
    Vec3 point;            ///< world-space point of contact
    Vec3 normal;           ///< surface normal there, unit length, facing the caster
    float distance = 0;    ///< metres from the origin along the direction (to the sphere's centre for casts)
    Ref<Collider> collider;
    /// Triangle of a mesh collider's whole index list (TriangleMesh::indices); -1 for other shapes.
    int triangleIndex = -1;
    /// The struck collider's rigid body's object if it has one, else the collider's own object.
    Ref<SceneObject> object;
    Ref<RigidBody> rigidbody;  ///< empty when the collider has none
};
