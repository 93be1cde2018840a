// platform/physics/SphereCollider.cpp
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/PhysicsInternal.h"

// Describes a sphere to the physics world as a Bullet shape, and as triangles in world space.
// Radius is taken as positive and grows with the largest scale axis, so the shape stays a sphere
// under uneven scaling.
void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.name("SphereCollider")
        .base<Collider>()
        .field("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius);
}
ZS_COMPONENT(SphereCollider);

namespace {
// Signs are dropped, so mirrored scales work: (1, -3, 2) gives 3, and a radius of 0.5 becomes 1.5.
float largestAxis(Vec3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }
}  // namespace

float SphereCollider::worldRadius() const { return std::fabs(radius) * largestAxis(transform().lossyScale()); }

Collider::ShapeKey SphereCollider::shapeKey() const { return {radius, center.x, center.y, center.z}; }

btCollisionShape* SphereCollider::createShape(Vec3 scale) const {
    // The floor of 1e-4 keeps a zero radius or scale from making an empty shape.
    return new btSphereShape(std::max(std::fabs(radius) * largestAxis(scale), 1e-4f));
}

void SphereCollider::appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    collider_geometry::capsule(vertices, indices, shapePosition(), transform().rotation(), 1, worldRadius(), 0);
}
