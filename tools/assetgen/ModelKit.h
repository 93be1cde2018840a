// tools/assetgen/ModelKit.h — a rigid or skinned model put together in the engine's own space
// (left-handed: +x right, +y up, +z forward) and written as glTF.
//
// The weapons and props are modelled where the engine will show them: a gun's ejection port on
// the right is at +x here. glTF is right-handed with +X the model's left, so glb() mirrors x once
// for everything — vertices, triangle order, node translations and rotations, animation keys and
// the inverse bind matrices, which are computed from the mirrored bind pose — and the engine's
// loader mirrors it back.
#pragma once
#include "tools/assetgen/Gltf.h"
#include "tools/assetgen/LevelTextures.h"
#include "tools/assetgen/MeshKit.h"

#include <map>
#include <tuple>
#include <string>
#include <vector>

/// How a surface looks. `colour` is sRGB, as picked by eye (written to glTF as the linear factor);
/// `texture` names a SurfaceLibrary texture (empty: the colour alone), which is multiplied by
/// `colour`; its normal map comes along when it has one.
struct Look {
    std::string name;
    glm::vec4 colour{1.0f};
    float metallic = 0.0f;
    float roughness = 0.8f;
    std::string texture;
    int textureSize = 256;
    bool doubleSided = false;
};

/// A Look from its parts (every field named, for tables of looks).
Look makeLook(const std::string& name, const glm::vec4& colour, float metallic, float roughness, const std::string& texture = "",
              int textureSize = 256);

class Model {
public:
    /// A node under `parent` (-1: a root), at rest at translation/rotation (engine space).
    int node(const std::string& name, int parent = -1, const glm::vec3& translation = glm::vec3(0.0f),
             const glm::quat& rotation = glm::quat(1, 0, 0, 0));
    int findNode(const std::string& name) const;
    /// Changes a node's rest transform.
    void setRest(int node, const glm::vec3& translation, const glm::quat& rotation);
    /// Adds triangles to a node's mesh in the given look (one primitive per look and node).
    void addMesh(int node, const Look& look, const MeshPart& part);
    /// Skinned triangles (their joints index `joints` below), drawn by one skinned mesh node.
    void addSkinned(const Look& look, const MeshPart& part);
    /// The skin's joints, in joint-index order; the rest pose is the bind pose.
    void setJoints(const std::vector<int>& jointNodes) { m_joints = jointNodes; }

    /// Keys for a clip (times in seconds); every key of one node and path must come in time order.
    void keyTranslation(const std::string& clip, int node, float time, const glm::vec3& t);
    void keyRotation(const std::string& clip, int node, float time, const glm::quat& r);
    void keyScale(const std::string& clip, int node, float time, const glm::vec3& s, bool step = false);

    std::size_t triangleCount() const;
    /// The model's world-space rest transform of a node (engine space).
    glm::mat4 restWorld(int node) const;
    const std::vector<std::string>& clipNames() const { return m_clipOrder; }

    /// Every node's world transform (engine space) at `time` of `clip` (the rest pose where the clip
    /// has no channel; an empty clip name gives the rest pose).
    std::vector<glm::mat4> pose(const std::string& clip, float time) const;
    struct Drawable {
        const MeshPart* part;
        const Look* look;
        int node;  ///< -1 for the skinned parts
    };
    /// Every batch of triangles with its look (for previews and checks).
    std::vector<Drawable> drawables() const;
    const std::vector<int>& joints() const { return m_joints; }
    std::size_t nodeCount() const { return m_nodes.size(); }
    const std::string& nodeName(int node) const { return m_nodes[static_cast<std::size_t>(node)].name; }

    /// The finished glb bytes.
    std::vector<std::uint8_t> glb(SurfaceLibrary& surfaces) const;

private:
    struct NodeData {
        std::string name;
        int parent = -1;
        glm::vec3 translation{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        std::map<std::string, MeshPart> parts;  ///< by look name
        std::vector<int> children;
    };
    struct ChannelKey {
        std::string clip;
        int node;
        gltf::Path path;
        bool operator<(const ChannelKey& o) const {
            return std::tie(clip, node, path) < std::tie(o.clip, o.node, o.path);
        }
    };
    std::vector<NodeData> m_nodes;
    std::map<std::string, Look> m_looks;
    std::vector<std::string> m_lookOrder;
    std::map<std::string, MeshPart> m_skinned;
    std::vector<int> m_joints;
    std::map<ChannelKey, gltf::Channel> m_channels;
    std::vector<std::string> m_clipOrder;

    void rememberLook(const Look& look);
    gltf::Channel& channel(const std::string& clip, int node, gltf::Path path);
};

/// Mirrors a rotation across the x = 0 plane (engine ↔ glTF).
glm::quat mirrorX(const glm::quat& q);
/// A rotation from Euler degrees in the engine's order (about z, then x, then y).
glm::quat eulerQuat(const glm::vec3& degrees);
/// The rotation whose local +y is `up` and whose local +z lies as close to `forward` as it can.
glm::quat frameYZ(const glm::vec3& up, const glm::vec3& forward);
