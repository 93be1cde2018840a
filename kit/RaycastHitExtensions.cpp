// kit/RaycastHitExtensions.cpp
#include "kit/RaycastHitExtensions.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TerrainRenderer.h"

namespace Fieldcraft {

// Works out which surface a ray struck, either as a terrain texture or as a mesh material. Both
// lookups start from the hit's collider and give an empty result when it is missing or a trigger.
// The terrain path turns the hit point into an alphamap cell and reads its layer weights; the mesh
// path turns the triangle index into the sub-mesh that holds it.
std::optional<std::string> RaycastHitExtensions::GetTerrainTexture(const RaycastHit& hit) {
    const Collider* collider = hit.collider.get();
    if (!collider || collider->isTrigger) return std::nullopt;
    const SceneObject& obj = collider->object();
    const TerrainData* data = nullptr;
    if (auto* tc = obj.getComponent<TerrainCollider>())
        data = &tc->terrainData;
    else if (auto* tr = obj.getComponent<TerrainRenderer>())
        data = &tr->data();
    if (!data) return std::nullopt;
    // A terrain without extent has no cells to look in.
    if (!(data->size.x > 0) || !(data->size.z > 0)) return std::nullopt;
    const Vec3 origin = obj.transform().position();
    // Maps the offset from the terrain's corner to cells: 50 units into a terrain 200 wide with
    // 512 cells gives 128. Rotation and scale of the object play no part.
    const float fx = (hit.point.x - origin.x) / data->size.x * float(data->alphamapWidth);
    const float fz = (hit.point.z - origin.z) / data->size.z * float(data->alphamapHeight);
    const int x = roundToInt(fx);
    const int z = roundToInt(fz);
    // The far edge rounds to the width (or height) itself, one past the last cell: no cell, no answer.
    if (x < 0 || z < 0 || x >= data->alphamapWidth || z >= data->alphamapHeight) return std::nullopt;
    const std::vector<float> weights = data->getAlphamaps(x, z, 1, 1);
    // The comparison is strict, so two layers at 0.5 each give no texture. Checking both sizes
    // keeps a weight without a matching layer from being read.
    for (std::size_t layer = 0; layer < weights.size() && layer < data->layers.size(); ++layer)
        if (weights[layer] > 0.5f) return data->layers[layer].texture;
    return std::nullopt;
}

const Material* RaycastHitExtensions::GetMaterial(const RaycastHit& hit) {
    const Collider* collider = hit.collider.get();
    if (!collider || collider->isTrigger) return nullptr;
    const SceneObject& obj = collider->object();
    const MeshRenderer* renderer = obj.getComponent<MeshRenderer>();
    if (!renderer) return nullptr;
    const MeshCollider* meshCollider = obj.getComponent<MeshCollider>();
    // Only a non-convex mesh collider goes on to the triangle lookup; other colliders get the
    // renderer's shared material.
    if (!meshCollider || meshCollider->convex) return renderer->sharedMaterial();
    const TriangleMesh& mesh = meshCollider->mesh;
    const std::vector<int> all = mesh.indices();
    // The wide type keeps 3 * t + 2 from overflowing in the range check.
    const long long t = hit.triangleIndex;
    // A mesh collider without triangles (or a hit that names none of them) has no part to answer for.
    if (t < 0 || 3 * t + 2 >= static_cast<long long>(all.size())) return nullptr;
    // Each triangle takes three consecutive indices, so triangle 4 is read from entries 12, 13 and
    // 14.
    const int a = all[3 * t], b = all[3 * t + 1], c = all[3 * t + 2];
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const std::vector<int>& sub = mesh.subMeshIndices(s);
        // The three indices must match in the same order, since this compares stored triangles and
        // not sets of corners. The bound skips an incomplete triangle at the end.
        for (std::size_t i = 0; i + 2 < sub.size(); i += 3)
            if (sub[i] == a && sub[i + 1] == b && sub[i + 2] == c) return renderer->material(s);
    }
    return nullptr;
}

}  // namespace Fieldcraft
