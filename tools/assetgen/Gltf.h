// tools/assetgen/Gltf.h — a glTF 2.0 binary (.glb) writer for the generated models.
//
// A model is described as plain arrays (a Document) and written as one self-contained .glb: a JSON
// chunk and one binary buffer holding every vertex array, index list, inverse bind matrix,
// animation key and embedded PNG image. The writer follows glTF's own conventions — right-handed,
// +Y up, the model's front along +Z, metres — and does not convert anything: the engine's loader
// owns the change to its left-handed space.
//
// Output is deterministic: the same Document gives the same bytes (JSON keys sorted, floats
// printed by nlohmann's shortest round-trip form, no clock, no addresses).
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gltf {

/// One drawable part of a mesh: triangles with one material. Arrays other than positions are
/// either empty or as long as positions.
struct Primitive {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;        ///< TEXCOORD_0, (0,0) the image's top-left corner
    std::vector<glm::vec4> tangents;   ///< xyz tangent, w = ±1 bitangent sign
    std::vector<glm::u16vec4> joints;  ///< indices into the skin's joint list
    std::vector<glm::vec4> weights;    ///< sum to 1, unused slots 0
    std::vector<std::uint32_t> indices;  ///< triangle list, counter-clockwise front faces
    int material = -1;
};

struct Mesh {
    std::string name;
    std::vector<Primitive> primitives;
};

/// An image embedded in the file as PNG bytes (see encodePng).
struct Image {
    std::string name;
    std::vector<std::uint8_t> png;
};

/// Metallic-roughness material. Texture fields are indices into Document::images (-1: none);
/// each used image gets its own texture with a repeating, mip-mapped, linear sampler.
struct Material {
    std::string name;
    glm::vec4 baseColorFactor{1.0f};
    int baseColorTexture = -1;
    int normalTexture = -1;
    float normalScale = 1.0f;
    int metallicRoughnessTexture = -1;  ///< G = roughness, B = metalness
    float metallicFactor = 0.0f;
    float roughnessFactor = 1.0f;
    bool doubleSided = false;
    bool alphaMask = false;  ///< alphaMode MASK with alphaCutoff (torn cloth edges, grilles)
    float alphaCutoff = 0.5f;
};

struct Node {
    std::string name;
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< glm order (w, x, y, z)
    glm::vec3 scale{1.0f};
    int mesh = -1;
    int skin = -1;
    std::vector<int> children;
};

struct Skin {
    std::string name;
    std::vector<int> joints;                     ///< node indices
    std::vector<glm::mat4> inverseBindMatrices;  ///< one per joint
    int skeleton = -1;                           ///< optional common root node
};

enum class Path { Translation, Rotation, Scale };
enum class Interpolation { Linear, Step };

/// Keys of one node property. values holds 3 floats a key for translation and scale, 4 (x, y, z,
/// w) for rotation.
struct Channel {
    int node = -1;
    Path path = Path::Rotation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;  ///< seconds, strictly increasing
    std::vector<float> values;
};

struct Animation {
    std::string name;
    std::vector<Channel> channels;
};

struct Document {
    std::vector<Mesh> meshes;
    std::vector<Material> materials;
    std::vector<Image> images;
    std::vector<Node> nodes;
    std::vector<Skin> skins;
    std::vector<Animation> animations;
    std::vector<int> sceneRoots;  ///< the default scene's root nodes
};

/// A one-line description of the first thing that would make the file invalid (an array length
/// that does not match, an index out of range, a node that is its own ancestor, keys out of
/// order), or an empty string.
std::string validate(const Document& doc);

/// The document as .glb bytes. Throws std::invalid_argument with validate()'s message when the
/// document is not valid.
std::vector<std::uint8_t> writeGlb(const Document& doc);

/// PNG bytes of an 8-bit image, rows top to bottom, `channels` (1–4) bytes a pixel.
std::vector<std::uint8_t> encodePng(int width, int height, int channels, const std::vector<std::uint8_t>& pixels);

/// Helpers for animation keys.
void appendKey(Channel& channel, float time, const glm::vec3& value);
void appendKey(Channel& channel, float time, const glm::quat& value);

}  // namespace gltf
