// tools/assetgen/ImplicitSurface.h — signed distance fields sampled on a grid and polygonised.
//
// Organic shapes are built as a field of signed distances (negative inside): primitives are
// united with a smooth minimum (so limbs grow into the torso without creases) or carved away with
// a smooth maximum, each written only over its own bounding box. Surface nets turn the sampled
// field into a closed, two-manifold-in-practice triangle mesh with one vertex per surface cell.
#pragma once
#include "tools/assetgen/Gltf.h"

#include <cstddef>
#include <vector>

namespace sdf {

/// Distance to a capsule whose radius goes from r1 at a to r2 at b (a "round cone").
float roundCone(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, float r1, float r2);
/// Approximate distance to an axis-aligned ellipsoid of radii r centred on c.
float ellipsoid(const glm::vec3& p, const glm::vec3& c, const glm::vec3& r);
/// Polynomial smooth minimum and maximum over a blend width k.
float smin(float a, float b, float k);
float smax(float a, float b, float k);

class Grid {
public:
    /// Samples cover [lo, hi] every `cell` metres; every sample starts far outside.
    Grid(const glm::vec3& lo, const glm::vec3& hi, float cell);

    /// Unites the shape `distance` (bounded by the box [lo, hi]) with the field, blend width k.
    template <class F>
    void unite(const glm::vec3& lo, const glm::vec3& hi, float k, F distance) {
        apply(lo - glm::vec3(k), hi + glm::vec3(k), [&](float& d, const glm::vec3& p) { d = smin(d, distance(p), k); });
    }
    /// Carves the shape away from the field.
    template <class F>
    void subtract(const glm::vec3& lo, const glm::vec3& hi, float k, F distance) {
        apply(lo - glm::vec3(k), hi + glm::vec3(k), [&](float& d, const glm::vec3& p) { d = smax(d, -distance(p), k); });
    }
    /// Calls f(value, position) for every sample inside the box.
    template <class F>
    void apply(const glm::vec3& lo, const glm::vec3& hi, F f) {
        const glm::ivec3 a = glm::max(glm::ivec3(glm::floor((lo - m_origin) / m_cell)), glm::ivec3(0));
        const glm::ivec3 b = glm::min(glm::ivec3(glm::ceil((hi - m_origin) / m_cell)), m_dims - 1);
        for (int z = a.z; z <= b.z; ++z)
            for (int y = a.y; y <= b.y; ++y)
                for (int x = a.x; x <= b.x; ++x) f(m_values[index(x, y, z)], position(x, y, z));
    }

    glm::vec3 position(int x, int y, int z) const {
        return m_origin + glm::vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * m_cell;
    }
    std::size_t index(int x, int y, int z) const {
        return (static_cast<std::size_t>(z) * static_cast<std::size_t>(m_dims.y) + static_cast<std::size_t>(y)) *
                   static_cast<std::size_t>(m_dims.x) + static_cast<std::size_t>(x);
    }
    float value(int x, int y, int z) const { return m_values[index(x, y, z)]; }
    const glm::ivec3& dims() const { return m_dims; }
    float cell() const { return m_cell; }

    /// The zero surface as triangles (positions only), outward facing.
    gltf::Primitive surfaceNets() const;

private:
    glm::vec3 m_origin;
    float m_cell;
    glm::ivec3 m_dims;
    std::vector<float> m_values;
};

}  // namespace sdf
