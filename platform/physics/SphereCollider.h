// platform/physics/SphereCollider.h — a sphere-shaped collider (also the sight sphere of a zombie).
#pragma once
#include "platform/physics/Collider.h"

class SphereCollider : public Collider {
public:
    /// Metres before scaling; the world radius is this times the largest absolute scale axis.
    float radius = 0.5f;

    static void describe(TypeBuilder<SphereCollider>& t);

    /// The radius in the world, in metres.
    float worldRadius() const;

    ColliderKind kind() const override { return ColliderKind::Sphere; }
    void appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    ShapeKey shapeKey() const override;
    btCollisionShape* createShape(Vec3 scale) const override;
};
