// tools/assetgen/ModelKit.cpp — see ModelKit.h.
#include "tools/assetgen/ModelKit.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

// Collects a node tree, meshes grouped by look, and keyed animation, and writes them as one binary
// glTF. Nodes are added parent first and are addressed by index from then on; addMesh() hangs
// geometry on a node, while addSkinned() gathers one mesh moved by the joints. Nodes and vertices
// stay in the engine's frame until glb() mirrors x, but the key functions mirror their values as
// they store them. pose() therefore mirrors sampled keys back before building world matrices.
Look makeLook(const std::string& name, const glm::vec4& colour, float metallic, float roughness, const std::string& texture, int textureSize) {
    Look l;
    l.name = name;
    l.colour = colour;
    l.metallic = metallic;
    l.roughness = roughness;
    l.texture = texture;
    l.textureSize = textureSize;
    return l;
}

// Mirroring x keeps a turn about x but reverses turns about y and z: +90° about y, (w 0.707, y
// 0.707), becomes -90°. Applying it twice gives the input back, so pose() uses the same function
// to undo it.
glm::quat mirrorX(const glm::quat& q) { return glm::quat(q.w, q.x, -q.y, -q.z); }

// Goes through rotateEuler() so that nodes and mesh parts read the same angles in the same order.
glm::quat eulerQuat(const glm::vec3& d) { return glm::quat_cast(glm::mat3(rotateEuler(d))); }

// Keeps `up` exact and treats `forward` as a hint, using just the part at right angles to it. `up`
// must not be zero.
glm::quat frameYZ(const glm::vec3& up, const glm::vec3& forward) {
    const glm::vec3 y = glm::normalize(up);
    glm::vec3 z = forward - y * glm::dot(forward, y);
    // With `forward` along `up` nothing is left to use, so world z stands in, or world x if `up`
    // is itself close to z. Up (0, 1, 0) with forward (0, 2, 0) gives the identity.
    if (glm::length(z) < 1e-5f) z = std::abs(y.z) < 0.9f ? glm::vec3(0, 0, 1) - y * y.z : glm::vec3(1, 0, 0) - y * y.x;
    z = glm::normalize(z);
    // y × z gives x in this order; z × y would make the matrix a reflection, which no quaternion
    // can express.
    const glm::vec3 x = glm::cross(y, z);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

// A parent must already exist, or be negative for a root. Parents thus have lower indices than
// their children, which pose() depends on.
int Model::node(const std::string& name, int parent, const glm::vec3& translation, const glm::quat& rotation) {
    NodeData n;
    n.name = name;
    n.parent = parent;
    n.translation = translation;
    n.rotation = rotation;
    m_nodes.push_back(std::move(n));
    const int index = static_cast<int>(m_nodes.size()) - 1;
    // Looks the parent up by index after the push, since growing the vector may move the nodes.
    if (parent >= 0) m_nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    return index;
}

// Returns the first match if names repeat, and -1 if there is none; the other methods index with
// the number unchecked.
int Model::findNode(const std::string& name) const {
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Affects nodes already built below this one too, as world matrices are worked out on demand. The
// skin's bind pose is read in glb(), so later changes count until then.
void Model::setRest(int node, const glm::vec3& translation, const glm::quat& rotation) {
    m_nodes[static_cast<std::size_t>(node)].translation = translation;
    m_nodes[static_cast<std::size_t>(node)].rotation = rotation;
}

// The first look stored under a name wins. A later look with the same name but another colour is
// ignored, and its triangles join the first one's material. The order list fixes the material
// order in the output.
void Model::rememberLook(const Look& look) {
    if (m_looks.emplace(look.name, look).second) m_lookOrder.push_back(look.name);
}

void Model::addMesh(int node, const Look& look, const MeshPart& part) {
    rememberLook(look);
    m_nodes[static_cast<std::size_t>(node)].parts[look.name].append(part);
}

// Vertices are given in the model's space at the rest pose, not relative to a joint, because glb()
// writes inverse bind matrices from the joints' rest world matrices.
void Model::addSkinned(const Look& look, const MeshPart& part) {
    rememberLook(look);
    m_skinned[look.name].append(part);
}

// One channel exists per clip, node and path, created on first use. The order list remembers when
// a clip was first keyed, so animations are written in that order and not in the map's.
gltf::Channel& Model::channel(const std::string& clip, int node, gltf::Path path) {
    if (std::find(m_clipOrder.begin(), m_clipOrder.end(), clip) == m_clipOrder.end()) m_clipOrder.push_back(clip);
    gltf::Channel& c = m_channels[ChannelKey{clip, node, path}];
    c.node = node;
    c.path = path;
    return c;
}

// Add keys in rising time order: sample3() and sampleQ() find their place by binary search.
void Model::keyTranslation(const std::string& clip, int node, float time, const glm::vec3& t) {
    gltf::appendKey(channel(clip, node, gltf::Path::Translation), time, glm::vec3(-t.x, t.y, t.z));
}

void Model::keyRotation(const std::string& clip, int node, float time, const glm::quat& r) {
    gltf::Channel& c = channel(clip, node, gltf::Path::Rotation);
    glm::quat q = mirrorX(glm::normalize(r));
    // Keep consecutive keys in the same hemisphere so linear blending takes the short way round.
    if (!c.values.empty()) {
        const std::size_t n = c.values.size();
        // Values are stored as x, y, z, w while the constructor takes w first, hence the index
        // order. The previous key is already mirrored, so it is compared with the mirrored new
        // one; q and -q are the same rotation.
        const glm::quat prev(c.values[n - 1], c.values[n - 4], c.values[n - 3], c.values[n - 2]);
        if (glm::dot(prev, q) < 0.0f) q = -q;
    }
    gltf::appendKey(c, time, q);
}

void Model::keyScale(const std::string& clip, int node, float time, const glm::vec3& s, bool step) {
    gltf::Channel& c = channel(clip, node, gltf::Path::Scale);
    // The interpolation belongs to the whole channel, so one stepped key makes all its keys step,
    // and a later call without `step` does not undo it. Scale needs no mirroring, as it has no
    // direction along x.
    if (step) c.interpolation = gltf::Interpolation::Step;
    gltf::appendKey(c, time, s);
}

std::size_t Model::triangleCount() const {
    std::size_t n = 0;
    for (const NodeData& node : m_nodes)
        for (const auto& [look, part] : node.parts) n += part.triangleCount();
    for (const auto& [look, part] : m_skinned) n += part.triangleCount();
    return n;
}

// Climbs from the node to its root, putting each parent's matrix on the left. A negative node
// gives the identity.
glm::mat4 Model::restWorld(int node) const {
    glm::mat4 m(1.0f);
    for (int i = node; i >= 0; i = m_nodes[static_cast<std::size_t>(i)].parent) {
        const NodeData& n = m_nodes[static_cast<std::size_t>(i)];
        m = glm::translate(glm::mat4(1.0f), n.translation) * glm::mat4_cast(n.rotation) * m;
    }
    return m;
}

namespace {

gltf::Primitive mirrored(const MeshPart& part, int material, bool skinned) {
    gltf::Primitive p;
    p.material = material;
    p.positions.reserve(part.positions.size());
    for (const glm::vec3& v : part.positions) p.positions.emplace_back(-v.x, v.y, v.z);
    for (const glm::vec3& n : part.normals) p.normals.emplace_back(-n.x, n.y, n.z);
    p.uvs = part.uvs;
    if (skinned) {
        p.joints = part.joints;
        p.weights = part.weights;
        // Pads vertices without a binding to joint 0 at full weight, as append() does. A joint
        // number counts within the skin's joint list, not among the nodes.
        p.joints.resize(p.positions.size(), glm::u16vec4(0));
        p.weights.resize(p.positions.size(), glm::vec4(1, 0, 0, 0));
    }
    p.indices.reserve(part.indices.size());
    // Mirroring the positions alone would turn the faces inwards, so 0, 1, 2 is written as 0, 2,
    // 1.
    for (std::size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        p.indices.push_back(part.indices[t]);
        p.indices.push_back(part.indices[t + 2]);
        p.indices.push_back(part.indices[t + 1]);
    }
    return p;
}

}  // namespace

// Materials come first because meshes refer to them by index, and the skinned mesh's node comes
// last so that it does not shift the others.
std::vector<std::uint8_t> Model::glb(SurfaceLibrary& surfaces) const {
    gltf::Document doc;
    std::map<std::string, int> materialOf;
    std::map<std::pair<std::string, int>, std::pair<int, int>> imagesOf;  // (texture, size) → (colour, normal)
    for (const std::string& name : m_lookOrder) {
        const Look& look = m_looks.at(name);
        gltf::Material mat;
        mat.name = look.name;
        // Looks are picked as sRGB colours; glTF's colour factor is linear.
        const auto linear = [](float s) { return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f); };
        // Alpha is not a colour value and passes through unchanged. An sRGB channel of 0.5 becomes
        // about 0.214.
        mat.baseColorFactor = glm::vec4(linear(look.colour.r), linear(look.colour.g), linear(look.colour.b), look.colour.a);
        mat.metallicFactor = look.metallic;
        mat.roughnessFactor = look.roughness;
        mat.doubleSided = look.doubleSided;
        if (!look.texture.empty()) {
            // Looks with the same texture and size reuse one pair of images, so the pixels are
            // embedded once; another size counts as a separate texture.
            const auto key = std::make_pair(look.texture, look.textureSize);
            auto it = imagesOf.find(key);
            if (it == imagesOf.end()) {
                const SurfaceTexture& tex = surfaces.sized(look.texture, look.textureSize);
                // -1 means there is no such map, and it is cached as well, so a texture without a
                // normal map is not looked up again.
                int colour = -1, normal = -1;
                if (!tex.colour.pixels.empty()) {
                    doc.images.push_back({look.texture, tex.colour.png()});
                    colour = static_cast<int>(doc.images.size()) - 1;
                }
                if (!tex.normal.pixels.empty()) {
                    doc.images.push_back({look.texture + "_n", tex.normal.png()});
                    normal = static_cast<int>(doc.images.size()) - 1;
                }
                it = imagesOf.emplace(key, std::make_pair(colour, normal)).first;
            }
            mat.baseColorTexture = it->second.first;
            mat.normalTexture = it->second.second;
        }
        doc.materials.push_back(mat);
        materialOf[name] = static_cast<int>(doc.materials.size()) - 1;
    }

    // Nodes are written in their own order, which keeps child lists, joint lists and animation
    // channels valid without renumbering.
    for (const NodeData& n : m_nodes) {
        gltf::Node g;
        g.name = n.name;
        g.translation = glm::vec3(-n.translation.x, n.translation.y, n.translation.z);
        g.rotation = mirrorX(n.rotation);
        g.children = n.children;
        if (!n.parts.empty()) {
            gltf::Mesh mesh;
            mesh.name = n.name;
            // Walking the look order instead of the node's map keeps primitives in material order
            // and lets empty parts be skipped.
            for (const std::string& look : m_lookOrder)
                if (auto it = n.parts.find(look); it != n.parts.end() && !it->second.empty())
                    mesh.primitives.push_back(mirrored(it->second, materialOf[look], false));
            // glTF requires a mesh to have at least one primitive, so a node with nothing to draw
            // gets no mesh.
            if (!mesh.primitives.empty()) {
                doc.meshes.push_back(std::move(mesh));
                g.mesh = static_cast<int>(doc.meshes.size()) - 1;
            }
        }
        doc.nodes.push_back(std::move(g));
    }
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].parent < 0) doc.sceneRoots.push_back(static_cast<int>(i));

    if (!m_skinned.empty()) {
        gltf::Mesh mesh;
        mesh.name = "SkinnedMesh";
        for (const std::string& look : m_lookOrder)
            if (auto it = m_skinned.find(look); it != m_skinned.end() && !it->second.empty())
                mesh.primitives.push_back(mirrored(it->second, materialOf[look], true));
        doc.meshes.push_back(std::move(mesh));
        gltf::Skin skin;
        skin.name = "Arms";
        skin.joints = m_joints;
        // The bind pose is the rest pose; mirror its world matrices the same way as the vertices.
        const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
        // Flipping on both sides expresses the matrix in the mirrored frame. A joint at rest at
        // (0.2, 1, 0) becomes (-0.2, 1, 0), so without rotation its inverse moves vertices by
        // (0.2, -1, 0). The order must match skin.joints.
        for (const int j : m_joints) skin.inverseBindMatrices.push_back(glm::inverse(flip * restWorld(j) * flip));
        doc.skins.push_back(std::move(skin));
        // The skinned mesh gets its own root node: in glTF the joints place a skinned mesh, and
        // its node's own transform is ignored.
        gltf::Node holder;
        holder.name = "SkinnedMesh";
        holder.mesh = static_cast<int>(doc.meshes.size()) - 1;
        holder.skin = 0;
        doc.nodes.push_back(std::move(holder));
        doc.sceneRoots.push_back(static_cast<int>(doc.nodes.size()) - 1);
    }

    for (const std::string& clip : m_clipOrder) {
        gltf::Animation a;
        a.name = clip;
        // The channels were mirrored when keyed, so they are copied as they are; mirroring here
        // would undo it.
        for (const auto& [key, ch] : m_channels)
            if (key.clip == clip) a.channels.push_back(ch);
        doc.animations.push_back(std::move(a));
    }
    return gltf::writeGlb(doc);
}

namespace {

// Needs at least one key. Times outside the keys hold the first or last value, so the search runs
// strictly between them.
glm::vec3 sample3(const gltf::Channel& c, float time) {
    const std::size_t n = c.times.size();
    const auto at = [&](std::size_t i) { return glm::vec3(c.values[3 * i], c.values[3 * i + 1], c.values[3 * i + 2]); };
    if (time <= c.times.front()) return at(0);
    if (time >= c.times.back()) return at(n - 1);
    // upper_bound finds the first key later than `time`, so one before it starts the interval.
    // With keys at 0, 0.5 and 1, time 0.5 gives i = 1 and a fraction of 0. The next key is always
    // later, so the division below cannot be by zero, even with repeated times.
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(c.times.begin(), c.times.end(), time) - c.times.begin()) - 1;
    if (c.interpolation == gltf::Interpolation::Step) return at(i);
    const float f = (time - c.times[i]) / (c.times[i + 1] - c.times[i]);
    return at(i) + (at(i + 1) - at(i)) * f;
}

glm::quat sampleQ(const gltf::Channel& c, float time) {
    const std::size_t n = c.times.size();
    const auto at = [&](std::size_t i) { return glm::quat(c.values[4 * i + 3], c.values[4 * i], c.values[4 * i + 1], c.values[4 * i + 2]); };
    if (time <= c.times.front()) return at(0);
    if (time >= c.times.back()) return at(n - 1);
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(c.times.begin(), c.times.end(), time) - c.times.begin()) - 1;
    const float f = (time - c.times[i]) / (c.times[i + 1] - c.times[i]);
    // Slerp turns at an even rate between two keys; normalising afterwards removes rounding drift
    // before the value becomes a matrix.
    return glm::normalize(glm::slerp(at(i), at(i + 1), f));
}

}  // namespace

// Returns one world matrix per node in the engine's frame. Whatever the clip does not key stays at
// its rest value, with scale 1, so an unknown clip name gives the rest pose.
std::vector<glm::mat4> Model::pose(const std::string& clip, float time) const {
    std::vector<glm::mat4> world(m_nodes.size());
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const NodeData& n = m_nodes[i];
        glm::vec3 t = n.translation;
        glm::quat r = n.rotation;
        glm::vec3 s(1.0f);
        const int node = static_cast<int>(i);
        if (auto it = m_channels.find({clip, node, gltf::Path::Translation}); it != m_channels.end()) {
            const glm::vec3 v = sample3(it->second, time);
            // Undoes the mirroring done by keyTranslation(), as the rest values and the result are
            // unmirrored.
            t = glm::vec3(-v.x, v.y, v.z);
        }
        if (auto it = m_channels.find({clip, node, gltf::Path::Rotation}); it != m_channels.end()) r = mirrorX(sampleQ(it->second, time));
        if (auto it = m_channels.find({clip, node, gltf::Path::Scale}); it != m_channels.end()) s = sample3(it->second, time);
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), t) * glm::mat4_cast(r) * glm::scale(glm::mat4(1.0f), s);
        // Parents come before their children: nodes are only ever added under existing ones.
        world[i] = n.parent >= 0 ? world[static_cast<std::size_t>(n.parent)] * local : local;
    }
    return world;
}

// The pointers lead into this model's own maps, so the model must outlive the list. Node -1 marks
// skinned parts, whose vertices follow joints instead of a single node.
std::vector<Model::Drawable> Model::drawables() const {
    std::vector<Drawable> out;
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        for (const auto& [look, part] : m_nodes[i].parts) out.push_back({&part, &m_looks.at(look), static_cast<int>(i)});
    for (const auto& [look, part] : m_skinned) out.push_back({&part, &m_looks.at(look), -1});
    return out;
}
