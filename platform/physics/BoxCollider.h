// platform/physics/BoxCollider.h — a box-shaped collider.
#pragma once
#include "platform/physics/Collider.h"

class BoxCollider : public Collider {
public:
    /// Edge lengths in metres along the object's local axes, before the object's scale.
    Vec3 size = Vec3::one();

    static void describe(TypeBuilder<BoxCollider>& t);

    ColliderKind kind() const override { return ColliderKind::Box; }
    void appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    ShapeKey shapeKey() const override;
    btCollisionShape* createShape(Vec3 scale) const override;
};
