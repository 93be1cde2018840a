// platform/physics/TerrainCollider.cpp
#include "platform/physics/TerrainCollider.h"

#include <algorithm>
#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/PhysicsInternal.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

void TerrainCollider::describe(TypeBuilder<TerrainCollider>& t) {
    t.name("TerrainCollider").base<Collider>().field("terrainData", &TerrainCollider::terrainData);
}
ZS_COMPONENT(TerrainCollider);

namespace {
// A grid of at least 2 × 2 samples in metres; a terrain without heights is flat.
struct HeightGrid {
    int width = 2, length = 2;
    std::vector<float> samples;
    float minHeight = 0, maxHeight = 0;
    explicit HeightGrid(const TerrainData& d) {
        if (!d.heights.empty()) {
            width = d.heightmapWidth;
            length = d.heightmapHeight;
        }
        samples.resize(std::size_t(width) * std::size_t(length));
        for (int z = 0; z < length; ++z)
            for (int x = 0; x < width; ++x) samples[std::size_t(z) * std::size_t(width) + std::size_t(x)] = d.sampleHeight(x, z);
        auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
        minHeight = *lo;
        maxHeight = *hi;
        // Bullet centres the field between its lowest and highest point; keep that span non-empty.
        if (maxHeight - minHeight < 1e-3f) maxHeight = minHeight + 1e-3f;
    }
};
// Bullet's height field reads the samples where they lie; they live with the shape.
struct OwnedHeightfield : HeightGrid, btHeightfieldTerrainShape {
    explicit OwnedHeightfield(const TerrainData& d)
        : HeightGrid(d),
          btHeightfieldTerrainShape(width, length, samples.data(), 1.0f, minHeight, maxHeight, 1, PHY_FLOAT, false) {}
};
}  // namespace

Collider::ShapeKey TerrainCollider::shapeKey() const {
    const TerrainData& d = terrainData;
    return {d.size.x, d.size.y, d.size.z, float(d.heightmapWidth), float(d.heightmapHeight), float(d.heights.size())};
}

btCollisionShape* TerrainCollider::createShape(Vec3) const {
    if (std::string error = terrainData.validate(); !error.empty()) {
        Log::error(fmt::format("{}: terrain not usable: {}", logName(), error));
        return nullptr;
    }
    auto* shape = new OwnedHeightfield(terrainData);
    shape->setLocalScaling(btVector3(terrainData.size.x / float(shape->width - 1), 1.0f,
                                     terrainData.size.z / float(shape->length - 1)));
    return shape;
}

void TerrainCollider::shapePose(Vec3& position, Quat& rotation) const {
    // Bullet puts the field's middle (half way across, half way between lowest and highest point)
    // at the shape's origin; the terrain's object sits at its corner.
    HeightGrid g(terrainData);
    position = transform().position() +
               Vec3{terrainData.size.x * 0.5f, (g.minHeight + g.maxHeight) * 0.5f, terrainData.size.z * 0.5f};
    rotation = Quat::identity();
}

void TerrainCollider::appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    if (!terrainData.validate().empty()) return;
    HeightGrid g(terrainData);
    const Vec3 origin = transform().position();
    const int base = int(vertices.size());
    const float dx = terrainData.size.x / float(g.width - 1), dz = terrainData.size.z / float(g.length - 1);
    for (int z = 0; z < g.length; ++z)
        for (int x = 0; x < g.width; ++x)
            vertices.push_back(origin + Vec3{float(x) * dx, g.samples[std::size_t(z) * std::size_t(g.width) + std::size_t(x)],
                                             float(z) * dz});
    // Split each cell as the collision grid does (diagonal from (x + 1, z) to (x, z + 1)); the
    // order makes cross(v1 − v0, v2 − v0) point up.
    auto at = [&](int x, int z) { return base + z * g.width + x; };
    for (int z = 0; z + 1 < g.length; ++z)
        for (int x = 0; x + 1 < g.width; ++x) {
            indices.insert(indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
            indices.insert(indices.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
        }
}
