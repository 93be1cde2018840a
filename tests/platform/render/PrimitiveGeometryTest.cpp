// The shapes the renderer draws: sized like their colliders, closed shapes wound outwards (back-face
// culling hides nothing that faces the eye), coarse versions the same size, terrains on their heights.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/TerrainData.h"
#include "platform/render/PrimitiveGeometry.h"

namespace {

// Builds the drawn meshes and measures them from their vertices and triangles, without drawing
// anything. The first test takes fixed shapes, fine and coarse, and compares their bounds, winding
// and normals with a table of expected corners. The second builds terrain meshes from height grids
// and compares each vertex with the height the terrain data itself reports. Both go through the
// same bounds helper, which looks at vertices only and ignores the indices.
struct Extent {
    // The box starts inside out, so the first vertex replaces both corners. A mesh without
    // vertices keeps min above max and cannot match an expected extent.
    Vec3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
};

Extent extentOf(const MeshGeometry& g) {
    Extent e;
    for (const MeshVertex& v : g.vertices) {
        e.min = Vec3::min(e.min, v.position);
        e.max = Vec3::max(e.max, v.position);
    }
    return e;
}

}  // namespace

TEST(PrimitiveGeometry, ShapesSpanTheirCollidersAndFaceOutwards) {
    struct Case {
        PrimitiveMesh mesh;
        Vec3 min, max;
    };
    const Case cases[] = {
        {PrimitiveMesh::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveMesh::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveMesh::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveMesh::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveMesh::Plane, {-5, 0, -5}, {5, 0, 5}},
        {PrimitiveMesh::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases)
        for (bool coarse : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "mesh " << int(c.mesh) << (coarse ? " coarse" : ""));
            // Coarse is asked of every shape, so the flag has to give a valid mesh for shapes
            // without a coarse version too.
            const MeshGeometry g = primitiveGeometry(c.mesh, coarse);
            ASSERT_FALSE(g.indices.empty());
            // The winding loop reads three indices at a time, so a leftover index would make it
            // read past the end.
            ASSERT_EQ(g.indices.size() % 3, 0u);
            const Extent e = extentOf(g);
            // Round shapes have no vertex exactly on every axis; their facets fall a little short.
            const float tol = hasCoarseGeometry(c.mesh) ? 0.08f : 1e-4f;
            EXPECT_TRUE(approximately(e.min, c.min, tol)) << e.min.x << " " << e.min.y << " " << e.min.z;
            EXPECT_TRUE(approximately(e.max, c.max, tol)) << e.max.x << " " << e.max.y << " " << e.max.z;
            for (std::size_t i = 0; i < g.indices.size(); i += 3) {
                const MeshVertex &a = g.vertices[g.indices[i]], &b = g.vertices[g.indices[i + 1]],
                                 &d = g.vertices[g.indices[i + 2]];
                // The cross product points to the side from which a, b, d appear in the renderer's
                // front-face order, and swapping two indices would flip it.
                const Vec3 face = cross(b.position - a.position, d.position - a.position);
                if (face.sqrMagnitude() < 1e-12f) continue;  // the poles' slivers
                // Only the sign of the dot product counts, so the sum of the three normals need
                // not be scaled back to unit length.
                const Vec3 normal = a.normal + b.normal + d.normal;
                ASSERT_GT(dot(face, normal), 0) << "triangle " << i / 3 << " is wound inwards";
            }
            for (const MeshVertex& v : g.vertices) ASSERT_NEAR(v.normal.magnitude(), 1, 1e-4f);
        }
    // The coarse capsule must have less than a third of the fine one's indices, or it would save
    // too little to be worth drawing.
    EXPECT_LT(primitiveGeometry(PrimitiveMesh::Capsule, true).indices.size(),
              primitiveGeometry(PrimitiveMesh::Capsule).indices.size() / 3);
}

TEST(PrimitiveGeometry, TerrainFollowsItsHeightsAndSpansItsSize) {
    TerrainData t;
    t.size = {40, 10, 20};
    t.heightmapWidth = 3;
    t.heightmapHeight = 2;
    t.heights = {0, 0.5f, 1, 0.2f, 0.4f, 0.6f};
    const MeshGeometry g = terrainGeometry(t);
    ASSERT_EQ(g.vertices.size(), 6u);
    // Three by two samples make two cells by one, each of two triangles with three indices: 12 in
    // all.
    EXPECT_EQ(g.indices.size(), 2u * 2u * 3u);
    for (const MeshVertex& v : g.vertices) {
        EXPECT_NEAR(v.position.y, t.heightAt(v.position.x, v.position.z), 1e-4f);
        EXPECT_GT(v.normal.y, 0);
    }
    const Extent e = extentOf(g);
    // The highest sample is 1, scaled by the size's 10 to a top of 10, so heights are fractions of
    // size.y.
    EXPECT_TRUE(approximately(e.max, {40, 10, 20}, 1e-4f));
    // A larger grid than the cell budget is drawn coarser, still over the whole terrain.
    TerrainData big;
    big.size = {100, 1, 100};
    // 257 samples a side are 256 cells. With a budget of 64 cells each drawn cell spans four of
    // them, which leaves 65 vertices a side.
    big.heightmapWidth = big.heightmapHeight = 257;
    big.heights.assign(257 * 257, 0.5f);
    const MeshGeometry c = terrainGeometry(big, 64);
    EXPECT_EQ(c.vertices.size(), 65u * 65u);
    EXPECT_TRUE(approximately(extentOf(c).max, {100, 0.5f, 100}, 1e-4f));
}
