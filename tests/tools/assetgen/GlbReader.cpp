// tests/tools/assetgen/GlbReader.cpp — see GlbReader.h.
#include "tests/tools/assetgen/GlbReader.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <fmt/format.h>

#include <cmath>
#include <cstring>

namespace {

// Decodes four bytes as a little-endian number, so 67 6C 54 46 (hex) gives 0x46546C67. It does no
// bounds check: the caller must know that at + 3 lies inside b.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Each byte is widened to unsigned before the shift. Left as a promoted int, a top byte of
    // 0x80 or more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Bytes per component for a glTF componentType code. Unknown codes give 0, which checkReferences
// must reject before it uses the size as a divisor.
int componentSize(int type) {
    switch (type) {
    case 5120: case 5121: return 1;
    case 5122: case 5123: return 2;
    case 5125: case 5126: return 4;
    default: return 0;
    }
}

// Types not listed here, MAT2 and MAT3 among them, give 0, and checkReferences then reports the
// accessor as having a bad type.
int typeComponents(const std::string& t) {
    if (t == "SCALAR") return 1;
    if (t == "VEC2") return 2;
    if (t == "VEC3") return 3;
    if (t == "VEC4") return 4;
    if (t == "MAT4") return 16;
    return 0;
}

// Returns an empty string when the index is acceptable and a message otherwise. An absent key also
// passes, since many glTF references are optional. With a limit of 3, the index 2 passes and 3
// fails.
std::string checkIndex(const nlohmann::json& j, const char* key, std::size_t limit, const std::string& where) {
    if (!j.contains(key)) return {};
    // The integer test comes first so that the conversions after it are only tried on a number,
    // and the sign is tested on a signed value before the conversion to size_t.
    if (!j[key].is_number_integer() || j[key].get<long long>() < 0 || j[key].get<std::size_t>() >= limit)
        return fmt::format("{}: {} {} out of range ({} exist)", where, key, j[key].dump(), limit);
    return {};
}

// An absent array counts as 0, so an index that points into it is reported as out of range.
std::size_t count(const nlohmann::json& root, const char* key) { return root.contains(key) ? root[key].size() : 0; }

// Returns the first fault found, or an empty string. The order matters: bufferViews are checked
// against the BIN chunk, then accessors against their views, and the later loops read data through
// both without repeating those bounds checks.
std::string checkReferences(const ParsedGlb& g) {
    const nlohmann::json& r = g.json;
    const std::size_t views = count(r, "bufferViews"), accessors = count(r, "accessors"), nodes = count(r, "nodes"),
                      meshes = count(r, "meshes"), materials = count(r, "materials"), textures = count(r, "textures"),
                      images = count(r, "images"), skins = count(r, "skins"), samplers = count(r, "samplers");
    // There must be exactly one buffer when a BIN chunk was read and none otherwise; a second
    // buffer is refused as well.
    if (count(r, "buffers") != (g.bin.empty() ? 0u : 1u)) return "buffers do not match the BIN chunk";
    // The chunk may be longer than the buffer because it is padded to four bytes: a byteLength of
    // 10 in a chunk of 12 passes.
    if (!g.bin.empty() && r["buffers"][0].value("byteLength", std::size_t{0}) > g.bin.size())
        return "buffer longer than the BIN chunk";
    if (!g.bin.empty() && r["buffers"][0].contains("uri")) return "the GLB buffer must not have a uri";
    for (std::size_t i = 0; i < views; ++i) {
        const auto& v = r["bufferViews"][i];
        // byteOffset is optional in glTF and defaults to 0, while byteLength is read without a
        // default.
        const std::size_t off = v.value("byteOffset", std::size_t{0}), len = v["byteLength"];
        if (off % 4 != 0) return fmt::format("bufferView {} at unaligned offset {}", i, off);
        if (off + len > g.bin.size()) return fmt::format("bufferView {} runs past the buffer", i);
    }
    for (std::size_t i = 0; i < accessors; ++i) {
        const auto& a = r["accessors"][i];
        if (auto e = checkIndex(a, "bufferView", views, fmt::format("accessor {}", i)); !e.empty()) return e;
        const int cs = componentSize(a["componentType"]), n = typeComponents(a["type"]);
        if (cs == 0 || n == 0) return fmt::format("accessor {} has a bad type", i);
        const auto& v = r["bufferViews"][a["bufferView"].get<std::size_t>()];
        const std::size_t off = a.value("byteOffset", std::size_t{0});
        // Alignment is judged on the two offsets together. A view at 4 with an accessor at 2
        // starts at byte 6, which suits 2-byte components (6 % 2 = 0) but not 4-byte ones (6 % 4 =
        // 2).
        if ((v.value("byteOffset", std::size_t{0}) + off) % static_cast<std::size_t>(cs) != 0)
            return fmt::format("accessor {} misaligned", i);
        // Elements are counted as tightly packed, as floats() also reads them: 24 VEC3 floats need
        // 24 * 4 * 3 = 288 bytes after the accessor's offset.
        if (off + a["count"].get<std::size_t>() * static_cast<std::size_t>(cs * n) > v["byteLength"].get<std::size_t>())
            return fmt::format("accessor {} runs past its bufferView", i);
    }
    for (std::size_t i = 0; i < nodes; ++i) {
        const auto& n = r["nodes"][i];
        const std::string where = fmt::format("node {}", i);
        if (auto e = checkIndex(n, "mesh", meshes, where); !e.empty()) return e;
        if (auto e = checkIndex(n, "skin", skins, where); !e.empty()) return e;
        for (const auto& c : n.value("children", nlohmann::json::array()))
            if (c.get<std::size_t>() >= nodes) return where + ": child out of range";
        if (n.contains("rotation")) {
            // Sums the squares of the components; the length may miss 1 by up to 0.001, which
            // leaves room for rounding in the stored numbers.
            double len = 0;
            for (const auto& q : n["rotation"]) len += q.get<double>() * q.get<double>();
            if (std::abs(std::sqrt(len) - 1.0) > 1e-3) return where + ": rotation is not a unit quaternion";
        }
    }
    for (std::size_t i = 0; i < meshes; ++i)
        for (const auto& p : r["meshes"][i]["primitives"]) {
            const std::string where = fmt::format("mesh {}", i);
            if (auto e = checkIndex(p, "indices", accessors, where); !e.empty()) return e;
            if (auto e = checkIndex(p, "material", materials, where); !e.empty()) return e;
            for (const auto& [name, acc] : p["attributes"].items())
                if (acc.get<std::size_t>() >= accessors) return where + ": attribute " + name + " out of range";
            if (!p["attributes"].contains("POSITION")) return where + ": no POSITION";
            const auto& pos = r["accessors"][p["attributes"]["POSITION"].get<std::size_t>()];
            if (!pos.contains("min") || !pos.contains("max")) return where + ": POSITION without min/max";
            // floats() has no bounds checks of its own, so it relies on the accessor loop above
            // having accepted this accessor.
            const std::vector<float> v = g.floats(p["attributes"]["POSITION"]);
            // The values are interleaved x, y, z, so component c is read with a stride of 3: for c
            // = 1 that is v[1], v[4], v[7] and so on.
            for (int c = 0; c < 3; ++c) {
                // Starting from the infinities lets the first value replace both bounds.
                float lo = INFINITY, hi = -INFINITY;
                for (std::size_t k = static_cast<std::size_t>(c); k < v.size(); k += 3) {
                    lo = std::min(lo, v[k]);
                    hi = std::max(hi, v[k]);
                }
                // The comparison is exact, so the bounds written as JSON text must convert back to
                // the very floats stored in the buffer.
                if (pos["min"][c].get<float>() != lo || pos["max"][c].get<float>() != hi)
                    return where + ": POSITION min/max differ from the data";
            }
        }
    for (std::size_t i = 0; i < materials; ++i) {
        const auto& m = r["materials"][i];
        for (const char* key : {"normalTexture", "occlusionTexture", "emissiveTexture"})
            if (m.contains(key)) if (auto e = checkIndex(m[key], "index", textures, "material"); !e.empty()) return e;
        if (m.contains("pbrMetallicRoughness"))
            for (const char* key : {"baseColorTexture", "metallicRoughnessTexture"})
                if (m["pbrMetallicRoughness"].contains(key))
                    if (auto e = checkIndex(m["pbrMetallicRoughness"][key], "index", textures, "material"); !e.empty()) return e;
    }
    for (std::size_t i = 0; i < textures; ++i) {
        if (auto e = checkIndex(r["textures"][i], "source", images, "texture"); !e.empty()) return e;
        if (auto e = checkIndex(r["textures"][i], "sampler", samplers, "texture"); !e.empty()) return e;
    }
    for (std::size_t i = 0; i < images; ++i) {
        const auto& im = r["images"][i];
        if (auto e = checkIndex(im, "bufferView", views, "image"); !e.empty()) return e;
        if (im.value("mimeType", "") != "image/png") return "image without mimeType image/png";
        const auto& v = r["bufferViews"][im["bufferView"].get<std::size_t>()];
        const std::size_t off = v.value("byteOffset", std::size_t{0});
        // The view's range was checked above, so its offset can be used directly. Only the first
        // four bytes of the image are compared; the picture is not decoded.
        if (std::memcmp(g.bin.data() + off, "\x89PNG", 4) != 0) return "image bytes are not a PNG";
    }
    for (std::size_t i = 0; i < skins; ++i) {
        const auto& s = r["skins"][i];
        for (const auto& j : s["joints"])
            if (j.get<std::size_t>() >= nodes) return "skin joint out of range";
        if (auto e = checkIndex(s, "inverseBindMatrices", accessors, "skin"); !e.empty()) return e;
        // Matrices pair with joints by position, so there must be one for each joint.
        if (r["accessors"][s["inverseBindMatrices"].get<std::size_t>()]["count"] != s["joints"].size())
            return "skin: inverse bind matrix count differs from joints";
    }
    for (const auto& a : r.value("animations", nlohmann::json::array())) {
        for (const auto& s : a["samplers"]) {
            if (auto e = checkIndex(s, "input", accessors, "sampler"); !e.empty()) return e;
            if (auto e = checkIndex(s, "output", accessors, "sampler"); !e.empty()) return e;
            const auto& in = r["accessors"][s["input"].get<std::size_t>()];
            if (!in.contains("min") || !in.contains("max")) return "animation input without min/max";
        }
        for (const auto& c : a["channels"]) {
            // A channel's sampler index counts within its own animation, not in the document's
            // top-level samplers, which belong to textures.
            if (auto e = checkIndex(c, "sampler", a["samplers"].size(), "channel"); !e.empty()) return e;
            if (auto e = checkIndex(c["target"], "node", nodes, "channel"); !e.empty()) return e;
        }
    }
    return {};
}

}  // namespace

int ParsedGlb::components(int accessor) const { return typeComponents(json["accessors"][static_cast<std::size_t>(accessor)]["type"]); }

// Reads count * components values in file order, starting at the view's offset plus the
// accessor's. The index and the ranges are taken as valid, which holds for a document that
// parseGlb returned without an error.
std::vector<float> ParsedGlb::floats(int accessor) const {
    const auto& a = json["accessors"][static_cast<std::size_t>(accessor)];
    const auto& v = json["bufferViews"][a["bufferView"].get<std::size_t>()];
    const std::size_t start = v.value("byteOffset", std::size_t{0}) + a.value("byteOffset", std::size_t{0});
    const int type = a["componentType"], cs = componentSize(type);
    const std::size_t n = a["count"].get<std::size_t>() * static_cast<std::size_t>(typeComponents(a["type"]));
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = bin.data() + start + i * static_cast<std::size_t>(cs);
        switch (type) {
        // The bytes are copied unchanged, which also works at any address but takes the host to be
        // little-endian like the file.
        case 5126: std::memcpy(&out[i], p, 4); break;
        case 5125: out[i] = static_cast<float>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24); break;
        case 5123: out[i] = static_cast<float>(p[0] | p[1] << 8); break;
        default: out[i] = static_cast<float>(p[0]); break;
        }
    }
    return out;
}

// Works front to back: header, JSON chunk, optional BIN chunk, version, then references. Each
// failure sets error and returns at once, so json and bin may be partly filled and callers must
// look at error first.
ParsedGlb parseGlb(const std::vector<std::uint8_t>& b) {
    ParsedGlb g;
    // 12 bytes of file header and 8 of chunk header; with these present, the reads up to offset 16
    // below stay inside the data.
    if (b.size() < 20) {
        g.error = "shorter than a GLB header";
        return g;
    }
    if (le32(b, 0) != 0x46546C67u || le32(b, 4) != 2) {
        g.error = "not a version 2 glTF binary";
        return g;
    }
    if (le32(b, 8) != b.size()) {
        g.error = fmt::format("header length {} but {} bytes", le32(b, 8), b.size());
        return g;
    }
    const std::uint32_t jsonLength = le32(b, 12);
    if (le32(b, 16) != 0x4E4F534Au || jsonLength % 4 != 0 || 20 + jsonLength > b.size()) {
        g.error = "bad JSON chunk header";
        return g;
    }
    try {
        g.json = nlohmann::json::parse(b.begin() + 20, b.begin() + 20 + jsonLength);
    } catch (const std::exception& e) {
        g.error = std::string("JSON chunk: ") + e.what();
        return g;
    }
    // If the JSON ends the file, bin stays empty and checkReferences then expects no buffers.
    std::size_t at = 20 + jsonLength;
    if (at < b.size()) {
        // The size test must come first, because le32 would otherwise read past the end of a
        // truncated chunk header.
        if (at + 8 > b.size() || le32(b, at + 4) != 0x004E4942u) {
            g.error = "bad BIN chunk header";
            return g;
        }
        const std::uint32_t binLength = le32(b, at);
        // The BIN chunk must reach exactly to the end, so further chunks are refused. With 100
        // bytes of JSON, at is 120, and a 40-byte chunk needs a file of 120 + 8 + 40 = 168 bytes.
        if (binLength % 4 != 0 || at + 8 + binLength != b.size()) {
            g.error = fmt::format("BIN chunk of {} bytes does not end the file", binLength);
            return g;
        }
        g.bin.assign(b.begin() + static_cast<std::ptrdiff_t>(at + 8), b.end());
    }
    if (g.json.value("asset", nlohmann::json::object()).value("version", "") != "2.0") {
        g.error = "asset.version is not 2.0";
        return g;
    }
    // The JSON library throws when a value has the wrong type, such as a string where a number is
    // read; that becomes an ordinary error text here.
    try {
        g.error = checkReferences(g);
    } catch (const std::exception& e) {
        g.error = std::string("malformed JSON structure: ") + e.what();
    }
    return g;
}

const aiScene* importWithAssimp(const std::vector<std::uint8_t>& bytes, std::string* error) {
    static Assimp::Importer importer;
    // The "glb" hint selects the format, since memory has no file name. Only validation is
    // requested, with no vertex joining or splitting, so tests can compare vertex and face counts
    // with the written document.
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), aiProcess_ValidateDataStructure, "glb");
    if (!scene && error) *error = importer.GetErrorString();
    return scene;
}
