// platform/physics/TerrainCollider.h — a height-field collider. The terrain's origin is its object's
// position (its rotation and scale are not applied); it is always static.
#pragma once
#include "platform/physics/Collider.h"
#include "platform/physics/TerrainData.h"

class TerrainCollider : public Collider {
public:
    TerrainData terrainData;

    static void describe(TypeBuilder<TerrainCollider>& t);

    ColliderKind kind() const override { return ColliderKind::Terrain; }
    void appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    ShapeKey shapeKey() const override;
    btCollisionShape* createShape(Vec3 scale) const override;
    void shapePose(Vec3& position, Quat& rotation) const override;
};
