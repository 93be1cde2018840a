// platform/render/PrimitiveGeometry.cpp
#include "platform/render/PrimitiveGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/TerrainData.h"

namespace {

// Builds vertex and index lists on the CPU for the built-in shapes and for terrain. The flat
// shapes go through addQuad, the round ones sweep a profile round the y axis with lathe, and
// terrain samples a height grid. Every builder appends to a fresh MeshGeometry, and indices count
// from its start. Keep position, normal and index order in step when changing a shape, since back
// faces are culled.
constexpr float kPi = 3.14159265358979f;

// Corners go round the edge and are split along a–c. Each quad gets its own four vertices, so
// neighbouring faces share no normals and edges stay sharp.
void addQuad(MeshGeometry& g, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    const auto base = std::uint32_t(g.vertices.size());
    for (Vec3 p : {a, b, c, d}) g.vertices.push_back({p, n});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) g.indices.push_back(base + i);
}

MeshGeometry cube() {
    MeshGeometry g;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f}) {
            Vec3 n{}, u{}, v{};
            n[axis] = s;
            // Taking the next two axes cyclically makes cross(u, v) point along the positive axis:
            // for axis 0, u is y and v is z, giving +x. The negative face therefore needs the
            // reverse order below.
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            const Vec3 c = n * h;
            // Wound so that cross(b - a, c - a) points out of every face (back faces are culled).
            if (s > 0)
                addQuad(g, c - u - v, c + u - v, c + u + v, c - u + v, n);
            else
                addQuad(g, c - u - v, c - u + v, c + u + v, c + u - v, n);
        }
    return g;
}

/// A surface of revolution around y: `ring(i)` gives the (radius, y) of ring i of `rings` + 1, and
/// `normal(i)` the (radial, y) components of its normal.
template <class RingFn, class NormalFn>
MeshGeometry lathe(int rings, int segments, RingFn ring, NormalFn normal) {
    // Rings must run from the lowest y to the highest, or the winding turns inward. Ring i and
    // ring i + 1 are joined by two triangles per segment.
    MeshGeometry g;
    for (int i = 0; i <= rings; ++i) {
        const Vec2 rp = ring(i), np = normal(i);
        // The last vertex repeats the first one's angle, so a row holds segments + 1 vertices and
        // the final segment needs no wrap-around index.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * float(s) / float(segments);
            const float ca = std::cos(a), sa = std::sin(a);
            g.vertices.push_back({{rp.x * ca, rp.y, rp.x * sa}, Vec3{np.x * ca, np.y, np.x * sa}.normalized()});
        }
    }
    const auto row = std::uint32_t(segments + 1);
    for (int i = 0; i < rings; ++i)
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = std::uint32_t(i) * row + std::uint32_t(s), b = a + row;
            for (std::uint32_t k : {a, b, a + 1, a + 1, b, b + 1}) g.indices.push_back(k);
        }
    return g;
}

MeshGeometry sphere(bool coarse) {
    const int rings = coarse ? 5 : 10;
    return lathe(rings, coarse ? 8 : 14,
                 [&](int i) {
                     // The angle runs from 0 at the bottom pole (y = -0.5) through the equator to
                     // pi at the top (y = 0.5).
                     const float t = kPi * float(i) / float(rings);
                     return Vec2{0.5f * std::sin(t), -0.5f * std::cos(t)};
                 },
                 [&](int i) {
                     const float t = kPi * float(i) / float(rings);
                     return Vec2{std::sin(t), -std::cos(t)};
                 });
}

MeshGeometry capsule(bool coarse) {
    // Two hemispheres of radius 0.5 joined by a cylinder: 2 metres from end to end.
    const int half = coarse ? 2 : 5, rings = 2 * half + 1;
    // The equator angle occurs twice, once per hemisphere. With half = 5, rings 5 and 6 are both
    // at 90 degrees but at y = -0.5 and 0.5, so the band between them is the straight side.
    auto angle = [&](int i) { return i <= half ? kPi * 0.5f * float(i) / float(half)
                                               : kPi * 0.5f * (1 + float(i - half - 1) / float(half)); };
    return lathe(rings, coarse ? 8 : 14,
                 [&](int i) {
                     const float t = angle(i);
                     const float y = -0.5f * std::cos(t) + (i <= half ? -0.5f : 0.5f);
                     return Vec2{0.5f * std::sin(t), y};
                 },
                 [&](int i) {
                     const float t = angle(i);
                     return Vec2{std::sin(t), -std::cos(t)};
                 });
}

MeshGeometry cylinder(bool coarse) {
    const int segments = coarse ? 8 : 16;
    MeshGeometry g = lathe(1, segments, [](int i) { return Vec2{0.5f, i == 0 ? -1.0f : 1.0f}; },
                           [](int) { return Vec2{1, 0}; });
    // The caps repeat the rim with vertical normals; sharing the side's vertices would shade the
    // edge as if it were rounded.
    for (float y : {-1.0f, 1.0f}) {
        const auto centre = std::uint32_t(g.vertices.size());
        g.vertices.push_back({{0, y, 0}, {0, y, 0}});
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * float(s) / float(segments);
            g.vertices.push_back({{0.5f * std::cos(a), y, 0.5f * std::sin(a)}, {0, y, 0}});
        }
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = centre + 1 + std::uint32_t(s), b = a + 1;
            // Seen from above and below the same rim order turns opposite ways, so the top cap
            // swaps a and b to face outward.
            for (std::uint32_t k : {centre, y > 0 ? b : a, y > 0 ? a : b}) g.indices.push_back(k);
        }
    }
    return g;
}

MeshGeometry plane() {
    MeshGeometry g;
    addQuad(g, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
    return g;
}

MeshGeometry quad() {
    MeshGeometry g;
    addQuad(g, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
    return g;
}

}  // namespace

// Compares squared lengths and takes one root at the end; without vertices the result is 0. A unit
// cube gives about 0.87.
float MeshGeometry::boundingRadius() const {
    float r2 = 0;
    for (const MeshVertex& v : vertices) r2 = std::max(r2, v.position.sqrMagnitude());
    return std::sqrt(r2);
}

MeshGeometry primitiveGeometry(PrimitiveMesh mesh, bool coarse) {
    switch (mesh) {
        case PrimitiveMesh::Cube: return cube();
        case PrimitiveMesh::Sphere: return sphere(coarse);
        case PrimitiveMesh::Capsule: return capsule(coarse);
        case PrimitiveMesh::Cylinder: return cylinder(coarse);
        case PrimitiveMesh::Plane: return plane();
        case PrimitiveMesh::Quad: return quad();
    }
    // Reached only by a value outside the enum, which is drawn as a cube.
    return cube();
}

MeshGeometry terrainGeometry(const TerrainData& data, int maxCells) {
    MeshGeometry g;
    const int samplesX = std::max(2, data.heightmapWidth), samplesZ = std::max(2, data.heightmapHeight);
    // 65 samples give 64 cells, while 513 are cut to 128 by the default limit. The lower bounds
    // keep at least one cell, so the divisions below never divide by zero.
    const int cellsX = std::min(samplesX - 1, std::max(1, maxCells));
    const int cellsZ = std::min(samplesZ - 1, std::max(1, maxCells));
    const float dx = data.size.x / float(cellsX), dz = data.size.z / float(cellsZ);
    auto height = [&](int i, int k) { return data.heightAt(float(i) * dx, float(k) * dz); };
    for (int k = 0; k <= cellsZ; ++k)
        for (int i = 0; i <= cellsX; ++i) {
            // Central differences on the displayed grid give smooth shading across cells.
            const float hl = height(std::max(i - 1, 0), k), hr = height(std::min(i + 1, cellsX), k);
            const float hd = height(i, std::max(k - 1, 0)), hu = height(i, std::min(k + 1, cellsZ));
            // At a border one neighbour is the point itself, so the span is one cell there instead
            // of two.
            const float sx = float(std::min(i + 1, cellsX) - std::max(i - 1, 0)) * dx;
            const float sz = float(std::min(k + 1, cellsZ) - std::max(k - 1, 0)) * dz;
            // A slope of 1 in x alone gives (-1, 1, 0) before normalising: the normal leans away
            // from the rise.
            const Vec3 n = Vec3{-(hr - hl) / sx, 1, -(hu - hd) / sz}.normalized();
            g.vertices.push_back({{float(i) * dx, height(i, k), float(k) * dz}, n});
        }
    const auto row = std::uint32_t(cellsX + 1);
    for (int k = 0; k < cellsZ; ++k)
        for (int i = 0; i < cellsX; ++i) {
            const std::uint32_t a = std::uint32_t(k) * row + std::uint32_t(i), b = a + row;
            // b lies one row further in z and a + 1 one step in x, so this order faces +y.
            for (std::uint32_t v : {a, b, a + 1, a + 1, b, b + 1}) g.indices.push_back(v);
        }
    return g;
}
