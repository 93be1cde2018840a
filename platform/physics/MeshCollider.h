// platform/physics/MeshCollider.h — a collider made of triangles (level geometry), or their convex
// hull. A triangle mesh is static; only a convex one can move with a rigid body.
#pragma once
#include "platform/physics/Collider.h"
#include "platform/physics/TriangleMesh.h"

class MeshCollider : public Collider {
public:
    /// The triangles, in the object's local space.
    TriangleMesh mesh;
    /// Collide with the convex hull of the vertices instead of the triangles (hits then report
    /// no triangle index).
    bool convex = false;

    static void describe(TypeBuilder<MeshCollider>& t);

    ColliderKind kind() const override { return ColliderKind::Mesh; }
    void appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    ShapeKey shapeKey() const override;
    btCollisionShape* createShape(Vec3 scale) const override;
};
