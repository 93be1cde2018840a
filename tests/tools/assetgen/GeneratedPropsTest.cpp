// The generated weapons, props and level textures: every model file is well formed and reads
// through Assimp within its triangle and bone budget; each weapon carries exactly the clips its
// animator controller (or the kit range's animation player) lists, with the same lengths; the
// clips show what the controller's events announce at the events' times; the textures are
// power-of-two squares that tile without a seam.
#include <gtest/gtest.h>

#include "tests/tools/assetgen/GeneratedAssets.h"
#include "tests/tools/assetgen/GlbReader.h"
#include "tools/assetgen/PropModels.h"
#include "tools/assetgen/WeaponModels.h"

#include <assimp/scene.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace {

using nlohmann::json;

// The path is relative to the working directory. A file that can't be opened records a non-fatal
// failure and yields an empty object, because ASSERT macros can't be used in a function that
// returns a value. A file that opens but holds malformed JSON makes json::parse throw, which ends
// the calling test.
json readJson(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path << " (the tests run from the source folder)";
    if (!in.good()) return json::object();
    return json::parse(in);
}

// Both bounds are inclusive: a model with exactly minTriangles or maxTriangles passes.
struct Budget {
    std::string file;
    int minTriangles, maxTriangles;
};

// The well-formedness test walks this list and not the generator's output, so a new model gets no
// budget check until its name is added here.
std::vector<Budget> modelBudgets() {
    std::vector<Budget> out;
    for (const char* w : {"glock", "akm", "mp5k", "m870", "kit_rifle", "kit_shotgun", "kit_pistol"})
        out.push_back({std::string("models/") + w + ".glb", 3000, 8000});
    // The floor of 50 fails a prop that came out nearly empty; the weapons above have a floor of
    // 3000.
    for (const char* p : {"crate", "barrel", "fence", "sandbags", "street_lamp", "car_wreck", "house", "shop_front", "ammo_counter",
                          "pickup_box", "exit_gate", "security_camera", "target_dummy", "helicopter"})
        out.push_back({std::string("models/") + p + ".glb", 50, 2000});
    return out;
}

// Takes the count from the index accessors, so each primitive must be indexed and a plain triangle
// list: an accessor of 36 indices adds 12. A mesh counts once, however many nodes place it in the
// scene.
int triangles(const ParsedGlb& glb) {
    int n = 0;
    for (const json& mesh : glb.json["meshes"])
        for (const json& prim : mesh["primitives"]) n += glb.json["accessors"][prim["indices"].get<int>()]["count"].get<int>() / 3;
    return n;
}

/// Bones as the engine counts them: skin joints plus every node a clip animates.
int bones(const ParsedGlb& glb) {
    // A set, because the same node may be a joint of a skin and the target of channels in several
    // clips, yet must count once.
    std::set<int> nodes;
    // Static props may have neither skins nor animations. The JSON is const here, so operator[]
    // can't add a missing key and the key must be checked first.
    if (glb.json.contains("skins"))
        for (const json& skin : glb.json["skins"])
            for (const json& j : skin["joints"]) nodes.insert(j.get<int>());
    if (glb.json.contains("animations"))
        for (const json& a : glb.json["animations"])
            for (const json& c : a["channels"]) nodes.insert(c["target"]["node"].get<int>());
    return static_cast<int>(nodes.size());
}

// ASSERT guards what the following lines depend on and ends the whole test at the first such
// failure; the EXPECT budget checks let the loop go on to the remaining models.
TEST(GeneratedProps, ModelsAreWellFormedAndWithinBudget) {
    for (const Budget& b : modelBudgets()) {
        const GeneratedFile* f = findGenerated(b.file);
        ASSERT_NE(f, nullptr) << b.file;
        const ParsedGlb glb = parseGlb(f->bytes);
        ASSERT_EQ(glb.error, "") << b.file;
        const int tris = triangles(glb);
        EXPECT_GE(tris, b.minTriangles) << b.file;
        EXPECT_LE(tris, b.maxTriangles) << b.file;
        EXPECT_LE(bones(glb), 64) << b.file;
        // Every texture is embedded: images live in buffer views, as PNG.
        if (glb.json.contains("images"))
            for (const json& image : glb.json["images"]) {
                EXPECT_TRUE(image.contains("bufferView")) << b.file;
                // The default "" turns a missing mimeType into a failed comparison that names the
                // file, where a plain lookup would not.
                EXPECT_EQ(image.value("mimeType", ""), "image/png") << b.file;
            }
        std::string error;
        const aiScene* scene = importWithAssimp(f->bytes, &error);
        ASSERT_NE(scene, nullptr) << b.file << ": " << error;
        EXPECT_GT(scene->mNumMeshes, 0u) << b.file;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
            const aiMesh* mesh = scene->mMeshes[m];
            EXPECT_TRUE(mesh->HasNormals() && mesh->HasTextureCoords(0)) << b.file << " mesh " << m;
            // Weights refer to vertices by index within their own mesh, so valid ids run from 0 to
            // mNumVertices - 1. Meshes without bones skip the loop.
            for (unsigned bone = 0; bone < mesh->mNumBones; ++bone)
                for (unsigned w = 0; w < mesh->mBones[bone]->mNumWeights; ++w)
                    ASSERT_LT(mesh->mBones[bone]->mWeights[w].mVertexId, mesh->mNumVertices) << b.file;
        }
    }
}

/// Clip name → length (the last key time of any of its channels) as written in the file.
std::map<std::string, float> clipsInFile(const ParsedGlb& glb) {
    std::map<std::string, float> out;
    if (!glb.json.contains("animations")) return out;
    for (const json& a : glb.json["animations"]) {
        float end = 0.0f;
        // Key times increase along a sampler's input, so the accessor's max is its last key and
        // the binary data need not be read. Samplers ending at 0.5 and 0.8 give a clip length of
        // 0.8.
        for (const json& s : a["samplers"]) end = std::max(end, glb.json["accessors"][s["input"].get<int>()]["max"][0].get<float>());
        out[a["name"].get<std::string>()] = end;
    }
    return out;
}

/// The clips a weapon's data asks for: an animator controller's states, or the kit range's
/// AnimationPlayer clips under the weapon's Model object.
std::map<std::string, float> clipsInData(const std::string& file) {
    std::map<std::string, float> out;
    static const std::map<std::string, std::string> controllers{
        {"models/glock.glb", "data/animators/glock.json"},
        {"models/akm.glb", "data/animators/akm.json"},
        {"models/mp5k.glb", "data/animators/mp5k.json"},
        {"models/m870.glb", "data/animators/m870.json"}};
    static const std::map<std::string, std::string> kitWeapons{
        {"models/kit_rifle.glb", "Rifle"}, {"models/kit_shotgun.glb", "Shotgun"}, {"models/kit_pistol.glb", "Pistol"}};
    // Controllers are tried first; any other file must be in kitWeapons, whose at() throws for an
    // unknown one. A new weapon model therefore needs an entry in one of the two tables.
    if (auto it = controllers.find(file); it != controllers.end()) {
        const json controller = readJson(it->second);
        // A state without a "clip" plays the clip of its own name. Each state still needs a
        // "name", since the fallback argument is evaluated either way. States that share a clip
        // collapse into one entry, which keeps the length of the last of them.
        for (const json& s : controller["states"]) out[s.value("clip", s["name"].get<std::string>())] = s["length"].get<float>();
        return out;
    }
    const std::string weapon = kitWeapons.at(file);
    // A std::function, since the lambda calls itself by name. The flag is passed down by value:
    // once an object matches the weapon, its whole subtree counts, while its siblings stay
    // outside.
    std::function<void(const json&, bool)> walk = [&](const json& o, bool inWeapon) {
        const bool here = inWeapon || o.value("name", "") == weapon;
        if (here && o.contains("components"))
            for (const json& c : o["components"])
                if (c.value("type", "") == "AnimationPlayer")
                    for (const json& clip : c["clips"]) out[clip["name"].get<std::string>()] = clip["length"].get<float>();
        if (o.contains("children"))
            for (const json& child : o["children"]) walk(child, here);
    };
    const json scene = readJson("data/scenes/kitrange.json");
    for (const json& o : scene["objects"]) walk(o, false);
    return out;
}

TEST(GeneratedProps, WeaponClipsAreTheControllersStates) {
    for (const WeaponModel& w : buildWeaponModels()) {
        const std::map<std::string, float> want = clipsInData(w.file);
        // An empty expectation would let the loop over the wanted clips pass without checking
        // anything.
        ASSERT_FALSE(want.empty()) << w.file;
        const GeneratedFile* f = findGenerated(w.file);
        ASSERT_NE(f, nullptr) << w.file;
        const std::map<std::string, float> have = clipsInFile(parseGlb(f->bytes));
        // Equal sizes here and the presence of each wanted name below together prove the two sets
        // are the same, so an extra clip in the model fails as well as a missing one.
        ASSERT_EQ(have.size(), want.size()) << w.file;
        for (const auto& [name, length] : want) {
            ASSERT_TRUE(have.count(name)) << w.file << " lacks " << name;
            EXPECT_NEAR(have.at(name), length, 1e-4f) << w.file << " " << name;
        }
        // And Assimp sees them under the same names.
        std::string error;
        const aiScene* scene = importWithAssimp(f->bytes, &error);
        ASSERT_NE(scene, nullptr) << error;
        std::set<std::string> names;
        for (unsigned a = 0; a < scene->mNumAnimations; ++a) names.insert(scene->mAnimations[a]->mName.C_Str());
        for (const auto& [name, length] : want) EXPECT_TRUE(names.count(name)) << w.file << " " << name;
    }
}

// Returns a reference into the caller's vector, which must outlive it; a temporary vector would
// leave it dangling. An unknown file throws, which fails the test at once.
const WeaponModel& weapon(const std::vector<WeaponModel>& all, const std::string& file) {
    for (const WeaponModel& w : all)
        if (w.file == file) return w;
    throw std::runtime_error(file);
}

/// Where a node is, relative to the Gun node, at a moment of a clip (engine space).
glm::vec3 partInGun(const Model& m, const std::string& clip, float time, const std::string& part) {
    // The matrices share one space and are indexed by node. Multiplying the part's translation
    // column by the inverse of the gun's matrix cancels the gun's own motion, so recoil or tilt
    // doesn't register as movement of the part. With an unrotated, unscaled gun at x = 1 and a
    // part at x = 1.2, the result is x = 0.2.
    const std::vector<glm::mat4> world = m.pose(clip, time);
    const glm::mat4 gun = world[static_cast<std::size_t>(m.findNode("Gun"))];
    return glm::vec3(glm::inverse(gun) * world[static_cast<std::size_t>(m.findNode(part))][3]);
}

// Looks the state up by its "name", not its "clip", and returns the first event that matches. When
// nothing matches it records a failure and returns 0, so the caller's later checks still run, but
// at time 0.
float eventTime(const std::string& controller, const std::string& state, const std::string& event) {
    const json data = readJson(controller);
    for (const json& s : data["states"])
        if (s["name"] == state)
            for (const json& e : s["events"])
                if (e["name"] == event) return e["time"].get<float>();
    ADD_FAILURE() << controller << " has no " << state << "/" << event;
    return 0.0f;
}

TEST(GeneratedProps, ClipsShowTheirEventsAtTheEventTimes) {
    // Kept in a local for the whole test, because the models used below are references into it.
    const std::vector<WeaponModel> all = buildWeaponModels();
    // The magazine weapons: seated before OnMagOut, out of the well just after it, seated again at
    // OnMagIn; the slide or bolt goes home at OnBoltPulled.
    const struct {
        const char* file;
        const char* controller;
        const char* bolt;
    } magazines[] = {{"models/glock.glb", "data/animators/glock.json", "Slide"},
                     {"models/akm.glb", "data/animators/akm.json", "Bolt"},
                     {"models/mp5k.glb", "data/animators/mp5k.json", "Bolt"}};
    for (const auto& c : magazines) {
        const Model& m = weapon(all, c.file).model;
        const std::string reload = "FPSHand|Reload";
        const float out = eventTime(c.controller, reload, "OnMagOut");
        const float in = eventTime(c.controller, reload, "OnMagIn");
        const float bolt = eventTime(c.controller, reload, "OnBoltPulled");
        const glm::vec3 seated = partInGun(m, "", 0.0f, "Magazine");
        // The magazine must leave its seat within 0.1 s either side of the event, and be well
        // clear halfway between the two events: with OnMagOut at 0.5 and OnMagIn at 1.5, the third
        // sample is taken at 1.0.
        EXPECT_LT(glm::distance(partInGun(m, reload, out - 0.1f, "Magazine"), seated), 0.005f) << c.file;
        EXPECT_GT(glm::distance(partInGun(m, reload, out + 0.1f, "Magazine"), seated), 0.03f) << c.file;
        EXPECT_GT(glm::distance(partInGun(m, reload, 0.5f * (out + in), "Magazine"), seated), 0.15f) << c.file;
        EXPECT_LT(glm::distance(partInGun(m, reload, in, "Magazine"), seated), 0.002f) << c.file;
        const glm::vec3 home = partInGun(m, "", 0.0f, c.bolt);
        // Backwards is towards smaller z in gun space, so a pulled bolt lies below its home z. The
        // return is checked as a full distance, which also catches sideways drift.
        EXPECT_LT(partInGun(m, reload, bolt - 0.06f, c.bolt).z, home.z - 0.02f) << c.file << " pulled back before OnBoltPulled";
        EXPECT_LT(glm::distance(partInGun(m, reload, bolt + 0.05f, c.bolt), home), 0.002f) << c.file << " home after it";
    }
    // The Glock's slide stays back after the last shot and in the empty pose.
    const Model& glock = weapon(all, "models/glock.glb").model;
    const glm::vec3 slideHome = partInGun(glock, "", 0.0f, "Slide");
    // Both clips must hold the slide back, while the ordinary Fire clip must have returned it by
    // 0.12 s; the contrast shows that the hold belongs to the empty gun.
    EXPECT_LT(partInGun(glock, "FPSHand|FireLast", 0.15f, "Slide").z, slideHome.z - 0.02f);
    EXPECT_LT(partInGun(glock, "FPSHand|StandEmpty", 1.0f, "Slide").z, slideHome.z - 0.02f);
    EXPECT_LT(glm::distance(partInGun(glock, "FPSHand|Fire", 0.12f, "Slide"), slideHome), 0.002f);

    // The shotgun: the pump is back at OnPump, and the shell in the left hand disappears into the
    // gun at OnAmmoInsertion.
    const Model& m870 = weapon(all, "models/m870.glb").model;
    const std::string controller = "data/animators/m870.json";
    const glm::vec3 pumpHome = partInGun(m870, "", 0.0f, "Pump");
    for (const char* clip : {"FPSHand|Fire", "FPSHand|ReloadEnd"}) {
        const float pump = eventTime(controller, clip, "OnPump");
        EXPECT_LT(partInGun(m870, clip, pump, "Pump").z, pumpHome.z - 0.05f) << clip;
    }
    EXPECT_LT(glm::distance(partInGun(m870, "FPSHand|Fire", 0.8f, "Pump"), pumpHome), 0.002f);
    const auto shellScale = [&](const std::string& clip, float t) {
        const std::vector<glm::mat4> world = m870.pose(clip, t);
        // The length of a matrix's first column is the node's scale along x, parents included, and
        // rotation doesn't change it. The shell vanishes by shrinking: above 0.5 it counts as
        // visible, below 0.01 as gone, and the change must fall within 0.05 s of the event.
        return glm::length(glm::vec3(world[static_cast<std::size_t>(m870.findNode("Shell"))][0]));
    };
    const float insert = eventTime(controller, "FPSHand|ReloadInsert", "OnAmmoInsertion");
    EXPECT_GT(shellScale("FPSHand|ReloadInsert", insert - 0.05f), 0.5f);
    EXPECT_LT(shellScale("FPSHand|ReloadInsert", insert + 0.05f), 0.01f);
    const float first = eventTime(controller, "FPSHand|ReloadStartEmpty", "OnAmmoInsertion");
    EXPECT_GT(shellScale("FPSHand|ReloadStartEmpty", first - 0.05f), 0.5f);
    EXPECT_LT(shellScale("FPSHand|ReloadStartEmpty", first + 0.05f), 0.01f);
    // Insert clips chain: the pose at the end of one is the pose at the start of the next.
    const std::vector<glm::mat4> endOfInsert = m870.pose("FPSHand|ReloadInsert", 0.55f);
    // The first pair lets the insert clip repeat after itself, the second lets it hand over to the
    // closing clip.
    for (const auto& [clip, t] : std::vector<std::pair<std::string, float>>{{"FPSHand|ReloadInsert", 0.0f}, {"FPSHand|ReloadEnd", 0.0f}}) {
        const std::vector<glm::mat4> start = m870.pose(clip, t);
        for (const char* node : {"Gun", "LeftHand", "RightHand"}) {
            const std::size_t i = static_cast<std::size_t>(m870.findNode(node));
            // Compares positions in the model's space, not the gun's, so a jump of the gun itself
            // counts too. Rotations are not compared.
            EXPECT_LT(glm::distance(glm::vec3(start[i][3]), glm::vec3(endOfInsert[i][3])), 0.003f) << clip << " " << node;
        }
    }
}

TEST(GeneratedProps, LoopingClipsEndWhereTheyStart) {
    for (const WeaponModel& w : buildWeaponModels())
        for (const ClipPlan& clip : weaponClips(w.file)) {
            // Looping clips are picked by "Stand" in their names, which includes StandEmpty. A
            // looping clip named otherwise would not be checked.
            if (clip.name.find("Stand") == std::string::npos) continue;
            const std::vector<glm::mat4> a = w.model.pose(clip.name, 0.0f);
            const std::vector<glm::mat4> b = w.model.pose(clip.name, clip.length);
            for (std::size_t i = 0; i < a.size(); ++i)
                EXPECT_LT(glm::distance(glm::vec3(a[i][3]), glm::vec3(b[i][3])), 1e-4f) << w.file << " " << clip.name << " " << w.model.nodeName(static_cast<int>(i));
        }
}

TEST(GeneratedProps, TexturesArePowerOfTwoAndTile) {
    int count = 0;
    for (const GeneratedFile& f : generatedFiles()) {
        if (!f.relativePath.starts_with("textures/")) continue;
        ++count;
        int w = 0, h = 0, channels = 0;
        // The final 3 asks for RGB whatever the file stores, which is why the lookup below uses a
        // stride of 3; `channels` receives the file's own count and isn't used.
        unsigned char* pixels = stbi_load_from_memory(f.bytes.data(), static_cast<int>(f.bytes.size()), &w, &h, &channels, 3);
        ASSERT_NE(pixels, nullptr) << f.relativePath;
        EXPECT_EQ(w, h) << f.relativePath;
        // A power of two has a single set bit: 256 & 255 is 0, while 200 & 199 is 192. The height
        // follows from the equality above.
        EXPECT_EQ(w & (w - 1), 0) << f.relativePath;
        // The step across the wrap-around seam is no bigger than the steps between neighbours
        // inside the image.
        const auto at = [&](int x, int y, int c) { return static_cast<double>(pixels[(y * w + x) * 3 + c]); };
        // Both sums gather the same number of differences, so they compare directly: 1536 each for
        // a 256-pixel square, from 256 rows and 256 columns of three channels.
        double seam = 0.0, inside = 0.0;
        for (int y = 0; y < h; ++y)
            for (int c = 0; c < 3; ++c) {
                seam += std::abs(at(0, y, c) - at(w - 1, y, c));
                inside += std::abs(at(w / 2, y, c) - at(w / 2 - 1, y, c));
            }
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                seam += std::abs(at(x, 0, c) - at(x, h - 1, c));
                inside += std::abs(at(x, h / 2, c) - at(x, h / 2 - 1, c));
            }
        // The factor leaves room for chance differences between one seam and one middle line. The
        // added 1.0 lets a flat texture pass, where both sums are 0 and a strict comparison would
        // fail.
        EXPECT_LT(seam, inside * 1.6 + 1.0) << f.relativePath;
        // The buffer belongs to the caller and must stay alive until here, since `at` reads
        // through the pointer.
        stbi_image_free(pixels);
    }
    // Without a minimum, a run that produced no textures would skip the loop's checks and pass.
    EXPECT_GE(count, 8);
}

}  // namespace
