// platform/physics/CapsuleCollider.cpp
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/PhysicsInternal.h"

// Turns the capsule's serialized size into a Bullet shape and into world triangles. Both paths go
// through capsuleSize, so the collision shape and the tessellated surface agree on axis, radius
// and segment length for the same scale. The pose is not part of that result: createShape leaves
// it out, while appendWorldTriangles reads it from the transform.
void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.name("CapsuleCollider")
        .base<Collider>()
        .field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}
ZS_COMPONENT(CapsuleCollider);

namespace {
struct CapsuleSize {
    int axis;
    float radius;
    float halfSegment;
};
CapsuleSize capsuleSize(int direction, float radius, float height, Vec3 scale) {
    const int axis = std::clamp(direction, 0, 2);
    const float s[3] = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    // The floor keeps the radius above zero when the radius or both cross scales are zero.
    const float r = std::max(std::fabs(radius) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]), 1e-4f);
    const float h = std::fabs(height) * s[axis];
    // Removes one round end from half the height. Defaults at unit scale give 1 - 0.5 = 0.5; scale
    // (3, 1, 2) gives radius 1.5 and 1 - 1.5, clamped to 0, a sphere.
    return {axis, r, std::max(0.0f, h * 0.5f - r)};
}
}  // namespace

Collider::ShapeKey CapsuleCollider::shapeKey() const {
    return {radius, height, float(direction), center.x, center.y, center.z};
}

// Bullet takes the distance between the end centres, not the total height, hence halfSegment * 2.
btCollisionShape* CapsuleCollider::createShape(Vec3 scale) const {
    const CapsuleSize c = capsuleSize(direction, radius, height, scale);
    switch (c.axis) {
        case 0: return new btCapsuleShapeX(c.radius, c.halfSegment * 2);
        case 2: return new btCapsuleShapeZ(c.radius, c.halfSegment * 2);
        default: return new btCapsuleShape(c.radius, c.halfSegment * 2);
    }
}

void CapsuleCollider::appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    const CapsuleSize c = capsuleSize(direction, radius, height, transform().lossyScale());
    collider_geometry::capsule(vertices, indices, shapePosition(), transform().rotation(), c.axis, c.radius,
                               c.halfSegment);
}
