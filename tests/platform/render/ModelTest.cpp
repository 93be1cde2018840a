// Models: the loader's refusals, what a model holds once read (bones, clips, levels, textures), the
// x mirror, clips driven by the animator, and the skinned frame against a CPU reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <fstream>

#include "platform/animation/AnimationPlayer.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/SkeletalPose.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ModelAsset.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "tests/platform/render/RenderTestSupport.h"
#include "tests/platform/render/TestFigure.h"
#include "tests/platform/ui/OffscreenGl.h"
#include "tests/support/SceneText.h"

namespace {

namespace fs = std::filesystem;

fs::path scratchDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("zs_model_test_" + std::to_string(::getpid())) / name;
    fs::create_directories(dir);
    return dir;
}

void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned n = unsigned(bytes[i]) << 16 | (i + 1 < bytes.size() ? unsigned(bytes[i + 1]) << 8 : 0u) |
                           (i + 2 < bytes.size() ? unsigned(bytes[i + 2]) : 0u);
        out += k[(n >> 18) & 63];
        out += k[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? k[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? k[n & 63] : '=';
    }
    return out;
}

template <class T>
void put(std::vector<std::uint8_t>& b, T v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    b.insert(b.end(), p, p + sizeof v);
}

/// A one-triangle skinned .gltf with its buffer inline: two joints, and JOINTS_0 of `joint` on
/// every vertex (out of range from 2 on). `declaredLength` other than 0 claims more bytes than
/// the buffer holds.
std::string tinySkinnedGltf(std::uint8_t joint, std::size_t declaredLength = 0) {
    std::vector<std::uint8_t> b;
    const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (float f : pos) put(b, f);                        // 36 bytes of positions
    for (int v = 0; v < 3; ++v)
        for (int k = 0; k < 4; ++k) put(b, std::uint8_t(k == 0 ? joint : 0));  // 12 bytes of joints
    for (int v = 0; v < 3; ++v)
        for (int k = 0; k < 4; ++k) put(b, k == 0 ? 1.0f : 0.0f);              // 48 bytes of weights
    const float ibm[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int m = 0; m < 2; ++m)
        for (float f : ibm) put(b, f);                    // 128 bytes of inverse binds
    const std::size_t length = declaredLength ? declaredLength : b.size();
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 2]}],
      "nodes": [{"name": "Root", "children": [1]}, {"name": "Tip", "translation": [0, 1, 0]},
                {"name": "Tri", "mesh": 0, "skin": 0}],
      "skins": [{"joints": [0, 1], "inverseBindMatrices": 3}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2}}]}],
      "buffers": [{"byteLength": )" +
           std::to_string(length) + R"(, "uri": "data:application/octet-stream;base64,)" + base64(b) + R"("}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 12},
                      {"buffer": 0, "byteOffset": 48, "byteLength": 48}, {"buffer": 0, "byteOffset": 96, "byteLength": 128}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                    {"bufferView": 1, "componentType": 5121, "count": 3, "type": "VEC4"},
                    {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC4"},
                    {"bufferView": 3, "componentType": 5126, "count": 2, "type": "MAT4"}]})";
}

/// A chain of `count` joints (each 5 cm above the last) skinning one box.
gltf::Document jointChain(int count) {
    gltf::Document doc;
    gltf::Primitive box = meshkit::makeBox({0.1f, 0.1f, 0.1f});
    box.joints.assign(box.positions.size(), glm::u16vec4(0));
    box.weights.assign(box.positions.size(), glm::vec4(1, 0, 0, 0));
    box.material = 0;
    doc.meshes.push_back({"Box", {box}});
    doc.materials.push_back({});
    gltf::Skin skin{"Chain", {}, {}, 0};
    for (int i = 0; i < count; ++i) {
        gltf::Node n;
        n.name = "J" + std::to_string(i);
        n.translation = {0, i ? 0.05f : 0.0f, 0};
        if (i + 1 < count) n.children.push_back(i + 1);
        doc.nodes.push_back(n);
        skin.joints.push_back(i);
        skin.inverseBindMatrices.push_back(glm::translate(glm::mat4(1.0f), glm::vec3(0, -0.05f * float(i), 0)));
    }
    gltf::Node mesh;
    mesh.name = "Mesh";
    mesh.mesh = 0;
    mesh.skin = 0;
    doc.nodes.push_back(mesh);
    doc.skins.push_back(skin);
    doc.sceneRoots = {0, count};
    return doc;
}

/// A world whose assets live in a scratch folder, with the zombie-like controller registered.
struct ModelWorld {
    RenderWorld w;
    fs::path dir;
    explicit ModelWorld(const std::string& name) : dir(scratchDir(name)) {
        w.assets.setRoots({dir});
        w.system<SceneManager>().setup(BuildList{}, w.assets);
        std::string error;
        auto ctl = AnimatorController::fromJson(nlohmann::json::parse(testfigure::zombieController()), "zombie.json", error);
        w.assets.put<AnimatorController>("animators/zombie.json", ctl);
    }
    int figures = 0;
    /// An object with an animator and a ModelRenderer of `file`: "Figure", then "Figure2", ...
    ModelRenderer& figure(const std::string& file, Vec3 at = {0, 0, 0}, const char* controller = "animators/zombie.json") {
        std::string error;
        const std::string name = ++figures == 1 ? std::string("Figure") : fmt::format("Figure{}", figures);
        const std::string text = fmt::format(
            R"({{"name": "S", "objects": [{{"name": "{}", "position": [{}, {}, {}], "components": [
                {{"type": "Animator", "controller": "{}"}},
                {{"type": "ModelRenderer", "model": "{}", "animator": "{}", "strideSpeed": 1}}]}}]}})",
            name, at.x, at.y, at.z, controller, file, name);
        EXPECT_TRUE(loadSceneText(w, w.assets, text, "model_test.json", error)) << error;
        return *w.findPath(name)->getComponent<ModelRenderer>();
    }
};

// ---- refusals --------------------------------------------------------------------------------------

struct Refusal {
    const char* name;
    std::function<void(const fs::path& dir)> make;  ///< writes models/bad.* into dir
    const char* file;
    const char* why;  ///< a piece of the error line
};

TEST(ModelRefusals, EachIsOneErrorLineNamingTheFileAndAPlaceholder) {
    const Refusal cases[] = {
        {"missing file", [](const fs::path&) {}, "models/absent.glb", "models/absent.glb"},
        {"bad JSON chunk",
         [](const fs::path& d) {
             auto bytes = gltf::writeGlb(testfigure::document(0));
             bytes[20] = '#';  // the JSON chunk's first byte
             testfigure::writeFile(d / "models/bad.glb", bytes);
         },
         "models/bad.glb", "bad JSON chunk"},
        {"truncated file",
         [](const fs::path& d) {
             auto bytes = gltf::writeGlb(testfigure::document(0));
             bytes.resize(bytes.size() / 2);
             testfigure::writeFile(d / "models/bad.glb", bytes);
         },
         "models/bad.glb", "truncated"},
        {"truncated buffer", [](const fs::path& d) { writeText(d / "models/bad.gltf", tinySkinnedGltf(1, 400)); },
         "models/bad.gltf", "truncated buffer 0"},
        {"bone index out of range", [](const fs::path& d) { writeText(d / "models/bad.gltf", tinySkinnedGltf(5)); },
         "models/bad.gltf", "bone index 5 out of range"},
        {"a value of the wrong kind",
         [](const fs::path& d) {
             std::string text = tinySkinnedGltf(1);
             text.replace(text.find("\"type\": \"VEC3\""), 14, "\"type\": 3");
             writeText(d / "models/bad.gltf", text);
         },
         "models/bad.gltf", "bad JSON chunk"},
        {"65 bones", [](const fs::path& d) { testfigure::writeFile(d / "models/bad.glb", gltf::writeGlb(jointChain(65))); },
         "models/bad.glb", "65 bones"},
        {"unknown clip",
         [](const fs::path& d) { testfigure::write(d / "models/bad.glb", 0); },
         "models/bad.glb", "no clip 'Fly' for the state 'Fly'"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        ModelWorld mw(std::string("refusal_") + std::to_string(&c - cases));
        c.make(mw.dir);
        std::string error;
        auto fly = AnimatorController::fromJson(
            nlohmann::json::parse(R"({"states": [{"name": "Idle", "length": 1}, {"name": "Fly", "length": 1}]})"),
            "fly.json", error);
        mw.w.assets.put<AnimatorController>("animators/fly.json", fly);
        ModelRenderer& mr = mw.figure(c.file, {0, 0, 0}, std::string(c.name) == "unknown clip" ? "animators/fly.json"
                                                                                               : "animators/zombie.json");
        mw.w.step();
        error.clear();
        mr.bind(&mw.w.assets, error);
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        ASSERT_NE(mr.drawn(), nullptr);
        EXPECT_TRUE(mr.isPlaceholder());
        EXPECT_EQ(mr.drawn()->materials.front().baseColor.g, 0.0f);  // magenta
        // Once said is enough: binding again reports nothing new.
        error.clear();
        mr.bind(&mw.w.assets, error);
        EXPECT_TRUE(error.empty()) << error;
    }
}

TEST(ModelRefusals, AWellFormedTinyFileLoads) {
    // The refusal table's hand-made file, with its joints in range, is read: the checker refuses
    // only what is wrong.
    const fs::path dir = scratchDir("tiny");
    writeText(dir / "tri.gltf", tinySkinnedGltf(1));
    std::string error;
    auto m = ModelAsset::fromFile(dir / "tri.gltf", "tri.gltf", error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_EQ(m->lods.front().triangles, 1u);
    EXPECT_EQ(m->boneCount, 2);
}

// ---- what a model holds ------------------------------------------------------------------------

struct FigureModel : ::testing::Test {
    static std::shared_ptr<ModelAsset> model;
    static void SetUpTestSuite() {
        const fs::path dir = scratchDir("figure");
        testfigure::write(dir / "figure.glb");
        std::string error;
        model = ModelAsset::fromFile(dir / "figure.glb", "figure.glb", error);
        ASSERT_NE(model, nullptr) << error;
    }
    static void TearDownTestSuite() { model.reset(); }

    /// Model-space position of a node's origin in `clip` at `seconds` (no clip: the rest pose).
    static Vec3 nodeAt(const char* node, const char* clip, float seconds) {
        LocalPose pose;
        pose.setRest(model->skeleton);
        if (clip) sampleClip(model->clips[std::size_t(model->clipIndex(clip))], seconds, pose);
        std::vector<Mat4> m;
        modelSpaceMatrices(model->skeleton, pose, m);
        return m[std::size_t(model->skeleton.find(node))].position();
    }
};
std::shared_ptr<ModelAsset> FigureModel::model;

TEST_F(FigureModel, HoldsTheBonesClipsTextureAndLevels) {
    for (const char* bone : {"Armature", "Hips", "Spine", "Chest", "Neck", "Head", "Jaw", "LeftShoulder", "LeftUpperArm",
                             "LeftLowerArm", "LeftHand", "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand",
                             "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"})
        EXPECT_GE(model->skeleton.find(bone), 0) << bone;
    // Parent first: every node's parent comes before it.
    for (int i = 0; i < model->skeleton.nodeCount(); ++i) EXPECT_LT(model->skeleton.parents[std::size_t(i)], i);
    const std::pair<const char*, float> clips[] = {{"Idle", 2.0f},   {"Walk", 1.2f},        {"Run", 0.8f},
                                                   {"Attack", 1.2f}, {"HitFront", 0.4f},    {"HitBack", 0.4f},
                                                   {"DeathForward", 2.0f}, {"DeathBackward", 2.0f}};
    for (auto [name, length] : clips) {
        const int i = model->clipIndex(name);
        ASSERT_GE(i, 0) << name;
        EXPECT_NEAR(model->clips[std::size_t(i)].length, length, 1e-4f) << name;
    }
    ASSERT_EQ(model->textures.size(), 1u);
    EXPECT_EQ(model->textures[0].width, 8);
    EXPECT_EQ(model->materials[0].baseColorTexture, 0);
    // Coarser levels have fewer triangles and use the same vertices.
    ASSERT_GE(model->lods.size(), 2u);
    for (std::size_t l = 1; l < model->lods.size(); ++l) EXPECT_LT(model->lods[l].triangles, model->lods[l - 1].triangles);
    for (std::uint32_t i : model->indices) ASSERT_LT(i, model->vertices.size());
    // Weights are normalised and joints name real bones.
    for (const ModelVertex& v : model->vertices) {
        EXPECT_NEAR(v.weights[0] + v.weights[1] + v.weights[2] + v.weights[3], 1.0f, 1e-4f);
        for (int k = 0; k < 4; ++k)
            if (v.weights[k] > 0) {
                EXPECT_LT(v.joints[k], model->skeleton.bones.size());
            }
    }
    // Standing on the ground, centred.
    EXPECT_NEAR(model->boundsMin.y, 0.0f, 0.01f);
    EXPECT_NEAR(model->boundsMax.y, 1.8f, 0.02f);
}

/// The run of vertices `level` declares, checked against the indices it draws: every index
/// inside the run and, for a coarser level, every vertex of the run used (a level transforms its
/// own vertices, no others).
void expectOwnVertexRun(const ModelAsset& m, const ModelLod& level, bool tight, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(level.submeshes.empty());
    ASSERT_LE(std::size_t(level.firstVertex) + level.vertexCount, m.vertices.size());
    std::vector<bool> used(level.vertexCount, false);
    for (const ModelSubmesh& sub : level.submeshes)
        for (std::uint32_t i = sub.firstIndex; i < sub.firstIndex + sub.indexCount; ++i) {
            const std::uint32_t v = m.indices[i];
            ASSERT_GE(v, level.firstVertex);
            ASSERT_LT(v, level.firstVertex + level.vertexCount);
            used[v - level.firstVertex] = true;
        }
    if (tight) {
        EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
    }
}

TEST_F(FigureModel, EachLevelDrawsFromItsOwnRunOfVertices) {
    for (std::size_t l = 0; l < model->lods.size(); ++l)
        expectOwnVertexRun(*model, model->lods[l], l > 0, "level " + std::to_string(l));
    // The coarser levels' copies are skinned as the originals: same weights and joints somewhere
    // in the full level (a copy made before the weights were read would be the rest pose's).
    for (std::size_t l = 1; l < model->lods.size(); ++l) {
        const ModelLod& lod = model->lods[l];
        for (std::uint32_t v = lod.firstVertex; v < lod.firstVertex + lod.vertexCount; v += 7) {
            const ModelVertex& c = model->vertices[v];
            bool found = false;
            for (std::uint32_t o = 0; o < model->lods[0].vertexCount && !found; ++o)
                found = std::memcmp(&model->vertices[o], &c, sizeof(ModelVertex)) == 0;
            EXPECT_TRUE(found) << "level " << l << " vertex " << v;
        }
    }
}

TEST_F(FigureModel, MirrorsXSoTheRightHandIsOnTheRight) {
    // Authored at glTF −X, the figure's right side is the engine's +x.
    EXPECT_GT(nodeAt("RightHand", nullptr, 0).x, 0.2f);
    EXPECT_LT(nodeAt("LeftHand", nullptr, 0).x, -0.2f);
    // Raised, the right hand goes up on the right; the left stays down on the left.
    const Vec3 raised = nodeAt("RightHand", "RaiseRight", 1.0f);
    EXPECT_GT(raised.x, 0.15f);
    EXPECT_GT(raised.y, 1.8f);
    EXPECT_LT(nodeAt("LeftHand", "RaiseRight", 1.0f).y, 1.0f);
    // A fall forward puts the head in front (+z), a fall backward behind it.
    EXPECT_GT(nodeAt("Head", "DeathForward", 2.0f).z, 0.4f);
    EXPECT_LT(nodeAt("Head", "DeathBackward", 2.0f).z, -0.4f);
    // The mesh turned with it: the vertices of the right hand's box sit at +x.
    int right = 0;
    for (const ModelVertex& v : model->vertices)
        if (v.position[1] < 0.92f && v.position[1] > 0.8f && v.position[0] > 0.2f) ++right;
    EXPECT_GT(right, 0);
}

// A crate: a plain box of twelve triangles and rounded battens of another material, written as a
// model and read back.
std::shared_ptr<ModelAsset> crateWithBattens(const fs::path& dir, int battenSegments, std::string& error) {
    gltf::Document doc;
    gltf::Primitive core = meshkit::makeBox({0.9f, 0.9f, 0.9f});
    core.material = 0;
    gltf::Primitive battens;
    for (int i = 0; i < 4; ++i)
        meshkit::append(battens, meshkit::makeRoundedBox({0.08f, 1.0f, 0.08f}, 0.03f, battenSegments),
                        meshkit::trs({i % 2 ? 0.46f : -0.46f, 0, i / 2 ? 0.46f : -0.46f}));
    battens.material = 1;
    doc.meshes.push_back({"Crate", {core, battens}});
    doc.materials.resize(2);
    doc.nodes.resize(1);
    doc.nodes[0].name.assign("Crate");  // not = "Crate": GCC 12 warns falsely (-Wrestrict) on that
    doc.nodes[0].mesh = 0;
    doc.sceneRoots = {0};
    testfigure::writeFile(dir / "crate.glb", gltf::writeGlb(doc));
    return ModelAsset::fromFile(dir / "crate.glb", "crate.glb", error);
}

TEST(ModelLevels, CoarserLevelsKeepEveryPart) {
    // Battens fine enough for the crate to be worth levels: the simplifier may thin them, but the
    // box must not vanish from any level.
    std::string error;
    auto m = crateWithBattens(scratchDir("levels"), 24, error);
    ASSERT_TRUE(m) << error;
    ASSERT_GE(m->lods.front().triangles, 4000u);
    ASSERT_GE(m->lods.size(), 2u);
    for (const ModelLod& l : m->lods) {
        ASSERT_EQ(l.submeshes.size(), 2u);
        for (const ModelSubmesh& sub : l.submeshes) EXPECT_GT(sub.indexCount, 0u) << "material " << sub.material;
        // One after another: a level draws its depth with one call.
        EXPECT_EQ(l.submeshes[1].firstIndex, l.submeshes[0].firstIndex + l.submeshes[0].indexCount);
    }
}

TEST(ModelLevels, ASmallRigidPropGetsOnlyTheGentleLevel) {
    // Simplified hard, a prop of a few hundred triangles made of small closed pieces falls apart
    // into shards; it gets at most the first level, of a couple of percent's error.
    std::string error;
    auto fine = crateWithBattens(scratchDir("levels-fine"), 24, error);
    auto small = crateWithBattens(scratchDir("levels-small"), 4, error);
    ASSERT_TRUE(fine && small) << error;
    EXPECT_LT(small->lods.front().triangles, 4000u);
    EXPECT_LE(small->lods.size(), 2u);
    EXPECT_GT(fine->lods.size(), 2u);
}

// ---- animator-driven clips (no GPU) ------------------------------------------------------------------

struct Driven : ::testing::Test {
    ModelWorld mw{"driven"};
    ModelRenderer* mr = nullptr;
    Animator* anim = nullptr;
    LocalPose a, b;
    std::vector<Mat4> m;
    void SetUp() override {
        testfigure::write(mw.dir / "models/figure.glb", 0);
        mr = &mw.figure("models/figure.glb");
        anim = mw.w.findPath("Figure")->getComponent<Animator>();
        mw.w.step();
    }
    /// One frame: the world steps, then the renderer's side poses (as the window does).
    void frame(Vec3 eye = {0, 1.6f, 5}) {
        mw.w.step();
        std::string error;
        mr->bind(&mw.w.assets, error);
        ASSERT_TRUE(error.empty()) << error;
        mr->updatePose(mw.w.clock().timePrecise(), eye, a, b, m);
    }
    std::vector<std::string> clipNames() {
        std::vector<std::string> out;
        for (const auto& c : mr->lastClips()) out.push_back(c.name);
        return out;
    }
};

TEST_F(Driven, StatesPlayTheirClipsAndCrossfade) {
    frame();
    EXPECT_EQ(clipNames(), std::vector<std::string>{"Idle"});
    anim->setFloat("SpeedMultiplier", 1);
    frame();
    frame();
    // Fading from Idle into Walk: both, weights summing to one.
    auto mixed = mr->lastClips();
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].name, "Idle");
    EXPECT_EQ(mixed[1].name, "Walk");
    EXPECT_NEAR(mixed[0].weight + mixed[1].weight, 1.0f, 1e-5f);
    EXPECT_GT(mixed[1].weight, 0.0f);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(clipNames(), std::vector<std::string>{"Walk"});
}

TEST_F(Driven, TheWalkRateFollowsTheGroundSpeed) {
    anim->setFloat("SpeedMultiplier", 1);
    for (int i = 0; i < 30; ++i) frame();
    // Moving at 2 m/s with a stride speed of 1 m/s: two seconds of walk clip per second.
    SceneObject& fig = *mw.w.findPath("Figure");
    float before = mr->lastClips().front().seconds;
    for (int i = 0; i < 30; ++i) {
        fig.transform().setPosition(fig.transform().position() + Vec3{0, 0, 2.0f / 60.0f});
        frame();
    }
    before = mr->lastClips().front().seconds;
    for (int i = 0; i < 12; ++i) {
        fig.transform().setPosition(fig.transform().position() + Vec3{0, 0, 2.0f / 60.0f});
        frame();
    }
    float advanced = mr->lastClips().front().seconds - before;
    if (advanced < 0) advanced += 1.2f;
    EXPECT_NEAR(advanced, 0.4f, 0.03f);  // 12 frames × 2/60 s
    // Standing still, the feet stop.
    for (int i = 0; i < 30; ++i) frame();
    before = mr->lastClips().front().seconds;
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_NEAR(mr->lastClips().front().seconds, before, 0.01f);
}

TEST_F(Driven, DeadFallsAwayFromTheShotAndStaysDown) {
    // The eye in front (+z): it falls on its back (one in three by identity falls forward).
    anim->setTrigger("Dead");
    frame({0, 1.6f, 5});
    for (int i = 0; i < 20; ++i) frame();
    ASSERT_EQ(clipNames().size(), 1u);
    const std::string fall = clipNames().front();
    EXPECT_TRUE(fall == "DeathBackward" || fall == "DeathForward") << fall;
    for (int i = 0; i < 200; ++i) frame();
    const std::vector<float> lying = mr->palette();
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(mr->palette(), lying);  // the last pose, held
    EXPECT_EQ(clipNames().front(), fall);
}

TEST_F(Driven, AStateMayNameAnotherClip) {
    std::string error;
    auto ctl = AnimatorController::fromJson(
        nlohmann::json::parse(R"({"states": [{"name": "Lurch", "length": 0.8, "loop": true, "clip": "Run"}]})"),
        "lurch.json", error);
    ASSERT_TRUE(ctl) << error;
    anim->controller = ctl;
    frame();
    EXPECT_EQ(clipNames(), std::vector<std::string>{"Run"});
}

// ---- clips played by an AnimationPlayer (no GPU) ----------------------------------------------------

/// A figure moved by an AnimationPlayer whose "raise" clip is the model's "RaiseRight" (1 s in the
/// model) stretched to 2 s, and whose "idle" clip is the model's "Idle".
struct Played : ::testing::Test {
    ModelWorld mw{"played"};
    ModelRenderer* mr = nullptr;
    AnimationPlayer* player = nullptr;
    LocalPose a, b;
    std::vector<Mat4> m;
    void SetUp() override {
        testfigure::write(mw.dir / "models/figure.glb", 0);
        std::string error;
        ASSERT_TRUE(loadSceneText(mw.w, mw.w.assets, R"({"name": "S", "objects": [{"name": "Gun", "components": [
            {"type": "AnimationPlayer", "playAutomatically": false,
             "clips": [{"name": "RaiseRight", "length": 2.0}, {"name": "Idle", "length": 2.0, "loop": true}]},
            {"type": "ModelRenderer", "model": "models/figure.glb", "player": "Gun"}]}]})",
                                  "played.json", error))
            << error;
        mr = mw.w.findPath("Gun")->getComponent<ModelRenderer>();
        player = mw.w.findPath("Gun")->getComponent<AnimationPlayer>();
    }
    void pose() {
        std::string error;
        mr->bind(&mw.w.assets, error);
        ASSERT_TRUE(error.empty()) << error;
        mr->updatePose(0, {0, 1.6f, 5}, a, b, m);
    }
    /// How far the right upper arm's bone is turned from its bind pose, degrees (the trace of its
    /// rotation, so the loader's x mirror does not matter).
    float armTurn() const {
        const Skeleton& sk = mr->drawn()->skeleton;
        const int node = sk.find("RightUpperArm");
        for (std::size_t i = 0; i < sk.bones.size(); ++i)
            if (sk.bones[i].node == node) {
                const float* p = &mr->palette()[12 * i];
                return glm::degrees(std::acos(std::clamp((p[0] + p[5] + p[10] - 1) / 2, -1.0f, 1.0f)));
            }
        ADD_FAILURE() << "no bone for RightUpperArm";
        return 0;
    }
};

TEST_F(Played, APlayingClipPosesTheModelAtThePlayersTimeScaledToTheModelsClip) {
    pose();
    EXPECT_NEAR(armTurn(), 0.0f, 0.1f);  // nothing plays: the rest pose
    EXPECT_TRUE(mr->lastClips().empty());

    // 1 s into the player's 2 s clip is half the model's 1 s turn of 170 degrees.
    player->play("RaiseRight");
    player->setTime("RaiseRight", 1.0f);
    pose();
    ASSERT_EQ(mr->lastClips().size(), 1u);
    EXPECT_EQ(mr->lastClips()[0].name, "RaiseRight");
    EXPECT_NEAR(mr->lastClips()[0].seconds, 0.5f, 1e-5f);
    EXPECT_NEAR(armTurn(), 85.0f, 0.5f);

    // The world's steps move it on: 30 frames of a 60 Hz world are a quarter of the model's clip.
    for (int i = 0; i < 30; ++i) mw.w.step();
    pose();
    EXPECT_NEAR(armTurn(), 85.0f + 170.0f * 0.25f, 2.0f);

    // Stopped, the model is back at rest.
    player->stop();
    pose();
    EXPECT_NEAR(armTurn(), 0.0f, 0.1f);
}

TEST_F(Played, AClipFadingInFromNothingEasesOutOfTheRestPose) {
    player->setTime("RaiseRight", 1.0f);  // the model's 0.5 s: 85 degrees
    player->crossFade("RaiseRight", 1.0f);
    for (int i = 0; i < 15; ++i) mw.w.step();  // a quarter second: weight ~0.25, the clip moved on
    pose();
    ASSERT_EQ(mr->lastClips().size(), 1u);
    const float w = mr->lastClips()[0].weight;
    const float full = 170.0f * mr->lastClips()[0].seconds;
    EXPECT_GT(w, 0.15f);
    EXPECT_LT(w, 0.35f);
    EXPECT_NEAR(armTurn(), w * full, 3.0f);
}

TEST(PlayedRefusal, APlayerClipTheModelLacksIsOneErrorLineAndAPlaceholder) {
    ModelWorld mw("played_refusal");
    testfigure::write(mw.dir / "models/figure.glb", 0);
    std::string error;
    ASSERT_TRUE(loadSceneText(mw.w, mw.w.assets, R"({"name": "S", "objects": [{"name": "Gun", "components": [
        {"type": "AnimationPlayer", "clips": [{"name": "fire", "length": 0.1}]},
        {"type": "ModelRenderer", "model": "models/figure.glb", "player": "Gun"}]}]})",
                              "played.json", error))
        << error;
    ModelRenderer& mr = *mw.w.findPath("Gun")->getComponent<ModelRenderer>();
    mr.bind(&mw.w.assets, error);
    EXPECT_NE(error.find("models/figure.glb"), std::string::npos) << error;
    EXPECT_NE(error.find("'fire'"), std::string::npos) << error;
    EXPECT_TRUE(mr.isPlaceholder());
    std::string again;
    mr.bind(&mw.w.assets, again);
    EXPECT_TRUE(again.empty()) << again;  // said once
}

TEST(ModelHeadless, AWorldWithoutTheWindowsRendererLoadsNoModel) {
    // Nothing but the renderer loads models: stepping the world (a headless run) reads no file,
    // so even a missing one says nothing.
    ModelWorld mw("headless");
    LogCapture log;
    ModelRenderer& mr = mw.figure("models/missing.glb");
    for (int i = 0; i < 30; ++i) mw.w.step();
    EXPECT_EQ(mr.drawn(), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
}

// ---- frames on the offscreen driver ------------------------------------------------------------------

constexpr int kW = 160, kH = 120;

struct ModelFrame : ::testing::Test {
    OffscreenGl gl;
    Renderer renderer;
    ModelWorld mw{"frame"};
    Camera* eye = nullptr;
    void SetUp() override {
        std::string error;
        if (!gl.open(kW, kH, error)) GTEST_SKIP() << error;
        ASSERT_TRUE(renderer.init(error)) << error;
        testfigure::write(mw.dir / "models/figure.glb", 1);
        SceneObject& e = mw.w.create("Eye");
        eye = &e.add<Camera>();
        eye->isMain = true;
        eye->backgroundColor = {0, 0, 0, 1};
        // A black frame without the sky's gradient: every lit pixel is the model's.
        eye->clearFlags = CameraClear::Depth;
        // Behind the figure, looking the way it faces: its right is the picture's right.
        e.transform().setPosition({0, 1.0f, -2.5f});
        // The sun over the camera's shoulder: the faces the camera sees are lit, none drawn black.
        SceneObject& sun = mw.w.create("Sun");
        sun.add<Light>().kind = LightKind::Directional;
        sun.transform().setEulerAngles({35, 20, 0});
    }
    void TearDown() override { renderer.shutdown(); }
    Picture frame() {
        // At the window's full resolution: the pictures are compared pixel by pixel with the
        // CPU's reference, which an upscaled scene would blur.
        renderer.renderScale = 1;
        renderer.draw(mw.w, kW, kH);
        return {kW, kH, renderer.readPixels(kW, kH)};
    }
};

/// Pixels lit (not the black background).
std::vector<bool> coverage(const Picture& p) {
    std::vector<bool> out(std::size_t(p.width * p.height));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const auto c = p.at(x, y);
            out[std::size_t(y * p.width + x)] = c.r + c.g + c.b > 0;  // the background is black
        }
    return out;
}

/// The model's triangles skinned on the CPU with the renderer's palette and filled by pixel
/// centres: the reference silhouette.
std::vector<bool> cpuSilhouette(const ModelAsset& model, const ModelRenderer& mr, const Mat4& viewProjection) {
    // The level the frame was drawn with.
    const ModelLod& lod = model.lods[std::size_t(mr.drawnLevel)];
    const Mat4 world = mr.transform().localToWorldMatrix();
    const std::vector<float>& pal = mr.palette();
    std::vector<Vec3> screen(model.vertices.size());
    for (std::size_t i = 0; i < model.vertices.size(); ++i) {
        const ModelVertex& v = model.vertices[i];
        Vec3 p{0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            if (v.weights[k] <= 0) continue;
            const float* b = &pal[std::size_t(v.joints[k]) * 12];
            Mat4 bone;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) bone.at(r, c) = b[r * 4 + c];
            p += (world * bone).multiplyPoint3x4({v.position[0], v.position[1], v.position[2]}) * v.weights[k];
        }
        const Vec4 clip = viewProjection * Vec4{p.x, p.y, p.z, 1};
        screen[i] = {(clip.x / clip.w * 0.5f + 0.5f) * kW, (0.5f - clip.y / clip.w * 0.5f) * kH, 0};
    }
    std::vector<bool> out(std::size_t(kW * kH));
    for (const ModelSubmesh& sub : lod.submeshes)
        for (std::uint32_t t = sub.firstIndex; t + 2 < sub.firstIndex + sub.indexCount; t += 3) {
            const Vec3 a = screen[model.indices[t]], b = screen[model.indices[t + 1]], c = screen[model.indices[t + 2]];
            const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::abs(area) < 1e-9f) continue;
            const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x})))),
                      x1 = std::min(kW - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
            const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y})))),
                      y1 = std::min(kH - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                    const float w0 = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
                    const float w1 = (c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x);
                    const float w2 = (a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x);
                    if ((w0 >= 0 && w1 >= 0 && w2 >= 0) || (w0 <= 0 && w1 <= 0 && w2 <= 0))
                        out[std::size_t(y * kW + x)] = true;
                }
        }
    return out;
}

TEST_F(ModelFrame, GpuSkinningMatchesTheCpuReference) {
    ModelRenderer& mr = mw.figure("models/figure.glb", {0, 0, 0});
    Animator* anim = mw.w.findPath("Figure")->getComponent<Animator>();
    anim->setFloat("SpeedMultiplier", 1);
    for (int i = 0; i < 40; ++i) mw.w.step();
    const Picture p = frame();
    ASSERT_NE(mr.drawn(), nullptr);
    ASSERT_FALSE(mr.isPlaceholder());
    EXPECT_EQ(mr.lastClips().back().name, "Walk");
    const Mat4 vp = eye->projectionMatrix(float(kW) / float(kH)) * eye->viewMatrix();
    const auto gpu = coverage(p), cpu = cpuSilhouette(*mr.drawn(), mr, vp);
    int both = 0, either = 0;
    for (std::size_t i = 0; i < gpu.size(); ++i) {
        both += gpu[i] && cpu[i];
        either += gpu[i] || cpu[i];
    }
    ASSERT_GT(either, 400);  // a figure, not a speck
    EXPECT_GT(double(both) / double(either), 0.9) << both << " of " << either;
    std::string error;
    if (const char* out = std::getenv("ZS_MODEL_TEST_PNG")) writePng(out, kW, kH, p.rgba, error);
}

TEST_F(ModelFrame, TheRaisedRightHandIsOnThePicturesRight) {
    std::string error0;
    auto raise = AnimatorController::fromJson(
        nlohmann::json::parse(R"({"states": [{"name": "RaiseRight", "length": 1}]})"), "raise.json", error0);
    mw.w.assets.put<AnimatorController>("animators/raise.json", raise);
    mw.figure("models/figure.glb", {0, 0, 0}, "animators/raise.json");
    for (int i = 0; i < 80; ++i) mw.w.step();
    const Picture p = frame();
    // The highest lit row of each half (away from the centre line the head stands on): the raised
    // arm reaches well above the head on the right, nothing does on the left.
    auto top = [&](int x0, int x1) {
        for (int y = 0; y < kH; ++y)
            if (p.countDifferent(x0, y, x1 - x0, 1, {0, 0, 0, 255}, 12) > 0) return y;
        return kH;
    };
    const int right = top(kW / 2 + 5, kW), left = top(0, kW / 2 - 5);  // the head is ±4 pixels wide
    EXPECT_LT(right + 6, left) << right << " " << left;
    EXPECT_LT(left, kH);
}

TEST_F(ModelFrame, AHordeIsAFewInstancedDrawsAndFarOnesUseCoarserLevels) {
    for (int i = 0; i < 40; ++i) mw.figure("models/figure.glb", {float(i % 8) - 3.5f, 0, 3.0f + 4.0f * float(i / 8)});
    mw.w.step();
    frame();
    const RenderStats s = renderer.stats();
    EXPECT_EQ(s.models, 40);
    // One material: one draw per level of detail in use, not one per figure.
    EXPECT_LE(s.drawCalls, 3 + 1);  // + the sky
    const auto& lods = mw.w.findPath("Figure")->getComponent<ModelRenderer>()->drawn()->lods;
    EXPECT_LT(s.triangles, std::int64_t(lods.front().triangles) * 40);
    EXPECT_GT(s.triangles, std::int64_t(lods.back().triangles) * 40 - 1);
}

TEST_F(ModelFrame, FarFiguresArePosedLessOften) {
    ModelRenderer& nearby = mw.figure("models/figure.glb", {0, 0, -1.2f});  // 1.3 m from the eye
    ModelRenderer& far = mw.figure("models/figure.glb", {0, 0, 80.0f});
    int nearPoses = 0, farPoses = 0;
    std::uint64_t lastNear = 0, lastFar = 0;
    for (int i = 0; i < 16; ++i) {
        mw.w.step();
        frame();
        nearPoses += nearby.posedFrame != lastNear;
        farPoses += far.posedFrame != lastFar;
        lastNear = nearby.posedFrame;
        lastFar = far.posedFrame;
    }
    EXPECT_EQ(nearPoses, 16);
    EXPECT_LE(farPoses, 5);  // every fourth frame, and the first
    EXPECT_GE(farPoses, 4);
}

TEST_F(ModelFrame, WhatOnlyAnOverviewCameraSeesIsNeitherPosedNorDrawn) {
    // A top-down orthographic camera over a wide area (a minimap shows markers, not models) and
    // the main view looking down +z: one figure in the main view, one only in the overview.
    SceneObject& top = mw.w.create("Overview");
    Camera& overview = top.add<Camera>();
    overview.orthographic = true;
    overview.orthographicSize = 60;
    overview.depth = 1;
    overview.clearFlags = CameraClear::Depth;
    top.transform().setPosition({0, 50, 0});
    top.transform().setEulerAngles({90, 0, 0});
    ModelRenderer& inView = mw.figure("models/figure.glb", {0, 0, 3});
    ModelRenderer& aside = mw.figure("models/figure.glb", {-30, 0, -10});
    for (int i = 0; i < 4; ++i) {
        mw.w.step();
        frame();
    }
    EXPECT_TRUE(inView.posed);
    EXPECT_FALSE(aside.posed);
    EXPECT_EQ(renderer.stats().models, 1);
}

TEST_F(ModelFrame, MaskedMaterialsCutAwayWhatTheirAlphaLeavesOut) {
    // Two boards side by side: the left one's material is masked with an alpha under its cutoff
    // (torn cloth, a grille), the right one's is opaque with the same alpha.
    gltf::Document doc;
    for (int k = 0; k < 2; ++k) {
        gltf::Primitive board = meshkit::makeBox({0.6f, 1.2f, 0.05f});
        meshkit::transform(board, meshkit::trs({k ? -0.4f : 0.4f, 1.0f, 0}));  // glTF +x is the left
        board.material = k;
        gltf::Material mat;
        mat.baseColorFactor = {0.8f, 0.8f, 0.8f, 0.3f};
        mat.alphaMask = k == 0;
        mat.alphaCutoff = 0.5f;
        doc.materials.push_back(mat);
        doc.meshes.emplace_back();
        doc.meshes.back().primitives.push_back(board);
        doc.nodes.emplace_back();
        doc.nodes.back().mesh = k;
    }
    doc.sceneRoots = {0, 1};
    testfigure::writeFile(mw.dir / "models/boards.glb", gltf::writeGlb(doc));
    ModelRenderer& mr = mw.figure("models/boards.glb");
    mr.animator = Ref<Animator>();  // a prop: no clips, its rest pose
    mw.w.step();
    const Picture p = frame();
    ASSERT_FALSE(mr.isPlaceholder());
    EXPECT_GT(mr.drawn()->materials[0].alphaCutoff, 0.4f);
    EXPECT_EQ(mr.drawn()->materials[1].alphaCutoff, 0.0f);
    // Seen from behind, the engine's left is the picture's left.
    EXPECT_LT(p.countDifferent(0, 0, kW / 2, kH, {0, 0, 0, 255}, 12), 10);
    EXPECT_GT(p.countDifferent(kW / 2, 0, kW / 2, kH, {0, 0, 0, 255}, 12), 300);
}

TEST_F(ModelFrame, AMaskedSheetCastsTheShadowOfWhatItsAlphaKeeps) {
    // A red sheet a metre over white ground, textured half opaque and half cut away (alpha under
    // its cutoff), in a sun from behind and above: its shadow falls just past it on the ground.
    // Only the kept half may shade the ground; the cut half's place in the shadow stays lit.
    gltf::Document doc;
    gltf::Primitive sheet;
    sheet.positions = {{-0.6f, 1, -0.3f}, {0.6f, 1, -0.3f}, {0.6f, 1, 0.3f}, {-0.6f, 1, 0.3f}};
    sheet.normals.assign(4, {0, 1, 0});
    sheet.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    sheet.indices = {0, 2, 1, 0, 3, 2};
    sheet.material = 0;
    std::vector<std::uint8_t> texels;
    for (int x = 0; x < 8; ++x) texels.insert(texels.end(), {255, 255, 255, std::uint8_t(x < 4 ? 255 : 0)});
    doc.images.push_back({"half", gltf::encodePng(8, 1, 4, texels)});
    gltf::Material mat;
    mat.baseColorFactor = {1, 0, 0, 1};
    mat.baseColorTexture = 0;
    mat.alphaMask = true;
    mat.alphaCutoff = 0.5f;
    mat.doubleSided = true;
    doc.materials.push_back(mat);
    doc.meshes.push_back({"Sheet", {sheet}});
    doc.nodes.resize(1);
    doc.nodes[0].mesh = 0;
    doc.sceneRoots = {0};
    testfigure::writeFile(mw.dir / "models/sheet.glb", gltf::writeGlb(doc));
    ModelRenderer& mr = mw.figure("models/sheet.glb");
    mr.animator = Ref<Animator>();  // a prop: its rest pose
    SceneObject& ground = mw.w.create("Ground");
    MeshRenderer& g = ground.add<MeshRenderer>();
    g.mesh = PrimitiveMesh::Plane;
    g.size = {20, 1, 20};
    // Straight down on it; the camera that clears its colour is the one shadows are fitted to.
    eye->transform().setPosition({0, 4, 0.3f});
    eye->transform().setEulerAngles({90, 0, 0});
    eye->clearFlags = CameraClear::SolidColor;
    mw.w.findPath("Sun")->transform().setEulerAngles({60, 0, 0});
    for (int i = 0; i < 3; ++i) mw.w.step();
    const Picture p = frame();
    ASSERT_FALSE(mr.isPlaceholder());
    const Mat4 vp = eye->projectionMatrix(float(kW) / float(kH)) * eye->viewMatrix();
    auto look = [&](Vec3 at) {
        const Vec4 c = vp * Vec4{at.x, at.y, at.z, 1};
        const int x = int((c.x / c.w * 0.5f + 0.5f) * kW), y = int((0.5f - c.y / c.w * 0.5f) * kH);
        int r = 0, sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const auto px = p.at(std::clamp(x + dx, 0, kW - 1), std::clamp(y + dy, 0, kH - 1));
                r += px.r - (px.g + px.b) / 2;
                sum += px.r + px.g + px.b;
            }
        return std::pair{r / 9, sum / 9};  // redness, brightness
    };
    // Which half the texture keeps (glTF mirrors into the engine's x): the red one.
    const float kept = look({0.3f, 1, 0}).first > look({-0.3f, 1, 0}).first ? 0.3f : -0.3f;
    EXPECT_GT(look({kept, 1, 0}).first, 60);
    EXPECT_LT(look({-kept, 1, 0}).first, 20);  // the ground shows through the cut half
    const int open = look({0, 0, -1.5f}).second;
    const int shaded = look({kept, 0, 0.62f}).second, cut = look({-kept, 0, 0.62f}).second;
    EXPECT_LT(shaded, open * 8 / 10) << "the kept half shades the ground";
    EXPECT_GT(cut, open * 9 / 10) << "the cut half casts no shadow";
}

TEST_F(ModelFrame, AMissingModelIsOneErrorLineAndAMagentaBox) {
    LogCapture log;
    for (int i = 0; i < 3; ++i) mw.figure("models/none.glb", {float(i) - 1, 0, 0});
    mw.w.step();
    Picture p = frame();
    frame();
    EXPECT_EQ(log.count(LogLevel::Error, "models/none.glb"), 1) << log.count(LogLevel::Error);
    EXPECT_GT(p.countNear(0, 0, kW, kH, {200, 0, 200, 255}, 90), 200);
}

// ---- the generated zombies -----------------------------------------------------------------------

/// The game's data and generated folders, as the program finds them.
void useGameAssets(ModelWorld& mw) {
    mw.w.assets.setRoots({Application::defaultDataDir(), Application::defaultGeneratedDir()});
    std::string error;
    auto ctl = mw.w.assets.load<AnimatorController>("animators/zombie.json", error);
    ASSERT_TRUE(ctl) << error;
}

TEST(GeneratedZombie, EachVariantHasTheBonesAndClipsTheAnimatorDataUses) {
    Assets assets({Application::defaultDataDir(), Application::defaultGeneratedDir()});
    std::string error;
    auto ctl = assets.load<AnimatorController>("animators/zombie.json", error);
    ASSERT_TRUE(ctl) << error;
    for (const char* file : {"models/zombie_a.glb", "models/zombie_b.glb", "models/zombie_c.glb", "models/zombie_d.glb"}) {
        SCOPED_TRACE(file);
        auto m = assets.load<ModelAsset>(file, error);
        ASSERT_TRUE(m) << error;
        for (const char* bone : {"Armature", "Hips", "Spine", "Chest", "Neck", "Head", "Jaw", "LeftShoulder",
                                 "LeftUpperArm", "LeftLowerArm", "LeftHand", "RightShoulder", "RightUpperArm",
                                 "RightLowerArm", "RightHand", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot",
                                 "RightUpperLeg", "RightLowerLeg", "RightFoot"})
            EXPECT_GE(m->skeleton.find(bone), 0) << bone;
        EXPECT_LE(m->boneCount, kMaxModelBones);
        // Every state of the controller has its clip, of the controller's length; the Dead state
        // falls with one of the two deaths.
        for (const AnimatorState& st : ctl->states) {
            if (st.name == "Dead") {
                for (const char* fall : {"DeathForward", "DeathBackward"}) {
                    const int c = m->clipIndex(fall);
                    ASSERT_GE(c, 0) << fall;
                    EXPECT_NEAR(m->clips[std::size_t(c)].length, st.length, 0.02f) << fall;
                }
                continue;
            }
            const int c = m->clipIndex(st.clip.empty() ? st.name : st.clip);
            ASSERT_GE(c, 0) << st.name;
            EXPECT_NEAR(m->clips[std::size_t(c)].length, st.length, 0.02f) << st.name;
        }
        for (const char* extra : {"Run", "HitFront", "HitBack"}) EXPECT_GE(m->clipIndex(extra), 0) << extra;
        // The right hand on the right (+x), the left on the left, the feet on the ground.
        LocalPose pose;
        pose.setRest(m->skeleton);
        std::vector<Mat4> ms;
        modelSpaceMatrices(m->skeleton, pose, ms);
        EXPECT_GT(ms[std::size_t(m->skeleton.find("RightHand"))].position().x, 0.1f);
        EXPECT_LT(ms[std::size_t(m->skeleton.find("LeftHand"))].position().x, -0.1f);
        EXPECT_NEAR(m->boundsMin.y, 0.0f, 0.08f);
        EXPECT_GE(m->lods.size(), 3u);
        EXPECT_GE(m->lods.front().triangles, 3000u);
        EXPECT_LE(m->lods.front().triangles, 6000u);
        for (std::size_t l = 0; l < m->lods.size(); ++l) {
            expectOwnVertexRun(*m, m->lods[l], l > 0, "level " + std::to_string(l));
            // Every part at every level, the farthest (simplified as one surface) included.
            ASSERT_EQ(m->lods[l].submeshes.size(), m->lods[0].submeshes.size()) << "level " << l;
            for (std::size_t k = 0; k < m->lods[l].submeshes.size(); ++k) {
                EXPECT_GT(m->lods[l].submeshes[k].indexCount, 0u) << "level " << l << " part " << k;
                EXPECT_EQ(m->lods[l].submeshes[k].material, m->lods[0].submeshes[k].material);
            }
        }
        // A shadow caster well below the coarsest level that still spans the whole figure: head
        // to feet, hand to hand (a caster that lost a limb throws a shadow without it).
        const ModelLod& caster = m->shadowCaster;
        ASSERT_GT(caster.triangles, 0u);
        EXPECT_LT(caster.triangles, m->lods.back().triangles);
        EXPECT_EQ(caster.submeshes.size(), 1u);
        expectOwnVertexRun(*m, caster, true, "shadow caster");
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (std::uint32_t v = caster.firstVertex; v < caster.firstVertex + caster.vertexCount; ++v) {
            const float* p = m->vertices[v].position;
            lo = {std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2])};
            hi = {std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2])};
        }
        const Vec3 size = m->boundsMax - m->boundsMin;
        EXPECT_GT(hi.y - lo.y, size.y * 0.85f);
        EXPECT_GT(hi.x - lo.x, size.x * 0.7f);
    }
}

TEST_F(ModelFrame, AShadowIsDrawnIntoTheCascadeThatShowsItAtTheLevelItsSizeThereWants) {
    useGameAssets(mw);
    // The eye looks down the row; the sun from behind it throws the shadows ahead. A camera that
    // clears its colour is the one the shadows are fitted to.
    eye->transform().setPosition({0, 1.7f, 0});
    eye->clearFlags = CameraClear::SolidColor;
    mw.w.findPath("Sun")->transform().setEulerAngles({60, 20, 0});  // short shadows
    struct Case {
        float distance;
        bool caster;  ///< drawn into the shadow map from the caster, not from a coloured level
    };
    for (const Case c : {Case{3.0f, false}, Case{35.0f, true}}) {
        SCOPED_TRACE(c.distance);
        ModelRenderer& mr = mw.figure("models/zombie_a.glb", {0, 0, c.distance});
        for (int i = 0; i < 3; ++i) mw.w.step();
        frame();
        const ModelAsset* m = mr.drawn();
        ASSERT_TRUE(m && !mr.isPlaceholder());
        const RenderStats s = renderer.stats();
        ASSERT_GT(s.shadowTriangles, 0) << s.shadowPasses << " passes " << s.shadowDrawCalls << " calls " << s.models << " models";
        const std::int64_t casterTriangles = m->shadowCaster.triangles;
        // One cascade only: the shadow of a figure 3 m off ends well before the far cascade's
        // distances, and one 35 m off starts well after the near one's.
        if (c.caster) {
            EXPECT_EQ(s.shadowTriangles, casterTriangles);
        } else {
            // Never finer than the view shows it.
            EXPECT_LE(s.shadowTriangles, std::int64_t(m->lods[std::size_t(mr.drawnLevel)].triangles));
            EXPECT_GT(s.shadowTriangles, casterTriangles);
        }
        mw.w.destroy(mr.object());
        mw.w.step();
    }
}

TEST_F(ModelFrame, AGeneratedZombieIsHumanShapedAndItsWalkMoves) {
    useGameAssets(mw);
    // In front of the camera, facing it.
    eye->transform().setPosition({0, 1.0f, 2.6f});
    eye->transform().setEulerAngles({0, 180, 0});
    ModelRenderer& mr = mw.figure("models/zombie_a.glb", {0, 0.9f, 0});
    mr.offset = {0, -0.9f, 0};
    mr.strideSpeed = 0;  // it walks on the spot: the controller's rate
    Animator* anim = mw.w.findPath("Figure")->getComponent<Animator>();
    anim->setFloat("SpeedMultiplier", 2);
    for (int i = 0; i < 30; ++i) mw.w.step();
    LogCapture log;
    const Picture a = frame();
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    ASSERT_FALSE(mr.isPlaceholder());
    for (int i = 0; i < 20; ++i) mw.w.step();
    // Two frames: one of them poses it anew, however often its size asks for new poses.
    frame();
    const Picture b = frame();
    std::string error;
    if (const char* out = std::getenv("ZS_ZOMBIE_PNG")) writePng(out, kW, kH, a.rgba, error);
    // Widths of the lit run per row: narrower at the head than at the shoulders.
    auto width = [&](const Picture& p, int y) {
        int lo = kW, hi = -1;
        for (int x = 0; x < kW; ++x)
            if (p.countDifferent(x, y, 1, 1, {0, 0, 0, 255}, 12)) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        return hi >= lo ? hi - lo + 1 : 0;
    };
    int top = kH, bottom = -1;
    for (int y = 0; y < kH; ++y)
        if (width(a, y)) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    ASSERT_GT(bottom - top, kH / 3);  // a standing figure, most of the picture tall
    const int h = bottom - top;
    const int head = width(a, top + h / 14), shoulders = width(a, top + h / 4);
    EXPECT_LT(head * 3, shoulders * 2) << head << " " << shoulders;
    // Two frames of the walk differ.
    EXPECT_GT(a.countChanged(b, 30), 40);
}

}  // namespace
