// tools/assetgen/Gltf.cpp — Document to .glb bytes.
//
// Layout: every accessor gets its own bufferView, each starting on a 4-byte boundary (glTF requires
// component alignment; 4 covers every type used here), all in the one binary chunk. Vertex
// attributes and indices carry their bufferView targets so loaders can upload them directly;
// inverse bind matrices, animation keys and images carry none.
#include "tools/assetgen/Gltf.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace gltf {

namespace {

using json = nlohmann::json;

// Turns a Document into .glb bytes in two stages: validate reports the first broken rule as text,
// and writeGlb throws on such a message before it reads an array. writeGlb then walks the document
// section by section, handing array data to one BinaryBuilder and putting the accessor or view
// index it returns into the JSON. The builder's own tables join the JSON last, because the buffer
// length is known only once every section has added its bytes. encodePng and appendKey help
// callers fill a Document.
constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

// Gathers the binary chunk together with the bufferView and accessor tables that describe it.
// Entries are only appended, so a returned index stays valid while later sections add more. The
// typed add methods store their data through addView first, then register an accessor that points
// at the new view.
class BinaryBuilder {
public:
    /// Appends raw bytes as a new bufferView; returns its index.
    int addView(const void* data, std::size_t size, int target) {
        while (m_bytes.size() % 4 != 0) m_bytes.push_back(0);
        // The offset is read after the padding and before the data goes in. After a 6-byte index
        // list at offset 0, the next view starts at 8, while the first keeps byteLength 6.
        json view = {{"buffer", 0}, {"byteOffset", m_bytes.size()}, {"byteLength", size}};
        // A target of 0 means the view has none, and the key is left out.
        if (target != 0) view["target"] = target;
        const auto* p = static_cast<const std::uint8_t*>(data);
        // The data is copied here, so callers can pass short-lived arrays such as narrow and flat.
        m_bytes.insert(m_bytes.end(), p, p + size);
        m_views.push_back(std::move(view));
        return static_cast<int>(m_views.size()) - 1;
    }

    /// A float accessor of `components` per element (1, 2, 3, 4 or 16), with min/max when asked.
    int addFloats(const float* data, std::size_t count, int components, int target, bool bounds) {
        // count is in elements, not floats: 10 positions of 3 components take 120 bytes. The data
        // must be tightly packed, as callers pass the address of the first glm vector's x.
        const int view = addView(data, count * static_cast<std::size_t>(components) * sizeof(float), target);
        json acc = {{"bufferView", view}, {"componentType", kFloat}, {"count", count}, {"type", typeName(components)}};
        // glTF requires bounds on POSITION and on animation key times, the two uses that ask for
        // them. The count test keeps the starting extremes below from being written as bounds.
        if (bounds && count > 0) {
            json lo = json::array(), hi = json::array();
            for (int c = 0; c < components; ++c) {
                // Starting at the opposite extremes lets the first value replace both. lowest() is
                // needed because min() for a float is the smallest positive normal value, which
                // would be wrong for all-negative data.
                float mn = std::numeric_limits<float>::max(), mx = std::numeric_limits<float>::lowest();
                for (std::size_t i = 0; i < count; ++i) {
                    // Elements are interleaved, so component 1 of element 2 in a 3-component array
                    // is data[7].
                    const float v = data[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)];
                    mn = std::min(mn, v);
                    mx = std::max(mx, v);
                }
                lo.push_back(mn);
                hi.push_back(mx);
            }
            acc["min"] = lo;
            acc["max"] = hi;
        }
        return addAccessor(std::move(acc));
    }

    // Chooses the index width from the vertex count, not from the indices in use. With 65535
    // vertices the largest index is 65534, so 16 bits suffice and 65535, which glTF reserves for
    // primitive restart, cannot occur. One vertex more switches to 32 bits.
    int addIndices(const std::vector<std::uint32_t>& indices, std::size_t vertexCount) {
        json acc = {{"count", indices.size()}, {"type", "SCALAR"}};
        if (vertexCount <= 65535) {
            // Narrowing loses nothing because validate has already held each index below the
            // vertex count.
            std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
            acc["bufferView"] = addView(narrow.data(), narrow.size() * 2, kElementArrayBuffer);
            acc["componentType"] = kUnsignedShort;
        } else {
            acc["bufferView"] = addView(indices.data(), indices.size() * 4, kElementArrayBuffer);
            acc["componentType"] = kUnsignedInt;
        }
        return addAccessor(std::move(acc));
    }

    // Flattens the joint slots to four 16-bit values a vertex. That makes 8 bytes per element,
    // which keeps the 4-byte alignment glTF asks of vertex attributes.
    int addJoints(const std::vector<glm::u16vec4>& joints) {
        std::vector<std::uint16_t> flat;
        flat.reserve(joints.size() * 4);
        for (const glm::u16vec4& j : joints)
            for (int c = 0; c < 4; ++c) flat.push_back(j[c]);
        const int view = addView(flat.data(), flat.size() * 2, kArrayBuffer);
        return addAccessor(
            {{"bufferView", view}, {"componentType", kUnsignedShort}, {"count", joints.size()}, {"type", "VEC4"}});
    }

    // Returns the position of the entry just added, which is the number the JSON uses to refer to
    // it.
    int addAccessor(json acc) {
        m_accessors.push_back(std::move(acc));
        return static_cast<int>(m_accessors.size()) - 1;
    }

    // Everything outside 1 to 4 becomes MAT4, which suits the 16 used for bind matrices. A new
    // element shape needs its own case here.
    static const char* typeName(int components) {
        switch (components) {
        case 1: return "SCALAR";
        case 2: return "VEC2";
        case 3: return "VEC3";
        case 4: return "VEC4";
        default: return "MAT4";
        }
    }

    // Gives out the live array: writeGlb pads the end of the binary chunk through this reference.
    std::vector<std::uint8_t>& bytes() { return m_bytes; }
    json& views() { return m_views; }
    json& accessors() { return m_accessors; }

private:
    std::vector<std::uint8_t> m_bytes;
    json m_views = json::array();
    json m_accessors = json::array();
};

// Returns an empty string when the primitive is sound, otherwise a message naming the mesh and
// primitive. Joints are compared with weights first and then with the vertex count, so passing
// both also proves the weights' length. Joint numbers are left to validate, since their range
// depends on the skin of the node that draws the mesh.
std::string validatePrimitive(const Document& doc, const Mesh& mesh, std::size_t index, const Primitive& p) {
    const std::string where = fmt::format("mesh '{}' primitive {}", mesh.name, index);
    const std::size_t n = p.positions.size();
    if (n == 0) return where + ": no vertices";
    if (!p.normals.empty() && p.normals.size() != n) return where + ": normals and positions differ in count";
    if (!p.uvs.empty() && p.uvs.size() != n) return where + ": UVs and positions differ in count";
    if (!p.tangents.empty() && p.tangents.size() != n) return where + ": tangents and positions differ in count";
    if (p.joints.size() != p.weights.size()) return where + ": joints and weights differ in count";
    if (!p.joints.empty() && p.joints.size() != n) return where + ": joints and positions differ in count";
    // Emptiness needs its own test because 0 is a multiple of 3.
    if (p.indices.empty() || p.indices.size() % 3 != 0) return where + ": index count is not a multiple of 3";
    for (std::uint32_t i : p.indices)
        if (i >= n) return fmt::format("{}: index {} past {} vertices", where, i, n);
    // Casting the size to int keeps the comparison signed. Otherwise -1, which means no material,
    // would turn into a huge unsigned number and be refused.
    if (p.material >= static_cast<int>(doc.materials.size())) return where + ": material out of range";
    return {};
}

// Walks with an explicit stack, so a deep hierarchy does not use up the call stack. For 0→1→2→0
// starting at 0, the stack holds 1, then 2, then 0, which matches start. start must be a valid
// node index.
bool isAncestorLoop(const Document& doc, int start) {
    // Depth-first walk below start; meeting start again means a cycle.
    std::vector<int> stack(doc.nodes[static_cast<std::size_t>(start)].children);
    // Without this, a ring below start that does not contain start would keep the walk going for
    // ever.
    std::vector<bool> seen(doc.nodes.size(), false);
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        if (n == start) return true;
        if (n < 0 || n >= static_cast<int>(doc.nodes.size()) || seen[static_cast<std::size_t>(n)]) continue;
        seen[static_cast<std::size_t>(n)] = true;
        for (int c : doc.nodes[static_cast<std::size_t>(n)].children) stack.push_back(c);
    }
    return false;
}

// Reads n consecutive floats, so v must point at the first component of a packed glm vector.
json floats(const float* v, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i) a.push_back(v[i]);
    return a;
}

}  // namespace

// Stops at the first fault, and the order of the checks matters. Ranges are tested before later
// loops use the same numbers as indices: mesh and skin numbers before the joint check, child
// numbers before the ancestor walk.
std::string validate(const Document& doc) {
    const int nodeCount = static_cast<int>(doc.nodes.size());
    const int imageCount = static_cast<int>(doc.images.size());
    for (const Mesh& mesh : doc.meshes) {
        if (mesh.primitives.empty()) return fmt::format("mesh '{}' has no primitives", mesh.name);
        for (std::size_t i = 0; i < mesh.primitives.size(); ++i)
            if (std::string e = validatePrimitive(doc, mesh, i, mesh.primitives[i]); !e.empty()) return e;
    }
    // Negative means no texture, so just the upper end is tested. The image count serves as the
    // limit because writeGlb makes one texture per image.
    for (const Material& m : doc.materials)
        for (int t : {m.baseColorTexture, m.normalTexture, m.metallicRoughnessTexture})
            if (t >= imageCount) return fmt::format("material '{}' names image {} of {}", m.name, t, imageCount);
    // The size test comes first so that the signature bytes can be read. Only the letters PNG in
    // the signature are compared; the picture is not decoded.
    for (const Image& img : doc.images)
        if (img.png.size() < 8 || img.png[1] != 'P' || img.png[2] != 'N' || img.png[3] != 'G')
            return fmt::format("image '{}' is not a PNG", img.name);
    // Holds each node's parent, or -1 for none, as glTF allows a node one parent at most.
    std::vector<int> parents(doc.nodes.size(), -1);
    for (int n = 0; n < nodeCount; ++n) {
        const Node& node = doc.nodes[static_cast<std::size_t>(n)];
        if (node.mesh >= static_cast<int>(doc.meshes.size())) return fmt::format("node '{}' names a missing mesh", node.name);
        if (node.skin >= static_cast<int>(doc.skins.size())) return fmt::format("node '{}' names a missing skin", node.name);
        if (node.skin >= 0 && node.mesh < 0) return fmt::format("node '{}' has a skin but no mesh", node.name);
        for (int c : node.children) {
            if (c < 0 || c >= nodeCount) return fmt::format("node '{}' has child {} of {}", node.name, c, nodeCount);
            // This also catches a child listed twice by the same node: the first entry records the
            // parent and the second finds it set.
            if (parents[static_cast<std::size_t>(c)] >= 0)
                return fmt::format("node '{}' has two parents", doc.nodes[static_cast<std::size_t>(c)].name);
            parents[static_cast<std::size_t>(c)] = n;
        }
    }
    // The one-parent rule does not exclude rings. In 0→1→0 each node has exactly one parent, and a
    // node that is its own child passes as well, so the walk is run from every node.
    for (int n = 0; n < nodeCount; ++n)
        if (isAncestorLoop(doc, n)) return fmt::format("node '{}' is its own ancestor", doc.nodes[static_cast<std::size_t>(n)].name);
    for (int r : doc.sceneRoots) {
        if (r < 0 || r >= nodeCount) return fmt::format("scene root {} of {}", r, nodeCount);
        if (parents[static_cast<std::size_t>(r)] >= 0) return fmt::format("scene root '{}' has a parent", doc.nodes[static_cast<std::size_t>(r)].name);
    }
    for (const Skin& s : doc.skins) {
        if (s.joints.empty()) return fmt::format("skin '{}' has no joints", s.name);
        // writeGlb uses the joint count as the element count of the matrix accessor, so a shorter
        // matrix list would be read past its end.
        if (s.inverseBindMatrices.size() != s.joints.size())
            return fmt::format("skin '{}' has {} joints but {} inverse bind matrices", s.name, s.joints.size(), s.inverseBindMatrices.size());
        for (int j : s.joints)
            if (j < 0 || j >= nodeCount) return fmt::format("skin '{}' names node {} of {}", s.name, j, nodeCount);
        if (s.skeleton >= nodeCount) return fmt::format("skin '{}' skeleton out of range", s.name);
    }
    // Joint indices must stay inside the skin of every node that uses the mesh.
    for (const Node& node : doc.nodes) {
        // A mesh drawn by several nodes is checked once for each, because their skins may differ
        // in length.
        if (node.mesh < 0) continue;
        const Mesh& mesh = doc.meshes[static_cast<std::size_t>(node.mesh)];
        const std::size_t jointCount = node.skin >= 0 ? doc.skins[static_cast<std::size_t>(node.skin)].joints.size() : 0;
        for (const Primitive& p : mesh.primitives) {
            // Tested before the joint numbers so that the message names the missing skin instead
            // of a joint out of 0.
            if (!p.joints.empty() && node.skin < 0) return fmt::format("node '{}' draws skinned mesh '{}' without a skin", node.name, mesh.name);
            // All four slots count, even those with zero weight, so an unused slot must still hold
            // a valid joint; 0 serves, as a skin has at least one.
            for (const glm::u16vec4& j : p.joints)
                for (int c = 0; c < 4; ++c)
                    if (j[c] >= jointCount) return fmt::format("mesh '{}' names joint {} of {}", mesh.name, j[c], jointCount);
        }
    }
    for (const Animation& a : doc.animations) {
        if (a.channels.empty()) return fmt::format("animation '{}' has no channels", a.name);
        for (const Channel& c : a.channels) {
            if (c.node < 0 || c.node >= nodeCount) return fmt::format("animation '{}' targets node {} of {}", a.name, c.node, nodeCount);
            // Rotation keys are quaternions, so 5 of them need 20 values, while 5 translation keys
            // need 15.
            const std::size_t width = c.path == Path::Rotation ? 4 : 3;
            if (c.times.empty() || c.values.size() != c.times.size() * width)
                return fmt::format("animation '{}' channel on '{}' has {} times and {} values", a.name,
                                   doc.nodes[static_cast<std::size_t>(c.node)].name, c.times.size(), c.values.size());
            // The negated comparison refuses equal times and also NaN, for which a plain
            // less-or-equal test would be false. A single key skips the loop.
            for (std::size_t i = 1; i < c.times.size(); ++i)
                if (!(c.times[i] > c.times[i - 1]))
                    return fmt::format("animation '{}' channel on '{}' has times out of order", a.name,
                                       doc.nodes[static_cast<std::size_t>(c.node)].name);
            // The times are already known to rise, so the first is the smallest.
            if (c.times.front() < 0.0f) return fmt::format("animation '{}' has a negative time", a.name);
        }
    }
    return {};
}

std::vector<std::uint8_t> writeGlb(const Document& doc) {
    // The code below leans on this check: it takes the address of the first position without
    // testing for an empty array and uses stored indices as they are.
    if (std::string error = validate(doc); !error.empty()) throw std::invalid_argument(error);

    BinaryBuilder bin;
    json root;
    root["asset"] = {{"version", "2.0"}, {"generator", "Zombie Siege assetgen"}};

    // This section and those below are written only when they have entries, because glTF does not
    // allow empty top-level arrays.
    if (!doc.meshes.empty()) {
        json meshes = json::array();
        for (const Mesh& mesh : doc.meshes) {
            json prims = json::array();
            for (const Primitive& p : mesh.primitives) {
                json attrs;
                attrs["POSITION"] = bin.addFloats(&p.positions[0].x, p.positions.size(), 3, kArrayBuffer, true);
                // Optional attributes are skipped when empty, which also keeps [0] from being
                // applied to an empty vector.
                if (!p.normals.empty()) attrs["NORMAL"] = bin.addFloats(&p.normals[0].x, p.normals.size(), 3, kArrayBuffer, false);
                if (!p.tangents.empty()) attrs["TANGENT"] = bin.addFloats(&p.tangents[0].x, p.tangents.size(), 4, kArrayBuffer, false);
                if (!p.uvs.empty()) attrs["TEXCOORD_0"] = bin.addFloats(&p.uvs[0].x, p.uvs.size(), 2, kArrayBuffer, false);
                // One test covers both arrays, as validate has made their lengths equal.
                if (!p.joints.empty()) {
                    attrs["JOINTS_0"] = bin.addJoints(p.joints);
                    attrs["WEIGHTS_0"] = bin.addFloats(&p.weights[0].x, p.weights.size(), 4, kArrayBuffer, false);
                }
                // Mode 4 is a triangle list in glTF, which is why validate insists on whole
                // triples of indices.
                json prim = {{"attributes", attrs}, {"indices", bin.addIndices(p.indices, p.positions.size())}, {"mode", 4}};
                if (p.material >= 0) prim["material"] = p.material;
                prims.push_back(std::move(prim));
            }
            json m = {{"primitives", prims}};
            if (!mesh.name.empty()) m["name"] = mesh.name;
            meshes.push_back(std::move(m));
        }
        root["meshes"] = meshes;
    }

    if (!doc.images.empty()) {
        json images = json::array(), textures = json::array();
        for (std::size_t i = 0; i < doc.images.size(); ++i) {
            const Image& img = doc.images[i];
            // The PNG bytes go in unchanged, with target 0 because an image is not vertex data.
            json j = {{"bufferView", bin.addView(img.png.data(), img.png.size(), 0)}, {"mimeType", "image/png"}};
            if (!img.name.empty()) j["name"] = img.name;
            images.push_back(std::move(j));
            // Texture i always points at image i, so a material's image number can be written
            // directly as a texture index. All textures share the one sampler.
            textures.push_back({{"sampler", 0}, {"source", i}});
        }
        root["images"] = images;
        root["textures"] = textures;
        root["samplers"] = json::array({{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 10497}, {"wrapT", 10497}}});
    }

    if (!doc.materials.empty()) {
        json materials = json::array();
        for (const Material& m : doc.materials) {
            // The factors are written even at their defaults: glTF takes a missing metallicFactor
            // as 1, while Material starts at 0, so leaving it out would turn plain materials to
            // metal.
            json pbr = {{"baseColorFactor", floats(&m.baseColorFactor.x, 4)},
                        {"metallicFactor", m.metallicFactor},
                        {"roughnessFactor", m.roughnessFactor}};
            if (m.baseColorTexture >= 0) pbr["baseColorTexture"] = {{"index", m.baseColorTexture}};
            if (m.metallicRoughnessTexture >= 0) pbr["metallicRoughnessTexture"] = {{"index", m.metallicRoughnessTexture}};
            json j = {{"pbrMetallicRoughness", pbr}};
            if (!m.name.empty()) j["name"] = m.name;
            if (m.normalTexture >= 0) j["normalTexture"] = {{"index", m.normalTexture}, {"scale", m.normalScale}};
            if (m.doubleSided) j["doubleSided"] = true;
            // Without these keys glTF treats the material as opaque, and the cutoff has a meaning
            // only in MASK mode.
            if (m.alphaMask) {
                j["alphaMode"] = "MASK";
                j["alphaCutoff"] = m.alphaCutoff;
            }
            materials.push_back(std::move(j));
        }
        root["materials"] = materials;
    }

    if (!doc.nodes.empty()) {
        json nodes = json::array();
        for (const Node& n : doc.nodes) {
            // An explicit object is needed because a default json value is null, which is what a
            // node with nothing but defaults would otherwise become.
            json j = json::object();
            if (!n.name.empty()) j["name"] = n.name;
            // The comparisons are exact and leave out just the values glTF assumes for missing
            // keys.
            if (n.translation != glm::vec3(0.0f)) j["translation"] = floats(&n.translation.x, 3);
            // glTF stores quaternions as x, y, z, w, whereas the glm constructor in the test takes
            // w first.
            if (n.rotation != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) j["rotation"] = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
            if (n.scale != glm::vec3(1.0f)) j["scale"] = floats(&n.scale.x, 3);
            if (n.mesh >= 0) j["mesh"] = n.mesh;
            if (n.skin >= 0) j["skin"] = n.skin;
            if (!n.children.empty()) j["children"] = n.children;
            nodes.push_back(std::move(j));
        }
        root["nodes"] = nodes;
        // With no roots the scene stays an empty object, since glTF forbids an empty node list.
        json scene = json::object();
        if (!doc.sceneRoots.empty()) scene["nodes"] = doc.sceneRoots;
        root["scenes"] = json::array({scene});
        root["scene"] = 0;
    }

    if (!doc.skins.empty()) {
        json skins = json::array();
        for (const Skin& s : doc.skins) {
            std::vector<float> flat;
            for (const glm::mat4& m : s.inverseBindMatrices)
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 4; ++r) flat.push_back(m[c][r]);  // column-major, as glm stores it
            // The count is in matrices, not floats: 20 joints give 320 floats and a MAT4 accessor
            // of count 20.
            json j = {{"joints", s.joints}, {"inverseBindMatrices", bin.addFloats(flat.data(), s.joints.size(), 16, 0, false)}};
            if (!s.name.empty()) j["name"] = s.name;
            if (s.skeleton >= 0) j["skeleton"] = s.skeleton;
            skins.push_back(std::move(j));
        }
        root["skins"] = skins;
    }

    if (!doc.animations.empty()) {
        json animations = json::array();
        for (const Animation& a : doc.animations) {
            json channels = json::array(), samplers = json::array();
            for (const Channel& c : a.channels) {
                // Key times carry bounds, as glTF requires for an animation input. Each channel
                // stores its own times, even when several channels use the same ones.
                const int input = bin.addFloats(c.times.data(), c.times.size(), 1, 0, true);
                const int width = c.path == Path::Rotation ? 4 : 3;
                // The count is the number of keys; the width tells addFloats how many values
                // belong to each.
                const int output = bin.addFloats(c.values.data(), c.times.size(), width, 0, false);
                samplers.push_back({{"input", input},
                                    {"output", output},
                                    {"interpolation", c.interpolation == Interpolation::Step ? "STEP" : "LINEAR"}});
                const char* path = c.path == Path::Translation ? "translation" : c.path == Path::Scale ? "scale" : "rotation";
                // Sampler numbers are local to the animation. This channel's sampler was just
                // pushed, so it is the last one.
                channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", c.node}, {"path", path}}}});
            }
            json j = {{"channels", channels}, {"samplers", samplers}};
            if (!a.name.empty()) j["name"] = a.name;
            animations.push_back(std::move(j));
        }
        root["animations"] = animations;
    }

    // Padding must come before byteLength is recorded, so that the buffer and the chunk agree, and
    // after the last section that adds data.
    std::vector<std::uint8_t>& binary = bin.bytes();
    while (binary.size() % 4 != 0) binary.push_back(0);
    // The buffer has no uri, which in a .glb means its data is the binary chunk. With no binary
    // data, both this entry and the chunk are left out.
    if (!binary.empty()) root["buffers"] = json::array({{{"byteLength", binary.size()}}});
    if (!bin.accessors().empty()) root["accessors"] = bin.accessors();
    if (!bin.views().empty()) root["bufferViews"] = bin.views();

    // Names must be valid UTF-8, because dump throws on other bytes. Trailing spaces are legal
    // JSON, so they can pad the chunk: 101 characters become 104.
    std::string text = root.dump();
    while (text.size() % 4 != 0) text.push_back(' ');

    std::vector<std::uint8_t> out;
    // Writes the lowest byte first whatever the host's byte order, as the format demands;
    // 0x46546C67 comes out as 67 6C 54 46.
    const auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Counts the 12-byte file header and 8 bytes of header per chunk. With 200 bytes of JSON and
    // 100 of binary the total is 328.
    const std::size_t total = 12 + 8 + text.size() + (binary.empty() ? 0 : 8 + binary.size());
    put32(0x46546C67u);  // "glTF"
    put32(2);
    put32(static_cast<std::uint32_t>(total));
    put32(static_cast<std::uint32_t>(text.size()));
    put32(0x4E4F534Au);  // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    if (!binary.empty()) {
        put32(static_cast<std::uint32_t>(binary.size()));
        put32(0x004E4942u);  // "BIN\0"
        out.insert(out.end(), binary.begin(), binary.end());
    }
    return out;
}

// stb passes its output to the callback, which appends to png through the context pointer, so it
// may arrive in several pieces. Rows must be packed without gaps, as the stride is width ×
// channels. If nothing is written the result is empty, which validate refuses as an image.
std::vector<std::uint8_t> encodePng(int width, int height, int channels, const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, width, height, channels, pixels.data(), width * channels);
    return png;
}

// For translation and scale channels. Keys must be added in order of time, since nothing is sorted
// here, and validate checks the value count against the channel's path.
void appendKey(Channel& channel, float time, const glm::vec3& value) {
    channel.times.push_back(time);
    channel.values.insert(channel.values.end(), {value.x, value.y, value.z});
}

// Copies the fields by name, so the stored order is x, y, z, w however glm lays out a quaternion
// in memory.
void appendKey(Channel& channel, float time, const glm::quat& value) {
    channel.times.push_back(time);
    channel.values.insert(channel.values.end(), {value.x, value.y, value.z, value.w});
}

}  // namespace gltf
