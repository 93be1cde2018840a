// platform/render/ModelImport.cpp — ModelAsset from a file: glTF 2.0 checked by us, then read by
// Assimp and converted to the engine's own forms. Assimp's structures never leave this file.
//
// Before Assimp sees a glTF file, a checker reads its container and JSON and proves every length
// it will rely on: the binary header and chunks, each buffer's bytes against its byteLength, each
// view inside its buffer, each accessor inside its view, and every skinned vertex's joint indices
// inside its skin. A damaged file is then one clear line naming what is wrong, rather than
// whatever a general importer makes of it. The checker also reads what Assimp 5.2 drops: the
// samplers' interpolation (STEP or LINEAR).
#include <assimp/Importer.hpp>
#include <assimp/GltfMaterial.h>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <fmt/format.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "platform/render/ModelAsset.h"

namespace {

// ---- reading the file ------------------------------------------------------------------------

bool readBytes(const std::filesystem::path& file, std::vector<std::uint8_t>& out) {
    // Fails when the stream cannot open, cannot tell its size or comes up short. An empty file
    // counts as read and leaves `out` empty, so the checker refuses it later as bad JSON.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0) return false;
    in.seekg(0);
    out.resize(std::size_t(size));
    return bool(in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size())));
}

// Built from single bytes, so it gives the same number on any host byte order and needs no
// alignment of `p`. The cast before each shift keeps a top byte of 0x80 or more out of the sign
// bit of an int.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Accepts both the standard and the URL alphabet and stops at the first '='. Any other character,
// a space or line break included, makes the whole text fail, and `out` then holds only the bytes
// decoded before it.
bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    out.clear();
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const int v = value(c);
        if (v < 0) return false;
        // Each character adds six bits and a byte leaves as soon as eight are waiting. For "TWFu",
        // T is 19 and W is 22, so `acc` is 19 * 64 + 22 = 1238 with 12 bits held; shifting right
        // by 4 gives 77, the letter M. Bits already written out stay in the high part of `acc`,
        // where the mask drops them and the unsigned shift lets them run off.
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t((acc >> bits) & 0xff));
        }
    }
    return true;
}

/// A glTF's URI of an external file is a plain relative name beside the model: no scheme, no
/// absolute path, no way up.
bool safeRelativeUri(const std::string& uri) {
    // The colon test turns away both schemes ("http:") and drive letters ("C:"). An empty name is
    // refused as well.
    if (uri.empty() || uri.find(':') != std::string::npos || uri.front() == '/' || uri.front() == '\\') return false;
    const std::filesystem::path p(uri);
    // Compared part by part, so "../a.bin" and "x/../a.bin" are refused while a name that merely
    // contains dots, such as "a..b.bin", passes. A subfolder like "textures/skin.png" passes too.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// ---- the glTF checker --------------------------------------------------------------------------

/// What the checker learns that Assimp does not keep.
struct GltfFacts {
    /// (animation index, glTF node name, path) of the channels sampled with STEP.
    std::set<std::tuple<int, std::string, KeyPath>> stepChannels;
    // Filled by readAnimations() with the size of the union of `jointNodes` and `animatedNodes`: a
    // node that is only animated counts here too. Converter::run() takes it as a lower bound for
    // the model's bone count, and it stays 0 for files that are not glTF.
    int joints = 0;  ///< joints over every skin, each node once
    std::set<int> animatedNodes;
    std::set<int> jointNodes;
};

// Bytes per component for glTF's componentType codes. Zero means the code is unknown, which
// checkAccessors() turns into an error before the size is used for an offset.
std::size_t componentSize(int type) {
    switch (type) {
        case 5120: case 5121: return 1;
        case 5122: case 5123: return 2;
        case 5125: case 5126: return 4;
        default: return 0;
    }
}

// Numbers per element; zero marks an unknown type name and is refused in the same way as an
// unknown component size.
std::size_t componentCount(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    if (type == "MAT2") return 4;
    if (type == "MAT3") return 9;
    if (type == "MAT4") return 16;
    return 0;
}

// Works in stages that lean on one another: check() splits the container and parses the JSON, then
// buffers, views, accessors, skins and animations are checked in that order, each trusting the
// ranges the earlier ones proved. The first failure writes its message through fail() and stops
// the chain. Meant for one check() per object, since the buffer lists are appended to and not
// cleared.
class GltfChecker {
public:
    GltfChecker(const std::filesystem::path& file, std::string& error) : m_file(file), m_error(error) {}

    // Returns false with the error text set, or throws a JSON exception when a value has a kind
    // the reading code cannot convert; fromFile() catches that. `facts` may be partly filled after
    // a failure.
    bool check(GltfFacts& facts) {
        std::vector<std::uint8_t> bytes;
        if (!readBytes(m_file, bytes)) return fail("the file cannot be read");
        std::string_view jsonText;
        bool hasBin = false;
        // The first four bytes decide the form, not the file's extension: a binary container is
        // recognised under any name, and everything else is parsed as plain JSON text.
        if (bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
            // Twenty bytes are the 12-byte file header plus the 8-byte header of the first chunk,
            // which is what the le32() calls below read, up to byte 19.
            if (bytes.size() < 20) return fail(fmt::format("truncated: {} bytes, shorter than a glTF header", bytes.size()));
            const std::uint32_t version = le32(&bytes[4]), length = le32(&bytes[8]);
            if (version != 2) return fail(fmt::format("glTF version {} (only 2 is read)", version));
            if (length > bytes.size())
                return fail(fmt::format("truncated: the header says {} bytes, the file has {}", length, bytes.size()));
            const std::uint32_t jsonLength = le32(&bytes[12]), jsonType = le32(&bytes[16]);
            if (jsonType != 0x4E4F534Au) return fail("the first chunk is not JSON");
            if (std::size_t(jsonLength) > length - 20u)
                return fail(fmt::format("truncated: the JSON chunk says {} bytes, {} are left", jsonLength, length - 20u));
            // A view into `bytes`, not a copy, so `bytes` has to live until the parse below is
            // done.
            jsonText = std::string_view(reinterpret_cast<const char*>(&bytes[20]), jsonLength);
            std::size_t at = 20 + std::size_t(jsonLength);
            // Chunks start on multiples of four. With a JSON chunk of 1001 bytes, `at` is 1021 and
            // rounds up to 1024; one that is already a multiple of four stays put.
            at = (at + 3) & ~std::size_t(3);
            // A container without a second chunk is accepted here; it fails later, in
            // checkBuffers(), if buffer 0 has no uri and so needs those bytes. A second chunk of
            // another type is passed over.
            if (at + 8 <= length) {
                const std::uint32_t binLength = le32(&bytes[at]), binType = le32(&bytes[at + 4]);
                if (binType == 0x004E4942u) {
                    // The test above showed that `at + 8` is within `length`, so this subtraction
                    // cannot wrap, whereas adding `binLength` to `at` is left until the sum is
                    // known to fit.
                    if (std::size_t(binLength) > length - at - 8)
                        return fail(fmt::format("truncated: the binary chunk says {} bytes, {} are left", binLength,
                                                length - at - 8));
                    m_bin.assign(bytes.begin() + std::ptrdiff_t(at + 8), bytes.begin() + std::ptrdiff_t(at + 8 + binLength));
                    hasBin = true;
                }
            }
        } else {
            jsonText = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        try {
            m_json = nlohmann::json::parse(jsonText);
        } catch (const nlohmann::json::exception& e) {
            std::string what = e.what();
            // The JSON library's messages open with a bracketed exception id; cutting through "] "
            // leaves the part that helps whoever made the model.
            if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
            return fail("bad JSON chunk: " + what);
        }
        if (!m_json.is_object()) return fail("bad JSON chunk: not an object");
        (void)hasBin;
        // The order matters. checkViews() indexes the buffers gathered by checkBuffers(),
        // checkAccessors() measures against the views, checkSkins() reads vertex bytes through
        // both, and readAnimations() adds to the joint nodes that checkSkins() collected. The &&
        // stops at the first failure, so no later stage runs on unproven ranges.
        return checkBuffers() && checkViews() && checkAccessors() && checkSkins(facts) && readAnimations(facts);
    }

private:
    // Always returns false, so a check can set its message and leave in one statement.
    bool fail(const std::string& what) {
        m_error = what;
        return false;
    }

    // A missing key, or one that is not an array, reads as an empty list, so the loops over it do
    // nothing. The static `empty` is there because a reference is returned and must outlive the
    // call.
    const nlohmann::json& array(const char* key) {
        static const nlohmann::json empty = nlohmann::json::array();
        auto it = m_json.find(key);
        return it != m_json.end() && it->is_array() ? *it : empty;
    }

    // A missing, negative, fractional or non-numeric value gives `fallback`. Callers reading an
    // index pass size_t(-1), which is past the end of any list, so their ordinary range test also
    // catches a missing index.
    static std::size_t number(const nlohmann::json& j, const char* key, std::size_t fallback = 0) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_unsigned()) return fallback;
        return it->get<std::size_t>();
    }

    bool checkBuffers() {
        const auto& buffers = array("buffers");
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            const auto& b = buffers[i];
            if (!b.is_object()) return fail(fmt::format("buffer {} is not an object", i));
            // A missing byteLength reads as 0, after which only empty views fit in this buffer.
            const std::size_t declared = number(b, "byteLength");
            std::vector<std::uint8_t> data;
            auto uri = b.find("uri");
            if (uri == b.end()) {
                // In glTF only the first buffer may leave out its uri, and it then stands for the
                // container's binary chunk.
                if (i != 0 || m_bin.empty()) return fail(fmt::format("buffer {} has no data", i));
                data = m_bin;
            } else if (!uri->is_string()) {
                return fail(fmt::format("buffer {}: the uri is not text", i));
            } else {
                const std::string u = uri->get<std::string>();
                // rfind() with position 0 tests the start of the text only. Eight characters, the
                // length of ";base64,", are skipped to reach the payload.
                if (u.rfind("data:", 0) == 0) {
                    const auto comma = u.find(";base64,");
                    if (comma == std::string::npos || !decodeBase64(std::string_view(u).substr(comma + 8), data))
                        return fail(fmt::format("buffer {}: the data URI is not base64", i));
                } else if (!safeRelativeUri(u)) {
                    return fail(fmt::format("buffer {}: the uri '{}' is not a file beside the model", i, u));
                } else if (!readBytes(m_file.parent_path() / u, data)) {
                    return fail(fmt::format("buffer {}: '{}' cannot be read", i, u));
                }
            }
            // Surplus bytes are allowed, since a binary chunk is padded to a multiple of four: a
            // buffer declared as 1021 bytes may come with 1024. Too few is an error.
            if (data.size() < declared)
                return fail(fmt::format("truncated buffer {}: {} of its {} bytes", i, data.size(), declared));
            m_buffers.push_back(std::move(data));
            // The declared length, not the size of the data, is what views are measured against.
            // It is at most the data's size, so a view that fits it also fits the bytes. Both
            // lists are indexed by the glTF buffer number and must grow together.
            m_bufferLengths.push_back(declared);
        }
        return true;
    }

    bool checkViews() {
        const auto& views = array("bufferViews");
        for (std::size_t i = 0; i < views.size(); ++i) {
            const auto& v = views[i];
            const std::size_t buffer = number(v, "buffer", std::size_t(-1));
            if (buffer >= m_buffers.size()) return fail(fmt::format("bufferView {}: no buffer {}", i, buffer));
            const std::size_t offset = number(v, "byteOffset"), length = number(v, "byteLength");
            // Written as a subtraction after the offset is known to fit, because `offset + length`
            // could wrap around for huge values and look small.
            if (offset > m_bufferLengths[buffer] || length > m_bufferLengths[buffer] - offset)
                return fail(fmt::format("bufferView {} runs past the end of buffer {} ({} + {} > {} bytes)", i, buffer,
                                        offset, length, m_bufferLengths[buffer]));
        }
        return true;
    }

    bool checkAccessors() {
        const auto& views = array("bufferViews");
        const auto& accessors = array("accessors");
        for (std::size_t i = 0; i < accessors.size(); ++i) {
            const auto& a = accessors[i];
            if (!a.contains("bufferView")) continue;  // all zeros (or sparse): nothing to read
            const std::size_t view = number(a, "bufferView", std::size_t(-1));
            if (view >= views.size()) return fail(fmt::format("accessor {}: no bufferView {}", i, view));
            const std::size_t comp = componentSize(int(number(a, "componentType")));
            const std::size_t count = number(a, "count");
            const std::size_t n = componentCount(a.value("type", std::string()));
            if (!comp || !n) return fail(fmt::format("accessor {}: unknown component or element type", i));
            const std::size_t element = comp * n;
            // An absent byteStride reads as 0 and means tightly packed, so the element size takes
            // over; it also wins over a stride smaller than one element.
            const std::size_t stride = std::max(number(views[view], "byteStride"), element);
            const std::size_t offset = number(a, "byteOffset");
            const std::size_t length = number(views[view], "byteLength");
            // The last element needs only its own bytes, not a whole stride. Ten VEC3 floats at
            // stride 32 need 32 * 9 + 12 = 300 bytes, so a 300-byte view is enough although 10 *
            // 32 is 320. A count of 0 needs nothing.
            const std::size_t need = count ? offset + stride * (count - 1) + element : 0;
            if (count && (need > length || need < offset))
                return fail(fmt::format("accessor {} runs past the end of bufferView {} ({} > {} bytes)", i, view, need,
                                        length));
        }
        return true;
    }

    /// The bytes of element `k` of an accessor already checked.
    const std::uint8_t* element(std::size_t accessor, std::size_t k, std::size_t& stride) {
        // Needs an accessor with a bufferView and `k` below its count. Without the bufferView,
        // number() would fall back to 0 and this would point into view 0, which is why
        // checkSkins() passes over such accessors first.
        const auto& a = array("accessors")[accessor];
        const auto& v = array("bufferViews")[number(a, "bufferView")];
        const std::size_t comp = componentSize(int(number(a, "componentType")));
        const std::size_t element = comp * componentCount(a.value("type", std::string()));
        // Must stay the same rule as in checkAccessors(): the range was proved with that stride,
        // and another one would step outside it.
        stride = std::max(number(v, "byteStride"), element);
        const auto& buffer = m_buffers[number(v, "buffer")];
        return buffer.data() + number(v, "byteOffset") + number(a, "byteOffset") + stride * k;
    }

    bool checkSkins(GltfFacts& facts) {
        const auto& nodes = array("nodes");
        const auto& skins = array("skins");
        const auto& meshes = array("meshes");
        const auto& accessors = array("accessors");
        // Runs over all skins before any node is looked at, because the node loop below reads a
        // skin's "joints" without testing that it is there.
        for (std::size_t s = 0; s < skins.size(); ++s) {
            auto joints = skins[s].find("joints");
            if (joints == skins[s].end() || !joints->is_array()) return fail(fmt::format("skin {} has no joints", s));
            for (const auto& j : *joints) {
                if (!j.is_number_unsigned() || j.get<std::size_t>() >= nodes.size())
                    return fail(fmt::format("skin {}: joint node {} does not exist", s, j.dump()));
                facts.jointNodes.insert(j.get<int>());
            }
        }
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            const auto& node = nodes[n];
            if (!node.contains("mesh")) continue;
            const std::size_t mesh = number(node, "mesh", std::size_t(-1));
            if (mesh >= meshes.size()) return fail(fmt::format("node {}: no mesh {}", n, mesh));
            const bool skinned = node.contains("skin");
            const std::size_t skin = number(node, "skin", std::size_t(-1));
            if (skinned && skin >= skins.size()) return fail(fmt::format("node {}: no skin {}", n, skin));
            // JOINTS_0 values index the skin's own joints list, not the glTF nodes, so this list's
            // length is their limit. A skin with 22 joints allows 0 to 21.
            const std::size_t jointCount = skinned ? skins[skin]["joints"].size() : 0;
            const auto prims = meshes[mesh].find("primitives");
            if (prims == meshes[mesh].end() || !prims->is_array()) continue;
            // Walking by node rather than by mesh means a mesh used by two nodes is checked
            // against each node's skin, and the two may have different joint counts.
            for (const auto& prim : *prims) {
                const auto attrs = prim.find("attributes");
                if (attrs == prim.end() || !attrs->is_object()) continue;
                const auto joints = attrs->find("JOINTS_0");
                // Joint indices on a mesh whose node has no skin are ignored, as there is no list
                // to hold them against.
                if (joints == attrs->end() || !skinned) continue;
                const std::size_t acc = joints->get<std::size_t>();
                if (acc >= accessors.size()) return fail(fmt::format("mesh {}: no accessor {}", mesh, acc));
                const auto& a = accessors[acc];
                if (!a.contains("bufferView")) continue;
                const int type = int(number(a, "componentType"));
                if (type != 5121 && type != 5123)
                    return fail(fmt::format("mesh {}: JOINTS_0 is neither bytes nor shorts", mesh));
                const std::size_t count = number(a, "count");
                for (std::size_t k = 0; k < count; ++k) {
                    std::size_t stride;
                    const std::uint8_t* p = element(acc, k, stride);
                    for (int c = 0; c < 4; ++c) {
                        // Shorts are little-endian: bytes 0x2C and 0x01 give 44 + 256 = 300. The
                        // weights are not consulted, so an index out of range is refused even
                        // where its weight is zero.
                        const std::size_t j = type == 5121 ? p[c] : std::size_t(p[2 * c] | p[2 * c + 1] << 8);
                        if (j >= jointCount)
                            return fail(fmt::format("mesh {}: bone index {} out of range (its skin has {} joints)",
                                                    mesh, j, jointCount));
                    }
                }
            }
        }
        return true;
    }

    bool readAnimations(GltfFacts& facts) {
        const auto& nodes = array("nodes");
        const auto& animations = array("animations");
        for (std::size_t a = 0; a < animations.size(); ++a) {
            const auto& anim = animations[a];
            const auto samplers = anim.value("samplers", nlohmann::json::array());
            const auto channels = anim.value("channels", nlohmann::json::array());
            for (const auto& ch : channels) {
                const auto target = ch.value("target", nlohmann::json::object());
                // Tested before the path, so a morph-weights channel must also name an existing
                // node even though its keys are then ignored.
                const std::size_t node = number(target, "node", std::size_t(-1));
                if (node >= nodes.size()) return fail(fmt::format("animation {}: a channel targets no node", a));
                const std::string path = target.value("path", std::string());
                if (path != "translation" && path != "rotation" && path != "scale") continue;  // weights: not ours
                facts.animatedNodes.insert(int(node));
                const std::size_t s = number(ch, "sampler", std::size_t(-1));
                if (s >= samplers.size()) return fail(fmt::format("animation {}: a channel has no sampler", a));
                // Only STEP is recorded. A sampler without the property is linear by glTF's
                // default, and whatever is not in the set becomes a linear track in
                // Converter::clips().
                if (samplers[s].value("interpolation", std::string("LINEAR")) == "STEP") {
                    const KeyPath kp = path == "translation" ? KeyPath::Translation
                                       : path == "rotation"  ? KeyPath::Rotation
                                                             : KeyPath::Scale;
                    // Keyed by the node's name because Assimp's channels carry names instead of
                    // glTF node numbers. Converter::clips() looks it up with the animation's
                    // index, the channel's name and the path.
                    facts.stepChannels.insert({int(a), nodes[node].value("name", std::string()), kp});
                }
            }
        }
        // Counted as a union, so a joint that is also animated takes one place: 22 joints and 3
        // animated nodes, 2 of them joints, make 23. Doing it here refuses an oversized rig before
        // Assimp reads the file.
        std::set<int> bones = facts.jointNodes;
        bones.insert(facts.animatedNodes.begin(), facts.animatedNodes.end());
        facts.joints = int(bones.size());
        if (facts.joints > kMaxModelBones)
            return fail(fmt::format("{} bones (skin joints and animated nodes); at most {}", facts.joints,
                                    kMaxModelBones));
        return true;
    }

    std::filesystem::path m_file;
    // Refers to the caller's string, which has to outlive the checker.
    std::string& m_error;
    nlohmann::json m_json;
    std::vector<std::uint8_t> m_bin;
    std::vector<std::vector<std::uint8_t>> m_buffers;
    std::vector<std::size_t> m_bufferLengths;
};

// ---- the x mirror: the one place the handedness changes -----------------------------------------

Vec3 mirror(Vec3 v) { return {-v.x, v.y, v.z}; }
/// A rotation seen in the mirror turns the other way about the mirrored axis.
Quat mirror(Quat q) { return {q.x, -q.y, -q.z, q.w}; }
/// S·M·S with S = diag(−1, 1, 1, 1).
Mat4 mirror(const Mat4& m) {
    Mat4 r = m;
    // Only entries with exactly one of row and column equal to 0 change sign; entry (0, 0) is
    // negated twice and so stays. In the translation column this turns x over and leaves y and z.
    // Applying the function twice gives the original matrix back.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if ((row == 0) != (col == 0)) r.at(row, col) = -r.at(row, col);
    return r;
}

Mat4 toMat4(const aiMatrix4x4& a) {
    Mat4 m;
    // Assimp's matrix is sixteen floats stored row after row from a1, so it can be read as one
    // array, and row and column carry over without a transpose.
    const float* rows = &a.a1;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.at(r, c) = rows[r * 4 + c];
    return m;
}

// ---- conversion ------------------------------------------------------------------------------------

struct Converter {
    // The references are borrowed from fromFile() and must outlive the converter. Results go into
    // `model`, and a step that returns false has set `error` first.
    const aiScene& scene;
    const std::filesystem::path& file;
    const GltfFacts& facts;
    bool gltf;
    ModelAsset& model;
    std::string& error;

    // Parallel to `restGlobal`, `animated` and the skeleton's nodes: one index names the same node
    // in all of them. It is filled depth first, so a parent always has a lower index than its
    // children.
    std::vector<const aiNode*> nodes;  ///< in skeleton order
    std::map<std::string, int> nodeByName;
    std::vector<Mat4> restGlobal;       ///< mirrored
    std::vector<bool> animated;
    std::map<int, int> boneOfNode;      ///< skin joint node → bone index
    std::map<int, int> carrierOfNode;   ///< animated node carrying rigid meshes → bone index
    int staticBone = -1;
    std::map<std::string, int> textureByPath;

    void addNode(const aiNode* n, int parent) {
        aiVector3D s, t;
        aiQuaternion r;
        n->mTransformation.Decompose(s, r, t);
        // The scale goes in unmirrored, because reflecting an axis does not change how much things
        // stretch along it. Position and rotation do change.
        const int index = model.skeleton.addNode(n->mName.C_Str(), parent, mirror(Vec3{t.x, t.y, t.z}),
                                                 mirror(Quat{r.x, r.y, r.z, r.w}), Vec3{s.x, s.y, s.z});
        nodes.push_back(n);
        // emplace() keeps the first entry, so when two nodes share a name, bones and channels that
        // use it go to the one met first.
        nodeByName.emplace(n->mName.C_Str(), index);
        const Mat4 local = mirror(toMat4(n->mTransformation));
        // The parent's entry is already there because parents are added first. Mirrored local
        // matrices can be multiplied directly: the two reflections between neighbouring factors
        // cancel, so the product is the mirrored global matrix.
        restGlobal.push_back(parent >= 0 ? restGlobal[std::size_t(parent)] * local : local);
        for (unsigned i = 0; i < n->mNumChildren; ++i) addNode(n->mChildren[i], index);
    }

    /// The bone that follows `node` with that inverse bind: skin joints and rigid carriers are kept
    /// apart, since a skin's bind pose need not be the rest pose.
    int boneFor(int node, const Mat4& inverseBind, bool rigid = false) {
        // Parts that no clip moves share one bone with node -1 and an identity bind, made on first
        // use. A model in which everything hangs on skins or animated nodes does not get it.
        if (node < 0) {
            if (staticBone < 0) {
                staticBone = int(model.skeleton.bones.size());
                model.skeleton.bones.push_back({-1, Mat4::identity()});
            }
            return staticBone;
        }
        // One node can own two bones, one per map, with different inverse binds. The skeleton's
        // bone list can therefore be longer than the number of nodes that drive it.
        auto& map = rigid ? carrierOfNode : boneOfNode;
        if (auto it = map.find(node); it != map.end()) return it->second;
        const int b = int(model.skeleton.bones.size());
        model.skeleton.bones.push_back({node, inverseBind});
        map[node] = b;
        return b;
    }

    int texture(const aiMaterial& m, aiTextureType type) {
        aiString path;
        if (m.GetTexture(type, 0, &path) != AI_SUCCESS) return -1;
        const std::string key = path.C_Str();
        // Failures are cached as -1 as well, so an image that cannot be decoded is tried once and
        // then leaves its materials without that texture, without failing the model.
        if (auto it = textureByPath.find(key); it != textureByPath.end()) return it->second;
        int w = 0, h = 0, channels = 0;
        stbi_uc* pixels = nullptr;
        if (const aiTexture* t = scene.GetEmbeddedTexture(key.c_str())) {
            // In Assimp a height of 0 marks a still compressed image (PNG, JPEG) whose `mWidth` is
            // its size in bytes. The final 4 asks stb_image for RGBA whatever the file holds.
            if (t->mHeight == 0) {
                pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(t->pcData), int(t->mWidth), &w, &h,
                                               &channels, 4);
            } else {
                // Raw texels, BGRA by Assimp's layout.
                w = int(t->mWidth);
                h = int(t->mHeight);
                // malloc() rather than new, so that stbi_image_free() below can release this block
                // like the ones stb_image allocates. If it returns null the loop does not run and
                // the texture ends as -1.
                pixels = static_cast<stbi_uc*>(std::malloc(std::size_t(w) * std::size_t(h) * 4));
                for (std::size_t i = 0; pixels && i < std::size_t(w) * std::size_t(h); ++i) {
                    pixels[i * 4] = t->pcData[i].r;
                    pixels[i * 4 + 1] = t->pcData[i].g;
                    pixels[i * 4 + 2] = t->pcData[i].b;
                    pixels[i * 4 + 3] = t->pcData[i].a;
                }
            }
        } else if (safeRelativeUri(key)) {
            pixels = stbi_load((file.parent_path() / key).string().c_str(), &w, &h, &channels, 4);
        }
        int index = -1;
        if (pixels && w > 0 && h > 0) {
            ModelTexture tex;
            tex.name = key;
            tex.width = w;
            tex.height = h;
            tex.rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
            index = int(model.textures.size());
            model.textures.push_back(std::move(tex));
        }
        if (pixels) stbi_image_free(pixels);
        textureByPath[key] = index;
        return index;
    }

    void materials() {
        // Every source material yields exactly one entry, in order, so a mesh's mMaterialIndex can
        // be used on `model.materials` directly.
        for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
            const aiMaterial& m = *scene.mMaterials[i];
            ModelMaterial out;
            aiString name;
            if (m.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) out.name = name.C_Str();
            aiColor4D c;
            // The diffuse colour is asked for only when there is no base colour, which covers
            // formats without metallic-roughness materials. With neither, ModelMaterial's own
            // default stays.
            if (m.Get(AI_MATKEY_BASE_COLOR, c) == AI_SUCCESS || m.Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS)
                out.baseColor = {c.r, c.g, c.b, c.a};
            float f;
            if (m.Get(AI_MATKEY_ROUGHNESS_FACTOR, f) == AI_SUCCESS) out.roughness = f;
            if (m.Get(AI_MATKEY_METALLIC_FACTOR, f) == AI_SUCCESS) out.metallic = f;
            int twoSided = 0;
            if (m.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS) out.doubleSided = twoSided != 0;
            aiString alphaMode;
            if (m.Get(AI_MATKEY_GLTF_ALPHAMODE, alphaMode) == AI_SUCCESS && std::string(alphaMode.C_Str()) == "MASK") {
                // glTF's default of 0.5 stands when the file gives no cutoff, since Get() leaves
                // the variable alone on failure. The clamp keeps a masked material's cutoff above
                // zero even if the file says 0.
                float cutoff = 0.5f;
                m.Get(AI_MATKEY_GLTF_ALPHACUTOFF, cutoff);
                out.alphaCutoff = std::clamp(cutoff, 0.001f, 1.0f);
            }
            out.baseColorTexture = texture(m, aiTextureType_BASE_COLOR);
            if (out.baseColorTexture < 0) out.baseColorTexture = texture(m, aiTextureType_DIFFUSE);
            out.normalTexture = texture(m, aiTextureType_NORMALS);
            model.materials.push_back(std::move(out));
        }
        // meshes() clamps material indices to `size() - 1`, which would wrap around on an empty
        // list.
        if (model.materials.empty()) model.materials.push_back({});
    }

    /// Nearest node at or above `node` that a clip moves, or -1.
    int animatedCarrier(int node) const {
        // Starts with the node itself. The nearest moving ancestor is enough to follow, because
        // its pose already includes those above it.
        for (int n = node; n >= 0; n = model.skeleton.parents[std::size_t(n)])
            if (animated[std::size_t(n)]) return n;
        return -1;
    }

    bool meshes() {
        // Meshes of one material become one submesh: draw calls follow materials, not glTF primitives.
        std::vector<std::vector<std::pair<const aiMesh*, int>>> byMaterial(model.materials.size());
        for (std::size_t n = 0; n < nodes.size(); ++n)
            for (unsigned k = 0; k < nodes[n]->mNumMeshes; ++k) {
                const aiMesh* mesh = scene.mMeshes[nodes[n]->mMeshes[k]];
                if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;
                // An index past the end falls back to the last material instead of being refused.
                const std::size_t mat = std::min<std::size_t>(mesh->mMaterialIndex, model.materials.size() - 1);
                // A mesh placed by several nodes is listed once per placement and so copied into
                // the vertex list each time, which is needed because each rigid copy is baked with
                // its own node's transform.
                byMaterial[mat].push_back({mesh, int(n)});
            }
        ModelLod lod;
        for (std::size_t mat = 0; mat < byMaterial.size(); ++mat) {
            if (byMaterial[mat].empty()) continue;
            ModelSubmesh sub;
            sub.material = int(mat);
            // All meshes of the material are appended between this line and the count below, so
            // they form one unbroken index range, and the difference in size is the count.
            sub.firstIndex = std::uint32_t(model.indices.size());
            for (auto [mesh, node] : byMaterial[mat])
                if (!append(*mesh, node)) return false;
            sub.indexCount = std::uint32_t(model.indices.size()) - sub.firstIndex;
            if (sub.indexCount) {
                lod.triangles += sub.indexCount / 3;
                lod.submeshes.push_back(sub);
            }
        }
        if (model.vertices.empty()) {
            error = "no triangles to draw";
            return false;
        }
        lod.vertexCount = std::uint32_t(model.vertices.size());
        model.lods.push_back(std::move(lod));
        return true;
    }

    bool append(const aiMesh& mesh, int node) {
        // Assimp numbers vertices per mesh, while the model has one shared list. Everything below
        // that refers to a vertex adds this offset, so it has to be taken before the first
        // push_back.
        const auto base = std::uint32_t(model.vertices.size());
        const bool skinned = mesh.HasBones();
        // A rigid mesh is baked into the rest pose's model space and follows one bone.
        const Mat4 bake = skinned ? Mat4::identity() : restGlobal[std::size_t(node)];
        // Normals need the inverse transpose or an uneven scale tilts them. With a scale of (2, 1,
        // 1), the normal direction (1, 1, 0) has to become (0.5, 1, 0) to stay perpendicular to
        // the stretched surface, not (2, 1, 0).
        const Mat4 bakeNormal = bake.inverse().transposed();
        int rigidBone = -1;
        if (!skinned) {
            const int carrier = animatedCarrier(node);
            // The vertices are stored where the rest pose puts them, so the inverse of the
            // carrier's rest matrix makes the bone's transform cancel to identity at rest. Only
            // the carrier's movement away from rest then shows.
            rigidBone = boneFor(carrier, carrier >= 0 ? restGlobal[std::size_t(carrier)].inverse() : Mat4::identity(), true);
        }
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            ModelVertex out{};
            const aiVector3D& p = mesh.mVertices[v];
            // Mirror first, then bake: `restGlobal` is already mirrored and expects mirrored
            // points. The result is the mirror image of the point the file describes.
            const Vec3 pos = bake.multiplyPoint3x4(mirror(Vec3{p.x, p.y, p.z}));
            Vec3 n{0, 1, 0};
            if (mesh.HasNormals()) n = mirror(Vec3{mesh.mNormals[v].x, mesh.mNormals[v].y, mesh.mNormals[v].z});
            n = bakeNormal.multiplyVector(n).normalized();
            Vec4 t{1, 0, 0, 1};
            if (mesh.HasTangentsAndBitangents()) {
                const Vec3 tr{mesh.mTangents[v].x, mesh.mTangents[v].y, mesh.mTangents[v].z};
                const Vec3 br{mesh.mBitangents[v].x, mesh.mBitangents[v].y, mesh.mBitangents[v].z};
                const Vec3 nr{mesh.HasNormals() ? mesh.mNormals[v].x : 0.0f, mesh.HasNormals() ? mesh.mNormals[v].y : 1.0f,
                              mesh.HasNormals() ? mesh.mNormals[v].z : 0.0f};
                // The bitangent's side in the file's right-handed frame; the mirror turns it over.
                const float side = dot(cross(nr, tr), br) < 0 ? -1.0f : 1.0f;
                // Tangents run along the surface, so they take the plain transform and not the
                // inverse transpose used for normals.
                const Vec3 tm = bake.multiplyVector(mirror(tr)).normalized();
                // With normal (0, 0, 1), tangent (1, 0, 0) and bitangent (0, 1, 0), the cross
                // product is (0, 1, 0) and `side` is 1. Mirrored, the tangent is (-1, 0, 0) and
                // the cross product (0, -1, 0), while the bitangent is still (0, 1, 0), so the
                // stored sign must be -1.
                t = {tm.x, tm.y, tm.z, -side};
            }
            std::copy_n(&pos.x, 3, out.position);
            std::copy_n(&n.x, 3, out.normal);
            if (mesh.HasTextureCoords(0)) {
                out.uv[0] = mesh.mTextureCoords[0][v].x;
                // glTF's UV origin is the image's top left, as our decoded rows are: Assimp flips
                // v to its bottom-left convention, so flip it back.
                out.uv[1] = gltf ? 1.0f - mesh.mTextureCoords[0][v].y : mesh.mTextureCoords[0][v].y;
            }
            out.tangent[0] = t.x;
            out.tangent[1] = t.y;
            out.tangent[2] = t.z;
            out.tangent[3] = t.w;
            if (!skinned) {
                // Weights start at zero from `ModelVertex out{}`, so one full weight on the first
                // slot binds the vertex rigidly. Skinned vertices keep all zeros here and get
                // theirs from the bones below.
                out.joints[0] = std::uint8_t(rigidBone);
                out.weights[0] = 1;
            }
            model.vertices.push_back(out);
        }
        if (skinned) {
            for (unsigned b = 0; b < mesh.mNumBones; ++b) {
                const aiBone& bone = *mesh.mBones[b];
                auto it = nodeByName.find(bone.mName.C_Str());
                if (it == nodeByName.end()) {
                    error = fmt::format("bone '{}' names no node", bone.mName.C_Str());
                    return false;
                }
                // Assimp's offset matrix is the inverse bind, mirrored here like the vertices it
                // acts on. Meshes that share a joint get the same bone back from boneFor().
                const int index = boneFor(it->second, mirror(toMat4(bone.mOffsetMatrix)));
                for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                    const aiVertexWeight& vw = bone.mWeights[w];
                    if (vw.mVertexId >= mesh.mNumVertices || vw.mWeight <= 0) continue;
                    ModelVertex& v = model.vertices[base + vw.mVertexId];
                    // Keep the four largest.
                    int slot = 0;
                    for (int k = 1; k < 4; ++k)
                        if (v.weights[k] < v.weights[slot]) slot = k;
                    // The smallest of the four gives way only to a larger newcomer. With 0.4, 0.3,
                    // 0.2 and 0.1 held, a 0.15 replaces the 0.1. Empty slots hold 0 and so fill
                    // first.
                    if (vw.mWeight > v.weights[slot]) {
                        v.weights[slot] = vw.mWeight;
                        v.joints[slot] = std::uint8_t(index);
                    }
                }
            }
            int unweighted = -1;
            for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
                ModelVertex& v = model.vertices[base + i];
                const float sum = v.weights[0] + v.weights[1] + v.weights[2] + v.weights[3];
                if (sum > 0) {
                    // Brings the sum back to 1 after weights were dropped or replaced: 0.4, 0.3,
                    // 0.2 and 0.15 add up to 1.05, and the first becomes about 0.381. The test for
                    // a positive sum keeps this from dividing by zero.
                    for (float& w : v.weights) w /= sum;
                } else {
                    // No weight at all: it stays where the mesh's node puts it.
                    if (unweighted < 0) {
                        const int carrier = animatedCarrier(node);
                        unweighted = boneFor(carrier, carrier >= 0 ? restGlobal[std::size_t(carrier)].inverse()
                                                                   : Mat4::identity(), true);
                    }
                    v.joints[0] = std::uint8_t(unweighted);
                    v.weights[0] = 1;
                }
            }
        }
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            if (face.mNumIndices != 3) continue;
            // The mirror turns every triangle over: swap two corners to keep the front face in front.
            model.indices.push_back(base + face.mIndices[0]);
            model.indices.push_back(base + face.mIndices[2]);
            model.indices.push_back(base + face.mIndices[1]);
        }
        return true;
    }

    bool clips() {
        for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
            const aiAnimation& anim = *scene.mAnimations[a];
            SkeletalClip clip;
            clip.name = anim.mName.length ? anim.mName.C_Str() : fmt::format("clip{}", a);
            // Key times are in ticks and the tracks hold seconds: tick 500 at 1000 ticks a second
            // is 0.5 s. A file that gives no rate has its ticks taken as seconds, which also
            // avoids a division by zero.
            const double tps = anim.mTicksPerSecond > 0 ? anim.mTicksPerSecond : 1.0;
            float end = 0;
            for (unsigned c = 0; c < anim.mNumChannels; ++c) {
                const aiNodeAnim& ch = *anim.mChannels[c];
                auto it = nodeByName.find(ch.mNodeName.C_Str());
                // A channel for a node outside the tree is dropped and the rest of the clip is
                // kept.
                if (it == nodeByName.end()) continue;
                const int node = it->second;
                // For files that are not glTF, `stepChannels` is empty and each track comes out
                // linear.
                auto step = [&](KeyPath p) {
                    return facts.stepChannels.count({int(a), ch.mNodeName.C_Str(), p}) ? KeyInterpolation::Step
                                                                                      : KeyInterpolation::Linear;
                };
                if (ch.mNumPositionKeys) {
                    KeyTrack t{node, KeyPath::Translation, step(KeyPath::Translation), {}, {}};
                    for (unsigned k = 0; k < ch.mNumPositionKeys; ++k) {
                        t.times.push_back(float(ch.mPositionKeys[k].mTime / tps));
                        const Vec3 v = mirror(Vec3{ch.mPositionKeys[k].mValue.x, ch.mPositionKeys[k].mValue.y,
                                                   ch.mPositionKeys[k].mValue.z});
                        // Values lie flat, three floats a key for translation and scale and four
                        // for rotation, so key k starts at 3k or 4k. `times` and `values` must
                        // grow together.
                        t.values.insert(t.values.end(), {v.x, v.y, v.z});
                    }
                    // Relies on keys being in time order, so that the last is the latest. The clip
                    // lasts until the latest key of all its tracks, and one left without tracks
                    // has length 0.
                    end = std::max(end, t.times.back());
                    clip.tracks.push_back(std::move(t));
                }
                if (ch.mNumRotationKeys) {
                    KeyTrack t{node, KeyPath::Rotation, step(KeyPath::Rotation), {}, {}};
                    for (unsigned k = 0; k < ch.mNumRotationKeys; ++k) {
                        t.times.push_back(float(ch.mRotationKeys[k].mTime / tps));
                        const aiQuaternion& q = ch.mRotationKeys[k].mValue;
                        const Quat m = mirror(Quat{q.x, q.y, q.z, q.w});
                        t.values.insert(t.values.end(), {m.x, m.y, m.z, m.w});
                    }
                    end = std::max(end, t.times.back());
                    clip.tracks.push_back(std::move(t));
                }
                if (ch.mNumScalingKeys) {
                    KeyTrack t{node, KeyPath::Scale, step(KeyPath::Scale), {}, {}};
                    for (unsigned k = 0; k < ch.mNumScalingKeys; ++k) {
                        t.times.push_back(float(ch.mScalingKeys[k].mTime / tps));
                        const aiVector3D& s = ch.mScalingKeys[k].mValue;
                        t.values.insert(t.values.end(), {s.x, s.y, s.z});
                    }
                    end = std::max(end, t.times.back());
                    clip.tracks.push_back(std::move(t));
                }
            }
            clip.length = end;
            model.clips.push_back(std::move(clip));
        }
        return true;
    }

    bool run() {
        // The node tree comes first because the name lookups and the size of `animated` depend on
        // it. `animated` must be complete before meshes(), which uses it to choose carriers, and
        // materials() must run before meshes(), which sorts by material.
        addNode(scene.mRootNode, -1);
        animated.assign(nodes.size(), false);
        int movers = 0;
        std::set<int> counted;
        for (unsigned a = 0; a < scene.mNumAnimations; ++a)
            for (unsigned c = 0; c < scene.mAnimations[a]->mNumChannels; ++c) {
                auto it = nodeByName.find(scene.mAnimations[a]->mChannels[c]->mNodeName.C_Str());
                if (it != nodeByName.end()) animated[std::size_t(it->second)] = true;
            }
        for (unsigned m = 0; m < scene.mNumMeshes; ++m)
            for (unsigned b = 0; b < scene.mMeshes[m]->mNumBones; ++b) {
                // A set of node indices, so a joint used by several meshes, or one that is also
                // animated, counts once.
                auto it = nodeByName.find(scene.mMeshes[m]->mBones[b]->mName.C_Str());
                if (it != nodeByName.end()) counted.insert(it->second);
            }
        for (std::size_t n = 0; n < animated.size(); ++n)
            if (animated[n]) counted.insert(int(n));
        movers = int(counted.size());
        // Takes the larger of what the scene shows and what the checker counted in the file, so a
        // joint that has no bone in Assimp's scene is still counted. This is a number of nodes,
        // not the length of the skeleton's bone list.
        model.boneCount = std::max(movers, facts.joints);
        if (model.boneCount > kMaxModelBones) {
            error = fmt::format("{} bones (skin joints and animated nodes); at most {}", model.boneCount, kMaxModelBones);
            return false;
        }
        materials();
        if (!meshes() || !clips()) return false;
        // The extra one leaves room for the static bone. This runs after the indices were narrowed
        // to 8 bits, but refuses the model if there are too many. The largest index let through
        // equals kMaxModelBones, so that constant must stay at 255 or below.
        if (model.skeleton.bones.size() > std::size_t(kMaxModelBones) + 1) {
            error = fmt::format("{} bones; at most {}", model.skeleton.bones.size(), kMaxModelBones);
            return false;
        }
        // Starts inside out so the first vertex sets both corners; meshes() has already refused a
        // model with no vertices. The box covers the vertices as stored, so a clip can move parts
        // beyond it.
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (const ModelVertex& v : model.vertices)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], v.position[k]);
                hi[k] = std::max(hi[k], v.position[k]);
            }
        model.boundsMin = lo;
        model.boundsMax = hi;
        return true;
    }
};

}  // namespace

int ModelAsset::clipIndex(std::string_view name) const {
    // An exact, case-sensitive match. With duplicate names the first clip wins, and -1 means there
    // is none.
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return int(i);
    return -1;
}

std::shared_ptr<ModelAsset> ModelAsset::loadAsset(Assets&, const std::string& path, const std::filesystem::path& file,
                                                  std::string& error) {
    return fromFile(file, path, error);
}

// Checks, imports, converts and then builds the coarser levels. On failure it returns null with
// `error` set to one message led by `name`, and a half-filled model is dropped with its
// shared_ptr.
std::shared_ptr<ModelAsset> ModelAsset::fromFile(const std::filesystem::path& file, const std::string& name,
                                                 std::string& error) {
    auto fail = [&](const std::string& what) -> std::shared_ptr<ModelAsset> {
        error = fmt::format("{}: {}", name, what);
        return nullptr;
    };
    std::error_code ec;
    // The overload with an error code reports an unreadable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return fail("no such model file");
    std::string ext = file.extension().string();
    // The cast to unsigned char matters: tolower() is undefined for negative values, which plain
    // char gives for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const bool gltf = ext == ".glb" || ext == ".gltf";
    GltfFacts facts;
    // Other formats go straight to Assimp, with `facts` left empty.
    if (gltf) {
        std::string what;
        GltfChecker checker(file, what);
        try {
            if (!checker.check(facts)) return fail(what);
        } catch (const std::exception& e) {
            // A value of the wrong kind where the checker reads one (a name that is a number).
            std::string why = e.what();
            if (auto p = why.find("] "); p != std::string::npos) why = why.substr(p + 2);
            return fail("bad JSON chunk: " + why);
        }
    }
    // The importer owns the scene, so it has to stay alive until the converter has copied
    // everything out. Nothing in the finished model points back into it.
    Assimp::Importer importer;
    // Bones without weights still carry rigid parts' children and clips: keep them.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_REMOVE_EMPTY_BONES, false);
    // Matches the four joint and weight slots of ModelVertex.
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    // Triangulating and sorting by primitive type leave each mesh with one kind of face, which
    // lets meshes() skip lines and points as a whole. Normals are generated only where the file
    // has none, and tangents need both normals and UVs.
    const unsigned flags = aiProcess_Triangulate | aiProcess_LimitBoneWeights | aiProcess_GenSmoothNormals |
                           aiProcess_CalcTangentSpace | aiProcess_ValidateDataStructure | aiProcess_SortByPType;
    const aiScene* scene = nullptr;
    try {
        scene = importer.ReadFile(file.string(), flags);
    } catch (const std::exception& e) {
        return fail(std::string("unreadable: ") + e.what());
    }
    // Assimp can hand back a scene flagged incomplete; it is refused like a null one, so the
    // converter can count on a root node.
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        std::string what = importer.GetErrorString();
        if (auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
        return fail(what.empty() ? "unreadable" : "unreadable: " + what);
    }
    auto model = std::make_shared<ModelAsset>();
    std::string what;
    try {
        // Initialised by position, so these values must follow the order of Converter's fields.
        // The -1 is `staticBone`, meaning not made yet.
        Converter conv{*scene, file, facts, gltf, *model, what, {}, {}, {}, {}, {}, {}, -1, {}};
        if (!conv.run()) return fail(what);
        // Comes after run() because it works from the finished full-detail level.
        model->buildLevelsOfDetail();
    } catch (const std::exception& e) {
        // Out of memory on a huge file, most likely: refused like any other damage.
        return fail(std::string("cannot be read: ") + e.what());
    }
    return model;
}

std::shared_ptr<ModelAsset> ModelAsset::placeholder(Vec3 size) {
    auto model = std::make_shared<ModelAsset>();
    model->skeleton.addNode("Placeholder", -1, {0, 0, 0}, Quat::identity(), {1, 1, 1});
    // The same form boneFor() gives parts that never move, so the box goes through skinning like
    // any other model.
    model->skeleton.bones.push_back({-1, Mat4::identity()});
    ModelMaterial m;
    m.name = "Placeholder";
    m.baseColor = {1, 0, 1, 1};
    model->materials.push_back(m);
    // Six faces, four corners each, with outward normals; wound like every model after the mirror.
    const Vec3 h{size.x * 0.5f, size.y * 0.5f, size.z * 0.5f};
    // The box stands on the ground: centred in x and z, with its bottom at y = 0. A size of (1, 2,
    // 1) has half sizes (0.5, 1, 0.5) and reaches from y = 0 to y = 2.
    const Vec3 c{0, h.y, 0};
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float sgn : {1.0f, -1.0f}) {
            const Vec3 n = axes[a] * sgn;
            // Taking the next two axes in cyclic order makes u × v point along the positive axis
            // for all three: y × z = x, z × x = y and x × y = z.
            const Vec3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            const auto base = std::uint32_t(model->vertices.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& k : corners) {
                ModelVertex vert{};
                const Vec3 p = c + Vec3{n.x * h.x, n.y * h.y, n.z * h.z} +
                               Vec3{u.x * h.x, u.y * h.y, u.z * h.z} * k[0] + Vec3{v.x * h.x, v.y * h.y, v.z * h.z} * k[1];
                std::copy_n(&p.x, 3, vert.position);
                std::copy_n(&n.x, 3, vert.normal);
                vert.tangent[0] = u.x;
                vert.tangent[1] = u.y;
                vert.tangent[2] = u.z;
                vert.tangent[3] = 1;
                vert.weights[0] = 1;
                model->vertices.push_back(vert);
            }
            // u × v = n (right-handed order): reversed when the face looks the other way.
            const bool flip = sgn < 0;
            const std::uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
            // Read backwards, the list is 3, 2, 0, 2, 1, 0: the same two triangles with their
            // winding reversed, so faces on the negative side also face outward.
            for (int i = 0; i < 6; ++i) model->indices.push_back(base + quad[flip ? 5 - i : i]);
        }
    // One level with one submesh on material 0. Six faces of four corners give 24 vertices, 36
    // indices and 12 triangles.
    model->lods.push_back({{{0, 0, std::uint32_t(model->indices.size())}}, std::uint32_t(model->indices.size() / 3), 0,
                           std::uint32_t(model->vertices.size())});
    model->boundsMin = {-h.x, 0, -h.z};
    model->boundsMax = {h.x, size.y, h.z};
    model->path = "placeholder";
    return model;
}
