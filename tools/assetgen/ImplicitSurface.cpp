// tools/assetgen/ImplicitSurface.cpp — distance primitives and surface nets.
#include "tools/assetgen/ImplicitSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sdf {

// Works in the plane through p and the axis a to b, then picks which part of the shape is nearest:
// the sphere at b, the sphere at a or the slanted side between them.
float roundCone(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, float r1, float r2) {
    // Exact distance to the convex hull of two spheres (Quilez's round cone).
    const glm::vec3 ba = b - a;
    const float l2 = glm::dot(ba, ba);
    // Coincident ends have no axis to divide by, so the larger sphere stands for the whole shape.
    if (l2 < 1e-12f) return glm::length(p - a) - std::max(r1, r2);
    const float rr = r1 - r2;
    const float a2 = l2 - rr * rr;
    const float il2 = 1.0f / l2;
    const glm::vec3 pa = p - a;
    const float y = glm::dot(pa, ba);
    const float z = y - l2;
    // xv is the offset from the axis times l2. x2, y2 and z2 all carry the factor l2 squared, so
    // each return takes one root and scales it back with il2.
    const glm::vec3 xv = pa * l2 - ba * y;
    const float x2 = glm::dot(xv, xv);
    const float y2 = y * y * l2;
    const float z2 = z * z * l2;
    const float k = (rr >= 0 ? 1.0f : -1.0f) * rr * rr * x2;
    // With equal radii k is 0, and the two tests reduce to z > 0 (beyond b) and y < 0 (before a),
    // as for a plain capsule.
    if ((z >= 0 ? 1.0f : -1.0f) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - r2;
    if ((y >= 0 ? 1.0f : -1.0f) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - r1;
    return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
}

float ellipsoid(const glm::vec3& p, const glm::vec3& c, const glm::vec3& r) {
    const glm::vec3 q = p - c;
    const float k0 = glm::length(q / r);
    const float k1 = glm::length(q / (r * r));
    // Exact for a sphere: radius 2 and q = (3, 0, 0) give k0 = 1.5, k1 = 0.75 and a distance of 1.
    // At the centre k1 is 0, so the smallest radius is used instead.
    return k1 > 1e-9f ? k0 * (k0 - 1.0f) / k1 : -std::min({r.x, r.y, r.z});
}

float smin(float a, float b, float k) {
    if (k <= 0.0f) return std::min(a, b);
    // h falls from 1 where a equals b to 0 once they differ by k, beyond which the result is the
    // plain minimum. With a = b = 0 and k = 0.2 the result is -0.05.
    const float h = std::max(k - std::abs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

float smax(float a, float b, float k) { return -smin(-a, -b, k); }

// The extra sample closes the last cell: a span of 1 with cell 0.4 gives 4 samples, the last at
// 1.2, past hi.
Grid::Grid(const glm::vec3& lo, const glm::vec3& hi, float cell)
    : m_origin(lo), m_cell(cell), m_dims(glm::ivec3(glm::ceil((hi - lo) / cell)) + 1),
      m_values(static_cast<std::size_t>(m_dims.x) * static_cast<std::size_t>(m_dims.y) * static_cast<std::size_t>(m_dims.z), 1.0f) {}

gltf::Primitive Grid::surfaceNets() const {
    gltf::Primitive mesh;
    const int nx = m_dims.x, ny = m_dims.y, nz = m_dims.z;
    const std::size_t cells = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
    // A cell shares the index of its lowest corner sample; -1 marks a cell without a vertex.
    std::vector<std::int32_t> vertexOf(cells, -1);
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    static const int edge[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // One vertex per cell the surface crosses, at the mean of its edges' zero crossings.
    for (int z = 0; z + 1 < nz; ++z)
        for (int y = 0; y + 1 < ny; ++y)
            for (int x = 0; x + 1 < nx; ++x) {
                float v[8];
                int inside = 0;
                for (int c = 0; c < 8; ++c) {
                    v[c] = value(x + corner[c][0], y + corner[c][1], z + corner[c][2]);
                    inside += v[c] < 0.0f;
                }
                // Mixed signs guarantee at least one crossed edge, so n is never 0 in the division
                // below.
                if (inside == 0 || inside == 8) continue;
                glm::vec3 sum(0.0f);
                int n = 0;
                for (const auto& e : edge) {
                    const float a = v[e[0]], b = v[e[1]];
                    if ((a < 0.0f) == (b < 0.0f)) continue;
                    // The signs differ, so a - b is not 0: a = -0.25 and b = 0.75 give t = 0.25.
                    const float t = a / (a - b);
                    const glm::vec3 pa(corner[e[0]][0], corner[e[0]][1], corner[e[0]][2]);
                    const glm::vec3 pb(corner[e[1]][0], corner[e[1]][1], corner[e[1]][2]);
                    sum += pa + (pb - pa) * t;
                    ++n;
                }
                vertexOf[index(x, y, z)] = static_cast<std::int32_t>(mesh.positions.size());
                mesh.positions.push_back(position(x, y, z) + sum / static_cast<float>(n) * m_cell);
            }
    // One quad per sample edge the surface crosses, joining the four cells around that edge.
    const auto quad = [&](std::size_t c0, std::size_t c1, std::size_t c2, std::size_t c3, bool flipIt) {
        const std::int32_t q[4] = {vertexOf[c0], vertexOf[c1], vertexOf[c2], vertexOf[c3]};
        for (std::int32_t i : q)
            if (i < 0) return;
        const auto u = [&](int i) { return static_cast<std::uint32_t>(q[i]); };
        if (!flipIt) mesh.indices.insert(mesh.indices.end(), {u(0), u(1), u(2), u(0), u(2), u(3)});
        else mesh.indices.insert(mesh.indices.end(), {u(0), u(2), u(1), u(0), u(3), u(2)});
    };
    // Starts at 1 because the quads read cells at index - 1. Crossings on the grid's outer samples
    // get no quad, so a shape must keep clear of the border for its mesh to close.
    for (int z = 1; z + 1 < nz; ++z)
        for (int y = 1; y + 1 < ny; ++y)
            for (int x = 1; x + 1 < nx; ++x) {
                // Each edge is handled from its lower end; when that end is outside, the winding
                // is reversed so the face still points out of the solid.
                const bool in = value(x, y, z) < 0.0f;
                if (in != (value(x + 1, y, z) < 0.0f))  // edge along x: cells around it vary in y, z
                    quad(index(x, y - 1, z - 1), index(x, y, z - 1), index(x, y, z), index(x, y - 1, z), !in);
                if (in != (value(x, y + 1, z) < 0.0f))
                    quad(index(x - 1, y, z - 1), index(x - 1, y, z), index(x, y, z), index(x, y, z - 1), !in);
                if (in != (value(x, y, z + 1) < 0.0f))
                    quad(index(x - 1, y - 1, z), index(x, y - 1, z), index(x, y, z), index(x - 1, y, z), !in);
            }
    return mesh;
}

}  // namespace sdf
