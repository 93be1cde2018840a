// platform/physics/CapsuleCollider.h — a capsule-shaped collider (a cylinder with round ends).
#pragma once
#include "platform/physics/Collider.h"

class CapsuleCollider : public Collider {
public:
    /// Metres before scaling (scaled by the larger of the two axes across the capsule).
    float radius = 0.5f;
    /// Total length in metres including both round ends, before scaling (scaled by the axis scale);
    /// a height below twice the radius gives a sphere.
    float height = 2.0f;
    /// The local axis the capsule lies along: 0 = x, 1 = y, 2 = z.
    int direction = 1;

    static void describe(TypeBuilder<CapsuleCollider>& t);

    ColliderKind kind() const override { return ColliderKind::Capsule; }
    void appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    ShapeKey shapeKey() const override;
    btCollisionShape* createShape(Vec3 scale) const override;
};
