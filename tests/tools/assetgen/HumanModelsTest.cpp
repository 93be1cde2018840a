// The generated humanoids: every file is a valid glTF binary that Assimp reads with the shared
// skeleton and the clip names and lengths the animator data and the renderer use; bodies stay in
// the triangle budget with normalised weights; walks move a planted foot at the agent's speed;
// deaths end lying down; silhouettes read as a person (a head narrower than the shoulders, legs
// apart mid-stride); the gunner's rifle points ahead when it aims. ZS_MODEL_PREVIEW=<folder>
// also writes the rendered frames there to look at.
#include <gtest/gtest.h>

#include "tests/tools/assetgen/GeneratedAssets.h"
#include "tests/tools/assetgen/GlbReader.h"
#include "tests/tools/assetgen/ModelRaster.h"
#include "tools/assetgen/HumanModels.h"
#include "tools/assetgen/HumanRig.h"

#include <assimp/scene.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace {

// Builds each humanoid on first use and keeps it for the whole test run, since many tests ask for
// the same ones. The returned reference stays valid when more are added, because std::map does not
// move its elements.
const gltf::Document& model(const std::string& name) {
    static std::map<std::string, gltf::Document> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, human::humanModel(name)).first;
    return it->second;
}

// Returns nullptr when the document has no clip of that name; the pointer refers into the document
// and lives only as long as it does.
const gltf::Animation* clip(const gltf::Document& doc, const std::string& name) {
    for (const gltf::Animation& a : doc.animations)
        if (a.name == name) return &a;
    return nullptr;
}

// A clip lasts as long as its longest channel: channels ending at 0.8 and 1.2 s give 1.2. Each
// channel needs at least one key, because back() on an empty list is undefined.
float clipLength(const gltf::Animation& a) {
    float end = 0;
    for (const gltf::Channel& c : a.channels) end = std::max(end, c.times.back());
    return end;
}

// Clip lengths in seconds. The file test also compares the number of clips, so a clip added to the
// zombies has to be added here too.
const std::map<std::string, float> kZombieClips = {{"Idle", 2.0f},     {"Walk", 1.2f},    {"Run", 0.8f},          {"Attack", 1.2f},
                                                   {"HitFront", 0.4f}, {"HitBack", 0.4f}, {"DeathForward", 2.0f}, {"DeathBackward", 2.0f}};
const std::map<std::string, float> kGunnerClips = {{"Idle", 2.0f}, {"Aim", 1.0f}, {"Fire", 0.25f}, {"Death", 2.0f}};
// Clips that repeat, whose last key must equal the first. The hits, the attack and the deaths play
// once and are left out.
const std::set<std::string> kLoops = {"Idle", "Walk", "Run", "Aim", "Fire"};

const std::vector<std::string> kZombies = {"zombie_a", "zombie_b", "zombie_c", "zombie_d"};

}  // namespace

TEST(HumanModels, FilesAreValidAndAssimpReadsTheSkeletonAndClips) {
    for (const std::string& name : human::humanModelNames()) {
        SCOPED_TRACE(name);
        // The test reads the generated file's bytes rather than the document in memory, so it
        // covers the writer as well as the model.
        const GeneratedFile* file = findGenerated("models/" + name + ".glb");
        ASSERT_NE(file, nullptr);
        const ParsedGlb parsed = parseGlb(file->bytes);
        ASSERT_EQ(parsed.error, "");
        std::string error;
        const aiScene* scene = importWithAssimp(file->bytes, &error);
        ASSERT_NE(scene, nullptr) << error;
        std::set<std::string> nodes;
        // A lambda cannot call itself by name, so it is handed to itself as the first argument;
        // the stated return type spares the compiler from deducing it during the recursion.
        const auto walk = [&](auto& self, const aiNode* n) -> void {
            nodes.insert(n->mName.C_Str());
            for (unsigned i = 0; i < n->mNumChildren; ++i) self(self, n->mChildren[i]);
        };
        walk(walk, scene->mRootNode);
        for (const human::BoneInfo& b : human::skeleton()) EXPECT_TRUE(nodes.count(b.name)) << b.name;
        // The joint count must match exactly, while the loop above only asks that each bone's name
        // occurs among the nodes.
        EXPECT_EQ(parsed.json["skins"][0]["joints"].size(), static_cast<std::size_t>(human::BoneCount));
        const auto& expected = name == "gunner" ? kGunnerClips : kZombieClips;
        std::map<std::string, double> clips;
        for (unsigned i = 0; i < scene->mNumAnimations; ++i) {
            const aiAnimation* a = scene->mAnimations[i];
            clips[a->mName.C_Str()] = a->mDuration / (a->mTicksPerSecond > 0 ? a->mTicksPerSecond : 1.0);
        }
        // With equal counts and each expected name found below, the file can hold no clip under
        // another name.
        ASSERT_EQ(clips.size(), expected.size());
        for (const auto& [clipName, length] : expected) {
            ASSERT_TRUE(clips.count(clipName)) << clipName;
            EXPECT_NEAR(clips[clipName], length, 1e-3) << clipName;
        }
        unsigned triangles = 0;
        // Only skinned meshes count towards the budget; a mesh without bones would be left out of
        // the sum.
        for (unsigned m = 0; m < scene->mNumMeshes; ++m)
            if (scene->mMeshes[m]->HasBones()) triangles += scene->mMeshes[m]->mNumFaces;
        EXPECT_GE(triangles, 3000u);
        EXPECT_LE(triangles, 6000u);
    }
}

TEST(HumanModels, ZombieClipLengthsMatchTheAnimatorController) {
    // The path is relative, so the test depends on the working directory, as the message below
    // says.
    std::ifstream in("data/animators/zombie.json");
    ASSERT_TRUE(in) << "run from the source folder";
    const nlohmann::json controller = nlohmann::json::parse(in);
    for (const auto& state : controller["states"]) {
        const std::string name = state["name"];
        for (const std::string& z : kZombies) {
            // The controller has a single Dead state while the models have two falls, so both must
            // last as long as that state. Each other state must share its name with a clip.
            if (name == "Dead") {
                EXPECT_FLOAT_EQ(clipLength(*clip(model(z), "DeathForward")), state["length"].get<float>());
                EXPECT_FLOAT_EQ(clipLength(*clip(model(z), "DeathBackward")), state["length"].get<float>());
            } else {
                // The pointer is checked before clipLength dereferences it, so a state without a
                // clip fails with its name instead of crashing.
                ASSERT_NE(clip(model(z), name), nullptr) << name;
                EXPECT_FLOAT_EQ(clipLength(*clip(model(z), name)), state["length"].get<float>()) << z << " " << name;
            }
        }
    }
}

TEST(HumanModels, WeightsAreNormalisedAndLoopsAreSeamless) {
    for (const std::string& name : human::humanModelNames()) {
        SCOPED_TRACE(name);
        const gltf::Document& doc = model(name);
        for (const gltf::Primitive& p : doc.meshes[0].primitives)
            for (std::size_t v = 0; v < p.weights.size(); ++v) {
                const glm::vec4 w = p.weights[v];
                // The sum may be off by a rounding error, but no weight may be negative, since a
                // negative one could hide behind a sum of 1.
                ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-5f);
                ASSERT_GE(std::min({w.x, w.y, w.z, w.w}), 0.0f);
            }
        for (const gltf::Animation& a : doc.animations) {
            if (!kLoops.count(a.name)) continue;
            for (const gltf::Channel& c : a.channels) {
                // Key values lie in one flat list, four floats for a rotation and three for a
                // translation or scale. A rotation with 3 keys has 12 values, so entries 0 to 3
                // are compared with 8 to 11.
                const std::size_t w = c.path == gltf::Path::Rotation ? 4 : 3;
                // The match is exact, so the pose cannot jump when the clip starts again. Only the
                // key values are compared, not the speed of the movement at the join.
                for (std::size_t k = 0; k < w; ++k) ASSERT_EQ(c.values[k], c.values[c.values.size() - w + k]) << a.name;
            }
        }
    }
}

TEST(HumanModels, PlantedFeetMoveAtTheAgentsSpeed) {
    // Left foot strikes at the start of the cycle and stays down for most of the first half.
    const struct {
        const char* clip;
        // t0 and t1 are two moments at which the foot is planted, in seconds, and speed is in
        // metres per second.
        float t0, t1, speed;
    } cases[] = {{"Walk", 0.1f, 0.5f, 1.0f}, {"Run", 0.02f, 0.18f, 3.0f}};
    for (const std::string& z : kZombies)
        for (const auto& c : cases) {
            const glm::vec3 a = nodePosition(model(z), c.clip, c.t0, "LeftFoot");
            const glm::vec3 b = nodePosition(model(z), c.clip, c.t1, "LeftFoot");
            // The clip walks on the spot, so a planted foot slides towards -z as fast as the agent
            // would advance. For Walk, 0.4 s at 1 m/s should give about 0.4 m; 5 percent either
            // way is accepted. A mismatch would show as feet skating over the ground.
            EXPECT_NEAR((a.z - b.z) / (c.t1 - c.t0), c.speed, 0.05f * c.speed) << z << " " << c.clip;
            EXPECT_NEAR(a.y, b.y, 0.01f) << z << " " << c.clip << ": the planted foot must not lift";
            // From heel strike on, the ankle is down at its standing height: the leg reaches it.
            for (float t : {0.0f, c.t0, c.t1})
                EXPECT_NEAR(nodePosition(model(z), c.clip, t, "LeftFoot").y, human::skeleton()[human::LeftFoot].head.y, 0.012f)
                    << z << " " << c.clip << " at " << t;
        }
}

TEST(HumanModels, DeathsEndLyingDownFacingTheRightWay) {
    for (const std::string& z : kZombies)
        for (const char* name : {"DeathForward", "DeathBackward"}) {
            SCOPED_TRACE(z + " " + name);
            // Both positions are taken at 2.0 s, the end of the death clips, where the body should
            // have come to rest.
            const glm::vec3 head = nodePosition(model(z), name, 2.0f, "Head");
            const glm::vec3 hips = nodePosition(model(z), name, 2.0f, "Hips");
            EXPECT_LT(head.y, 0.35f);
            EXPECT_LT(hips.y, 0.3f);
            // The lower bound catches a body that has sunk into the floor, which the upper bounds
            // alone would let through.
            EXPECT_GT(hips.y, 0.05f);
            // The head lies beyond the hips in the direction of the fall.
            EXPECT_GT((head.z - hips.z) * (std::string(name) == "DeathForward" ? 1.0f : -1.0f), 0.3f);
            // Held: the last second's keys end where the pose settles.
            EXPECT_EQ(nodePosition(model(z), name, 2.0f, "Head"), nodePosition(model(z), name, 5.0f, "Head"));
        }
}

TEST(HumanModels, SilhouetteReadsAsAPerson) {
    // The other views are copied from this one, so they share its image size and scale and differ
    // only in what is set afterwards.
    RasterView front;
    front.width = front.height = 220;
    RasterView side = front;
    side.yawDegrees = 90;
    for (const std::string& z : kZombies) {
        SCOPED_TRACE(z);
        const RasterImage idle = rasterise(model(z), "Idle", 0.0f, front);
        // Writes pictures for a person to look at when the variable is set. Nothing in this block
        // is checked, so the test's result does not rest on the images. An empty clip name asks
        // for the pose the nodes hold without animation.
        if (std::getenv("ZS_MODEL_PREVIEW")) {
            RasterView back = front;
            back.yawDegrees = 180;
            RasterView quarter = front;
            quarter.yawDegrees = 35;
            writePreviewSheet({rasterise(model(z), "", 0.0f, front), idle, rasterise(model(z), "Idle", 0.0f, back),
                               rasterise(model(z), "Idle", 0.0f, quarter), rasterise(model(z), "Walk", 0.0f, side),
                               rasterise(model(z), "Walk", 0.3f, front), rasterise(model(z), "Run", 0.1f, side)},
                              z + "_a");
            writePreviewSheet({rasterise(model(z), "Attack", 0.35f, side), rasterise(model(z), "Attack", 0.5f, side),
                               rasterise(model(z), "HitFront", 0.08f, side), rasterise(model(z), "DeathForward", 0.45f, side),
                               rasterise(model(z), "DeathForward", 1.0f, side), rasterise(model(z), "DeathForward", 2.0f, side),
                               rasterise(model(z), "DeathBackward", 2.0f, side)},
                              z + "_b");
            // A view 0.9 m high centred at 1.35 m covers heights from 0.9 to 1.8 m, the upper body
            // and head.
            RasterView close = front;
            close.width = close.height = 400;
            close.metresHigh = 0.9f;
            close.centreY = 1.35f;
            RasterView closeQuarter = close;
            closeQuarter.yawDegrees = 40;
            RasterView closeBack = close;
            closeBack.yawDegrees = 200;
            // Narrows the view to 0.35 m around a height of 0.9 m and shifts it sideways to frame
            // one hand.
            RasterView hand = close;
            hand.metresHigh = 0.35f;
            hand.centreY = 0.9f;
            hand.centreX = 0.26f;
            writePreviewSheet({rasterise(model(z), "Idle", 0.0f, close), rasterise(model(z), "Idle", 0.0f, closeQuarter),
                               rasterise(model(z), "Idle", 0.0f, closeBack), rasterise(model(z), "", 0.0f, hand)},
                              z + "_c");
        }
        // Turns a height in metres into a pixel row, with rows counted downwards from the top. In
        // the 220-pixel view a point at centreY falls on row 110, and one a quarter of metresHigh
        // above it on row 110 - 55 = 55. It also serves the side view, which has the same size and
        // scale.
        const auto row = [&](float metres) { return static_cast<int>(front.height * 0.5f - (metres - front.centreY) * front.height / front.metresHigh); };
        const auto width = [&](const RasterImage& img, float metres) {
            // extent gives the first and last covered column of the row, and a negative first
            // column means an empty row. Both ends count, hence the + 1: columns 90 to 109 are 20
            // pixels wide.
            const auto [lo, hi] = img.extent(row(metres));
            return lo < 0 ? 0 : hi - lo + 1;
        };
        // The head (at eye height) is less than half as wide as the shoulders.
        const int head = width(idle, 1.66f), shoulders = width(idle, 1.38f);
        // An empty row has width 0 and would pass the comparison below, so the head has to be
        // there first.
        EXPECT_GT(head, 0);
        EXPECT_LT(head * 2, shoulders) << "head " << head << " px, shoulders " << shoulders << " px";
        // Mid-stride, seen from the side, the shins are two separate shapes.
        const RasterImage stride = rasterise(model(z), "Walk", 0.0f, side);
        // Counts the separate covered stretches at 0.25 m above the ground: two when the legs are
        // apart, one when they overlap.
        EXPECT_EQ(stride.runs(row(0.25f)), 2);
        // And the walk's silhouette changes over the cycle.
        const RasterImage later = rasterise(model(z), "Walk", 0.3f, side);
        // Both images come from the same view, so they can be compared entry by entry. A walk that
        // did not move would give 0.
        int differing = 0;
        for (std::size_t i = 0; i < stride.coverage.size(); ++i) differing += stride.coverage[i] != later.coverage[i];
        EXPECT_GT(differing, 200);
    }
}

TEST(HumanModels, GunnerAimsItsRifleAhead) {
    const gltf::Document& doc = model("gunner");
    // -1 marks a node not found yet. The two assertions after the loop must come before the
    // indices are converted to size_t, where -1 would become a huge number.
    int rifle = -1, hand = -1;
    for (std::size_t n = 0; n < doc.nodes.size(); ++n) {
        if (doc.nodes[n].name == "Rifle") rifle = static_cast<int>(n);
        if (doc.nodes[n].name == "RightHand") hand = static_cast<int>(n);
    }
    ASSERT_GE(rifle, 0);
    ASSERT_GE(hand, 0);
    const auto& children = doc.nodes[static_cast<std::size_t>(hand)].children;
    // Looks only at direct children, so a marker attached further down the hand would fail.
    EXPECT_NE(std::find(children.begin(), children.end(), rifle), children.end()) << "the grip marker rides on the right hand";
    // The rifle's triangles move with the right hand alone, rigidly.
    const gltf::Primitive& gun = doc.meshes[0].primitives.back();
    // The rifle is taken to be the mesh's last primitive. The material name guards that: if the
    // primitives were reordered, the test would stop here instead of checking the wrong one.
    ASSERT_EQ(doc.materials[static_cast<std::size_t>(gun.material)].name, "Gunmetal");
    for (std::size_t v = 0; v < gun.positions.size(); ++v) {
        // Full weight on the first joint leaves nothing for the others, so the rifle cannot bend
        // when neighbouring bones move.
        ASSERT_EQ(gun.joints[v][0], human::RightHand);
        ASSERT_EQ(gun.weights[v][0], 1.0f);
    }
    for (const char* name : {"Aim", "Fire"}) {
        // The grip sits at chest height on the right (glTF -X), the muzzle straight ahead of it.
        const glm::vec3 grip = nodePosition(doc, name, 0.0f, "Rifle");
        const glm::vec3 head = nodePosition(doc, name, 0.0f, "Head");
        EXPECT_LT(grip.x, 0.0f) << name;
        EXPECT_GT(grip.y, 1.1f) << name;
        EXPECT_GT(grip.z, 0.1f) << name;
        // The grip must lie within half a metre of the head's height, which rules out a rifle held
        // too low or too high.
        EXPECT_LT(std::abs(grip.y - head.y), 0.5f) << name;
    }
    // The kit's gunners have no animator: without a clip the nodes hold the aiming pose.
    const glm::vec3 rest = nodePosition(doc, "", 0.0f, "Rifle"), aim = nodePosition(doc, "Aim", 0.0f, "Rifle");
    // The two poses may differ by a tenth of a millimetre at most, which allows for rounding
    // between the node transforms and the clip's keys.
    EXPECT_LT(glm::length(rest - aim), 1e-4f);
    // As with the zombies, this block only writes pictures and checks nothing.
    if (std::getenv("ZS_MODEL_PREVIEW")) {
        RasterView front;
        front.width = front.height = 220;
        RasterView side = front;
        side.yawDegrees = 90;
        RasterView quarter = front;
        quarter.yawDegrees = -35;
        writePreviewSheet({rasterise(doc, "", 0.0f, front), rasterise(doc, "Idle", 0.0f, front), rasterise(doc, "Idle", 0.0f, side),
                           rasterise(doc, "Aim", 0.0f, front), rasterise(doc, "Aim", 0.0f, side), rasterise(doc, "Aim", 0.0f, quarter),
                           rasterise(doc, "Death", 2.0f, side)},
                          "gunner");
        RasterView close = front;
        close.width = close.height = 400;
        close.metresHigh = 0.9f;
        close.centreY = 1.35f;
        RasterView closeSide = close;
        closeSide.yawDegrees = 70;
        writePreviewSheet({rasterise(doc, "Aim", 0.0f, close), rasterise(doc, "Aim", 0.0f, closeSide), rasterise(doc, "Idle", 0.0f, closeSide)},
                          "gunner_c");
    }
}

TEST(HumanModels, GenerationIsDeterministic) {
    // Calls humanModel directly instead of the cached model(), so that the document is built anew
    // and compared byte for byte with the generated file. Anything random or dependent on earlier
    // work in the generator would show here.
    EXPECT_EQ(gltf::writeGlb(human::humanModel("zombie_c")), findGenerated("models/zombie_c.glb")->bytes);
}

TEST(HumanModels, TexturesTileWithoutASeam) {
    // The surfaces repeat their textures; across the wrap (last column to first, last row to first)
    // neighbouring pixels must differ no more than neighbours inside the image do.
    for (const std::string& name : human::humanModelNames())
        for (const gltf::Image& image : model(name).images) {
            SCOPED_TRACE(name + " " + image.name);
            int w = 0, h = 0, n = 0;
            // The last argument asks for three channels whatever the file holds, and n receives
            // the file's own count. The pixel offsets below must therefore use 3 and not n.
            unsigned char* px = stbi_load_from_memory(image.png.data(), static_cast<int>(image.png.size()), &w, &h, &n, 3);
            ASSERT_NE(px, nullptr);
            const auto diff = [&](int x0, int y0, int x1, int y1) {
                int d = 0;
                // Adds up the absolute differences of the three channels: (10, 20, 30) against
                // (13, 18, 30) gives 3 + 2 + 0 = 5.
                for (int c = 0; c < 3; ++c) d += std::abs(px[(y0 * w + x0) * 3 + c] - px[(y1 * w + x1) * 3 + c]);
                return static_cast<double>(d);
            };
            // Both sums take one pair per row and one per column, h + w pairs each, so the totals
            // can be compared without dividing. The inside pairs come from the middle of the
            // image.
            double inside = 0, wrap = 0;
            for (int y = 0; y < h; ++y) {
                inside += diff(w / 2, y, w / 2 + 1, y);
                // Compares the last column with the first, which lie side by side when the texture
                // repeats; the loop below does the same for the last and first rows.
                wrap += diff(w - 1, y, 0, y);
            }
            for (int x = 0; x < w; ++x) {
                inside += diff(x, h / 2, x, h / 2 + 1);
                wrap += diff(x, h - 1, x, 0);
            }
            stbi_image_free(px);
            // The factor allows for chance differences between the sampled lines. The added 100
            // matters for nearly flat images: if inside is 0, the wrap may still add up to just
            // under 100.
            EXPECT_LT(wrap, inside * 1.6 + 100.0);
        }
}
