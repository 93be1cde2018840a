// tests/platform/render/TestFigure.h — a small humanoid written as glTF for the model tests and the
// window benchmark: the zombie skeleton's bone names, one rounded box per bone (skinned, one weight
// each), a checker texture, and clips named as the zombie's animator states need them, plus
// "RaiseRight" (the right upper arm swung up, for the handedness check).
//
// Authored in glTF's own frame: right-handed, +Y up, the figure facing +Z, so its left side is +X.
#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/assetgen/Gltf.h"
#include "tools/assetgen/MeshBuilder.h"

namespace testfigure {

struct BoneEntry {
    const char* name;
    int parent;       ///< index in the table, -1 for the root
    glm::vec3 at;     ///< joint position in the figure's space (glTF frame)
    glm::vec3 box;    ///< size of the bone's box; zero for none
    glm::vec3 boxAt;  ///< its centre in the figure's space
};

// Left is +X in glTF's frame.
inline const std::vector<BoneEntry>& bones() {
    static const std::vector<BoneEntry> table = {
        {"Armature", -1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"Hips", 0, {0, 0.95f, 0}, {0.34f, 0.2f, 0.2f}, {0, 0.95f, 0}},
        {"Spine", 1, {0, 1.08f, 0}, {0.38f, 0.22f, 0.2f}, {0, 1.15f, 0}},
        {"Chest", 2, {0, 1.26f, 0}, {0.42f, 0.24f, 0.22f}, {0, 1.36f, 0}},
        {"Neck", 3, {0, 1.48f, 0}, {0.1f, 0.08f, 0.1f}, {0, 1.52f, 0}},
        {"Head", 4, {0, 1.56f, 0}, {0.2f, 0.24f, 0.22f}, {0, 1.68f, 0}},
        {"Jaw", 5, {0, 1.6f, 0.04f}, {0.14f, 0.05f, 0.12f}, {0, 1.58f, 0.05f}},
        {"LeftShoulder", 3, {0.08f, 1.45f, 0}, {0, 0, 0}, {0, 0, 0}},
        {"LeftUpperArm", 7, {0.25f, 1.45f, 0}, {0.1f, 0.28f, 0.1f}, {0.25f, 1.31f, 0}},
        {"LeftLowerArm", 8, {0.25f, 1.17f, 0}, {0.09f, 0.25f, 0.09f}, {0.25f, 1.045f, 0}},
        {"LeftHand", 9, {0.25f, 0.92f, 0}, {0.08f, 0.12f, 0.05f}, {0.25f, 0.86f, 0}},
        {"RightShoulder", 3, {-0.08f, 1.45f, 0}, {0, 0, 0}, {0, 0, 0}},
        {"RightUpperArm", 11, {-0.25f, 1.45f, 0}, {0.1f, 0.28f, 0.1f}, {-0.25f, 1.31f, 0}},
        {"RightLowerArm", 12, {-0.25f, 1.17f, 0}, {0.09f, 0.25f, 0.09f}, {-0.25f, 1.045f, 0}},
        {"RightHand", 13, {-0.25f, 0.92f, 0}, {0.08f, 0.12f, 0.05f}, {-0.25f, 0.86f, 0}},
        {"LeftUpperLeg", 1, {0.1f, 0.9f, 0}, {0.14f, 0.42f, 0.14f}, {0.1f, 0.69f, 0}},
        {"LeftLowerLeg", 15, {0.1f, 0.48f, 0}, {0.12f, 0.4f, 0.12f}, {0.1f, 0.28f, 0}},
        {"LeftFoot", 16, {0.1f, 0.08f, 0}, {0.12f, 0.08f, 0.24f}, {0.1f, 0.04f, 0.05f}},
        {"RightUpperLeg", 1, {-0.1f, 0.9f, 0}, {0.14f, 0.42f, 0.14f}, {-0.1f, 0.69f, 0}},
        {"RightLowerLeg", 18, {-0.1f, 0.48f, 0}, {0.12f, 0.4f, 0.12f}, {-0.1f, 0.28f, 0}},
        {"RightFoot", 19, {-0.1f, 0.08f, 0}, {0.12f, 0.08f, 0.24f}, {-0.1f, 0.04f, 0.05f}},
    };
    return table;
}

inline int boneIndex(const char* name) {
    for (std::size_t i = 0; i < bones().size(); ++i)
        if (std::string(bones()[i].name) == name) return int(i);
    return -1;
}

inline glm::quat aboutX(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)); }
inline glm::quat aboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)); }

/// A rotation channel through (time, quaternion) keys.
inline gltf::Channel turn(const char* bone, std::vector<std::pair<float, glm::quat>> keys,
                          gltf::Interpolation interp = gltf::Interpolation::Linear) {
    gltf::Channel c{boneIndex(bone), gltf::Path::Rotation, interp, {}, {}};
    for (auto& [t, q] : keys) gltf::appendKey(c, t, q);
    return c;
}

/// A swing about x (negative lifts a hanging limb forward, towards +Z), one cycle over `length`.
inline gltf::Channel swing(const char* bone, float length, float mid, float amplitude, float phase) {
    std::vector<std::pair<float, glm::quat>> keys;
    for (int k = 0; k <= 8; ++k) {
        const float t = length * float(k) / 8.0f;
        keys.push_back({t, aboutX(mid + amplitude * std::sin(6.2831853f * (float(k) / 8.0f + phase)))});
    }
    return turn(bone, keys);
}

/// `rounding` segments on each box's edges (more triangles, and something for the simplifier).
inline gltf::Document document(int rounding = 2) {
    gltf::Document doc;
    const auto& table = bones();
    gltf::Primitive body;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const BoneEntry& b = table[i];
        if (b.box.x <= 0) continue;
        gltf::Primitive box = rounding > 0 ? meshkit::makeRoundedBox(b.box, 0.02f, rounding) : meshkit::makeBox(b.box);
        box.joints.assign(box.positions.size(), glm::u16vec4(std::uint16_t(i - 1), 0, 0, 0));
        box.weights.assign(box.positions.size(), glm::vec4(1, 0, 0, 0));
        meshkit::append(body, box, meshkit::trs(b.boxAt));
    }
    body.material = 0;
    doc.meshes.push_back({"Body", {body}});
    // A checker of two greens: enough to see the texture land.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool dark = ((x / 2) + (y / 2)) % 2;
            pixels.insert(pixels.end(), {std::uint8_t(dark ? 70 : 110), std::uint8_t(dark ? 120 : 170), std::uint8_t(dark ? 60 : 90)});
        }
    doc.images.push_back({"skin", gltf::encodePng(8, 8, 3, pixels)});
    gltf::Material skin;
    skin.name = "Skin";
    skin.baseColorTexture = 0;
    skin.roughnessFactor = 0.9f;
    doc.materials.push_back(skin);

    // Nodes: the bones in table order, then the mesh node.
    gltf::Skin s{"Skin", {}, {}, 0};
    for (std::size_t i = 0; i < table.size(); ++i) {
        gltf::Node n;
        n.name = table[i].name;
        const glm::vec3 parentAt = table[i].parent >= 0 ? table[std::size_t(table[i].parent)].at : glm::vec3(0);
        n.translation = table[i].at - parentAt;
        doc.nodes.push_back(n);
        if (table[i].parent >= 0) doc.nodes[std::size_t(table[i].parent)].children.push_back(int(i));
        if (i > 0) {
            s.joints.push_back(int(i));
            s.inverseBindMatrices.push_back(glm::translate(glm::mat4(1.0f), -table[i].at));
        }
    }
    s.skeleton = 1;
    gltf::Node meshNode;
    meshNode.name = "BodyMesh";
    meshNode.mesh = 0;
    meshNode.skin = 0;
    doc.nodes.push_back(meshNode);
    doc.nodes[0].children.push_back(int(doc.nodes.size()) - 1);
    doc.skins.push_back(s);
    doc.sceneRoots = {0};

    auto anim = [&](const char* name, std::vector<gltf::Channel> channels) { doc.animations.push_back({name, channels}); };
    anim("Idle", {swing("Chest", 2.0f, 0, 3, 0), swing("LeftUpperArm", 2.0f, -60, 4, 0), swing("RightUpperArm", 2.0f, -60, 4, 0.5f)});
    anim("Walk", {swing("LeftUpperLeg", 1.2f, 0, 28, 0), swing("RightUpperLeg", 1.2f, 0, 28, 0.5f),
                  swing("LeftLowerLeg", 1.2f, 15, 15, 0.25f), swing("RightLowerLeg", 1.2f, 15, 15, 0.75f),
                  swing("LeftUpperArm", 1.2f, -75, 10, 0.5f), swing("RightUpperArm", 1.2f, -75, 10, 0)});
    anim("Run", {swing("LeftUpperLeg", 0.8f, -5, 40, 0), swing("RightUpperLeg", 0.8f, -5, 40, 0.5f),
                 swing("LeftUpperArm", 0.8f, -40, 30, 0.5f), swing("RightUpperArm", 0.8f, -40, 30, 0)});
    anim("Attack", {turn("LeftUpperArm", {{0, aboutX(-80)}, {0.35f, aboutX(-160)}, {0.55f, aboutX(-30)}, {1.2f, aboutX(-80)}}),
                    turn("RightUpperArm", {{0, aboutX(-80)}, {0.35f, aboutX(-160)}, {0.55f, aboutX(-30)}, {1.2f, aboutX(-80)}})});
    anim("HitFront", {turn("Chest", {{0, aboutX(0)}, {0.15f, aboutX(-25)}, {0.4f, aboutX(0)}})});
    anim("HitBack", {turn("Chest", {{0, aboutX(0)}, {0.15f, aboutX(25)}, {0.4f, aboutX(0)}})});
    {
        // Falls about the feet: the hips drop and turn a quarter.
        gltf::Channel drop{boneIndex("Hips"), gltf::Path::Translation, gltf::Interpolation::Linear, {}, {}};
        gltf::appendKey(drop, 0, glm::vec3(0, 0.95f, 0));
        gltf::appendKey(drop, 1.2f, glm::vec3(0, 0.15f, 0));
        gltf::appendKey(drop, 2.0f, glm::vec3(0, 0.15f, 0));
        gltf::Channel back = drop;
        anim("DeathForward", {drop, turn("Hips", {{0, aboutX(0)}, {1.2f, aboutX(88)}, {2.0f, aboutX(90)}})});
        anim("DeathBackward", {back, turn("Hips", {{0, aboutX(0)}, {1.2f, aboutX(-88)}, {2.0f, aboutX(-90)}})});
    }
    anim("RaiseRight", {turn("RightUpperArm", {{0, aboutZ(0)}, {1.0f, aboutZ(170)}})});
    return doc;
}

inline void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// Writes the figure as a .glb file.
inline void write(const std::filesystem::path& file, int rounding = 2) { writeFile(file, gltf::writeGlb(document(rounding))); }

/// An animator controller like the zombie's (Idle, Walk, Attack, Dead), as JSON text.
inline const char* zombieController() {
    return R"({
      "parameters": [{"name": "SpeedMultiplier", "type": "float", "default": 0},
                     {"name": "Attack", "type": "trigger"}, {"name": "Dead", "type": "trigger"}],
      "defaultState": "Idle",
      "states": [{"name": "Idle", "length": 2.0, "loop": true},
                 {"name": "Walk", "length": 1.2, "loop": true, "speed": 0.35, "speedParameter": "SpeedMultiplier"},
                 {"name": "Attack", "length": 1.2}, {"name": "Dead", "length": 2.0}],
      "transitions": [{"from": "*", "to": "Dead", "conditions": [{"parameter": "Dead"}], "duration": 0.15},
                      {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "SpeedMultiplier", "greater": 0.1}], "duration": 0.2},
                      {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "SpeedMultiplier", "less": 0.1}], "duration": 0.2},
                      {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attack"}], "duration": 0.1},
                      {"from": "Attack", "to": "Idle", "exitTime": 1.0, "duration": 0.2}]})";
}

}  // namespace testfigure
