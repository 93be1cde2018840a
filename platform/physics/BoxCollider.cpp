// platform/physics/BoxCollider.cpp
#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/PhysicsInternal.h"

// Turns a centre and size into a Bullet shape and into world-space triangles. The shape takes the
// scale as an argument, while the triangles get it from the object's transform.
void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.name("BoxCollider").base<Collider>().field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}
ZS_COMPONENT(BoxCollider);

Collider::ShapeKey BoxCollider::shapeKey() const { return {size.x, size.y, size.z, center.x, center.y, center.z}; }

btCollisionShape* BoxCollider::createShape(Vec3 scale) const {
    // The absolute value keeps half sizes positive under a mirroring (negative) scale.
    const btVector3 half(std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                         std::fabs(size.z * scale.z) * 0.5f);
    auto* shape = new btBoxShape(half);
    // Bullet keeps the margin inside the box; a thin box needs a thinner margin to keep its size.
    const btScalar smallest = std::min({half.x(), half.y(), half.z()});
    // Half the smallest half size, held between 0.001 and 0.04: a 0.02 m thick box gets 0.005, a 1
    // m cube 0.04.
    shape->setMargin(std::min(btScalar(0.04), std::max(smallest * btScalar(0.5), btScalar(0.001))));
    return shape;
}

void BoxCollider::appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    const Transform& t = transform();
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the x, y and z side: i = 5 is +x, -y, +z.
        const Vec3 local{center.x + size.x * ((i & 1) ? 0.5f : -0.5f), center.y + size.y * ((i & 2) ? 0.5f : -0.5f),
                         center.z + size.z * ((i & 4) ? 0.5f : -0.5f)};
        corners[i] = t.transformPoint(local);
    }
    collider_geometry::box(vertices, indices, corners);
}
