// platform/physics/Collider.h — the base of every collision shape attached to a scene object.
//
// A collider takes part in the physics world while it is active and enabled: onEnable adds it to
// the object's world's PhysicsWorld, onDisable and onDestroy take it out at once. A collider on the
// object of a RigidBody, or below it, moves with that body (the body's non-trigger primitive
// colliders form one compound); every other collider is static and follows its transform (the
// non-trigger primitives of one object tree that is not level geometry share one compound object
// too, so that a character's body and head move as one).
// The Bullet side lives in the physics sources only.
#pragma once
#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/physics/Bounds.h"

template <class T>
class TypeBuilder;
class RigidBody;
class PhysicsWorld;
class btCollisionShape;
struct ColliderState;

/// What a collider is, for dumps and for the physics sources.
enum class ColliderKind { Box, Sphere, Capsule, Mesh, Terrain, Controller };

class Collider : public Component {
public:
    ~Collider() override;

    /// A trigger does not block or push anything; it reports bodies entering, staying and leaving.
    bool isTrigger = false;
    /// Offset of the shape from the object's origin, in the object's local space (box, sphere,
    /// capsule and character controller; meshes and terrains ignore it).
    Vec3 center;
    /// Marks level geometry that the navigation mesh is built from.
    bool navigationStatic = false;

    static void describe(TypeBuilder<Collider>& t);

    virtual ColliderKind kind() const = 0;
    /// The object's layer (0..31): what layer masks and the layer collision matrix test.
    int layer() const;
    /// The RigidBody on this object or its nearest ancestor that has one (enabled or not), or null.
    RigidBody* attachedRigidbody() const;
    /// World-space box around the shape as it is now.
    Bounds bounds() const;
    /// Appends the collider's surface as world-space triangles: three indices per triangle into
    /// `vertices` (which it appends to), wound so that cross(v1 − v0, v2 − v0) points out of the
    /// solid (up, for floors and terrains; meshes keep their own winding). Boxes give 12 triangles,
    /// meshes their own, terrains two per grid cell, spheres and capsules a coarse tessellation.
    virtual void appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;
    /// Tells the physics world that the shape data changed (a new mesh or height field). Size,
    /// radius, height, direction and centre of the primitives are noticed at the next physics step
    /// without this call; calling it makes queries see the change at once.
    void shapeChanged();

    /// Shape parameters that, when changed, need a new Bullet shape (physics sources only).
    using ShapeKey = std::array<float, 8>;
    virtual ShapeKey shapeKey() const { return {}; }
    /// A new Bullet shape for the given world scale (absolute values); the caller owns it. The shape
    /// is centred on the collider's pose (the object's pose shifted by `center`). Physics sources only.
    virtual btCollisionShape* createShape(Vec3 scale) const = 0;
    /// Where the Bullet shape sits in the world: by default the object's pose shifted by the
    /// scaled `center` (a terrain puts its height field's middle there). Physics sources only.
    virtual void shapePose(Vec3& position, Quat& rotation) const;
    /// The position part of shapePose.
    Vec3 shapePosition() const;

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    ColliderState* m_state = nullptr;  ///< set while registered with the physics world
};
