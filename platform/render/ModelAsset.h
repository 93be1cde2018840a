// platform/render/ModelAsset.h — a model as the engine keeps it: one vertex array, one index array
// with levels of detail, materials and their decoded textures, the node tree as a skeleton, and the
// clips. Loaded once per path through Assets (glTF 2.0 and whatever else Assimp reads) and shared by
// every ModelRenderer that names it; the GPU copy is the renderer's.
//
// Every vertex is skinned: a mesh bound to a skin keeps its joints and weights, and a rigid mesh
// becomes one-weight vertices of the nearest animated node above it (or of the model's origin
// when nothing moves it), baked into the model's rest space. One path then draws props, weapons
// and figures alike.
//
// glTF is right-handed with +X the model's left; the engine is left-handed with +x to the right.
// The importer mirrors x once, on everything it reads (positions, normals, tangents and their
// handedness, node transforms, inverse bind matrices, animation keys) and turns the triangles'
// winding, so a "RightHand" authored at glTF −X ends up on the engine's +x.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/SkeletalPose.h"
#include "platform/core/Asset.h"
#include "platform/math/Vec.h"

/// The largest number of bones (skin joints and animated nodes) a model may have.
constexpr int kMaxModelBones = 64;

struct ModelVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float tangent[4];  ///< xyz and the bitangent's sign in w
    std::uint8_t joints[4];
    float weights[4];  ///< sum to 1
};

struct ModelTexture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  ///< rows from the top down
};

struct ModelMaterial {
    std::string name;
    Color baseColor = Color::white();
    int baseColorTexture = -1;  ///< index into textures, or -1
    int normalTexture = -1;
    float roughness = 1;
    float metallic = 0;
    bool doubleSided = false;
    /// Alpha below which a pixel is cut away (glTF's alphaMode MASK: torn cloth, grilles); 0 for
    /// an opaque material.
    float alphaCutoff = 0;
};

/// A run of triangles drawn with one material.
struct ModelSubmesh {
    int material = 0;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

/// One level of detail: the submeshes (each of them simplified for the coarser levels).
struct ModelLod {
    std::vector<ModelSubmesh> submeshes;
    std::uint32_t triangles = 0;
    /// The run of the vertex array the level's indices use (a coarser level has its own copies
    /// of the vertices it keeps, so that transforming it touches no others).
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
};

class ModelAsset : public Asset {
public:
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<ModelLod> lods;  ///< [0] full detail; later ones coarser
    /// A skinned model's depth-only level, coarser than every one of `lods`, for shadows a few
    /// texels across: one submesh (material 0), solid where a masked material has holes (too
    /// small to show at that size); no triangles when the model has none.
    ModelLod shadowCaster;
    std::vector<ModelMaterial> materials;
    std::vector<ModelTexture> textures;
    Skeleton skeleton;
    std::vector<SkeletalClip> clips;
    Vec3 boundsMin{0, 0, 0};  ///< of the rest pose, in model space
    Vec3 boundsMax{0, 0, 0};
    /// Bones counted against kMaxModelBones (skin joints and animated nodes).
    int boneCount = 0;

    /// Index of the clip of that name, or -1.
    int clipIndex(std::string_view name) const;

    /// Reads `file`; nullptr with `error` = "file: what is wrong" (one line) when refused.
    static std::shared_ptr<ModelAsset> loadAsset(Assets& assets, const std::string& path,
                                                 const std::filesystem::path& file, std::string& error);
    /// Reads a model from a file path outside any asset root (tests, tools); `name` names it in errors.
    static std::shared_ptr<ModelAsset> fromFile(const std::filesystem::path& file, const std::string& name,
                                                std::string& error);
    /// What an object whose model cannot be had draws: a magenta box of `size` metres standing on
    /// the model's origin.
    static std::shared_ptr<ModelAsset> placeholder(Vec3 size);

    /// Adds the coarser levels of detail (meshoptimizer's simplifier) to a model with only lods[0].
    void buildLevelsOfDetail();

private:
    /// Gives `level` its own run of vertices at the end of the array (see ModelLevels.cpp).
    void compactVertices(ModelLod& level);
    /// Adds a figure's farthest level, simplified as one surface (see ModelLevels.cpp).
    void buildFarLevel();
    /// Builds `shadowCaster` from the full level (see ModelLevels.cpp).
    void buildShadowCaster();
};
