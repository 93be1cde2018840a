// tools/assetgen/HumanBody.h — a humanoid's skinned mesh from a list of body parts.
//
// Parts are round cones and ellipsoids in the rest pose, each owned by a bone. Their smooth union
// is sampled on a grid, polygonised (surface nets), smoothed, decimated with meshoptimizer to the
// triangle budget and split by surface (skin, clothes, wounds, bone) into one primitive each.
// Skin weights come from each vertex's distance to every bone's parts.
#pragma once
#include "tools/assetgen/Gltf.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace human {

enum class Surface : int { Skin, Shirt, Trousers, Shoes, Flesh, Bone, Count };
constexpr int kSurfaceCount = static_cast<int>(Surface::Count);

struct Part {
    int bone = 0;
    bool ellipsoid = false;
    glm::vec3 a{0.0f}, b{0.0f};  ///< round cone ends, or the ellipsoid's centre (a)
    float r1 = 0, r2 = 0;         ///< round cone radii at a and b
    glm::vec3 radii{0.0f};        ///< ellipsoid radii
    float blend = 0.03f;          ///< smooth-union width with what came before
    bool bone_surface = false;    ///< drawn as bone (ribs, a bone end), not skin

    float distance(const glm::vec3& p) const;
    void bounds(glm::vec3& lo, glm::vec3& hi) const;
};

Part cone(int bone, glm::vec3 a, glm::vec3 b, float r1, float r2, float blend = 0.03f);
Part blob(int bone, glm::vec3 centre, glm::vec3 radii, float blend = 0.03f);

/// A region carved out of the flesh (eye sockets, a wound cavity): an ellipsoid.
struct Carve {
    glm::vec3 centre{0.0f}, radii{0.0f};
    float blend = 0.01f;
};

struct BodyPlan {
    std::vector<Part> parts;
    std::vector<Carve> carves;
    /// What covers the rest-pose point p: Skin where bare, or a cloth surface. Clothes are
    /// thickened outward by clothThickness, so their edges stand off the skin a little.
    std::function<Surface(const glm::vec3& p)> coverAt;
    float clothThickness = 0.006f;
    /// Wounds: spheres (centre, radius) inside which the surface is raw flesh.
    std::vector<glm::vec4> wounds;
    /// Lumps and folds: amplitude of noise displacement on skin and on cloth, metres.
    float skinLumps = 0.002f, clothFolds = 0.004f;
    float cell = 0.007f;
    int targetTriangles = 4800;
    std::uint32_t seed = 1;
    /// Texture repeats: metres of surface per texture tile, per surface.
    std::array<float, kSurfaceCount> metresPerTile{0.3f, 0.35f, 0.35f, 0.25f, 0.15f, 0.12f};
};

/// One primitive per surface (empty when the body has none of it), skinned to the skeleton's
/// bones (joint index = Bone value), UVs by box projection.
using BodyMesh = std::array<gltf::Primitive, kSurfaceCount>;

BodyMesh buildBody(const BodyPlan& plan);

}  // namespace human
