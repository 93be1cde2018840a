// platform/physics/MeshCollider.cpp
#include "platform/physics/MeshCollider.h"

#include <cmath>
#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/PhysicsInternal.h"

// Turns the collider's triangle data into a Bullet shape, either a convex hull or a static
// triangle mesh, and into world-space triangles for callers. Both conversions validate the mesh
// first and produce nothing when it reports an error. The Bullet triangle shape reads scaled
// copies held beside it, so a later edit of the mesh reaches Bullet through a newly created shape.
void MeshCollider::describe(TypeBuilder<MeshCollider>& t) {
    t.name("MeshCollider").base<Collider>().field("mesh", &MeshCollider::mesh).field("convex", &MeshCollider::convex);
}
ZS_COMPONENT(MeshCollider);

namespace {
// Bullet's triangle mesh reads vertices and indices where they lie; they live with the shape. The
// storage base comes first so it is built before the shape that points into it.
struct MeshStorage {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    btTriangleIndexVertexArray array;
    MeshStorage(const TriangleMesh& mesh, Vec3 scale) {
        vertices.reserve(mesh.vertices.size() * 3);
        for (const Vec3& v : mesh.vertices) {
            vertices.push_back(v.x * scale.x);
            vertices.push_back(v.y * scale.y);
            vertices.push_back(v.z * scale.z);
        }
        indices = mesh.indices();
        btIndexedMesh part;
        part.m_numTriangles = int(indices.size() / 3);
        // Bullet keeps these raw pointers, so neither vector may grow or be reassigned once they
        // are taken.
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = int(mesh.vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
        part.m_vertexStride = 3 * sizeof(btScalar);
        part.m_indexType = PHY_INTEGER;
        // Must agree with btScalar: PHY_FLOAT fits a Bullet built with single-precision scalars.
        part.m_vertexType = PHY_FLOAT;
        array.addIndexedMesh(part, PHY_INTEGER);
    }
};
struct OwnedMeshShape : MeshStorage, btBvhTriangleMeshShape {
    OwnedMeshShape(const TriangleMesh& mesh, Vec3 scale)
        : MeshStorage(mesh, scale), btBvhTriangleMeshShape(&array, true) {}
};
}  // namespace

// A convex mesh with 8 vertices and 12 triangles in one submesh gives {1, 8, 12, 1}.
Collider::ShapeKey MeshCollider::shapeKey() const {
    return {convex ? 1.0f : 0.0f, float(mesh.vertices.size()), float(mesh.triangleCount()), float(mesh.subMeshCount())};
}

btCollisionShape* MeshCollider::createShape(Vec3 scale) const {
    if (std::string error = mesh.validate(); !error.empty()) {
        Log::error(fmt::format("{}: mesh not usable: {}", logName(), error));
        return nullptr;
    }
    if (convex) {
        if (mesh.vertices.empty()) return nullptr;
        auto* hull = new btConvexHullShape();
        // The false argument puts off the bounding box update, which then runs once after the last
        // point.
        for (const Vec3& v : mesh.vertices) hull->addPoint(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z), false);
        hull->recalcLocalAabb();
        return hull;
    }
    if (mesh.triangleCount() == 0) return nullptr;
    return new OwnedMeshShape(mesh, scale);
}

void MeshCollider::appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    if (!mesh.validate().empty()) return;
    const Transform& t = transform();
    // Indices are shifted past what the caller already holds: with 8 vertices present, mesh index
    // 2 becomes 10.
    const int base = int(vertices.size());
    for (const Vec3& v : mesh.vertices) vertices.push_back(t.transformPoint(v));
    for (const auto& sub : mesh.subMeshes)
        for (int i : sub) indices.push_back(base + i);
}
