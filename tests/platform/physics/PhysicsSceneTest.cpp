// Physics components from scene files, the navigation hook's triangles, terrain data and the dump.
#include <gtest/gtest.h>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "tests/platform/physics/PhysicsTestSupport.h"
#include "tests/support/SceneText.h"

namespace {

// Each call gets its own Assets, which lives only as long as the load. The bool is passed on from
// the loader, and the message lands in the caller's string.
bool load(World& w, const std::string& text, std::string& error) {
    Assets assets;
    return loadSceneText(w, assets, text, "scene.json", error);
}

// The vertices must form a closed surface for the result to be a volume; for an open one the sum
// depends on where the origin lies. Inward-facing triangles subtract, so a flipped winding shows
// up as a volume that is too small or negative.
float signedVolume(const std::vector<Vec3>& v, const std::vector<int>& idx) {
    // Divergence theorem: positive when every triangle's cross(v1 − v0, v2 − v0) points outward.
    float sum = 0;
    // Each term is six times the signed volume of the tetrahedron between the origin and one
    // triangle, hence the division by 6 at the end. The bound skips an incomplete last triple; the
    // indices themselves are not range-checked.
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3)
        sum += dot(v[std::size_t(idx[t])], cross(v[std::size_t(idx[t + 1])], v[std::size_t(idx[t + 2])]));
    return sum / 6.0f;
}

}  // namespace

TEST(PhysicsScene, ComponentsLoadFromSceneFilesByTheirClassNames) {
    PhysicsTestWorld w;
    std::string error;
    // One object per collider kind, plus a second box as the trigger and one dynamic body, so that
    // each count in the dump below can be traced to a named object.
    ASSERT_TRUE(load(w, R"({"name": "Yard", "objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "size": [20, 1, 20], "navigationStatic": true}]},
        {"name": "Gate", "position": [0, 1, 5], "components": [
            {"type": "BoxCollider", "size": [2, 2, 0.2], "isTrigger": true}]},
        {"name": "Barrel", "position": [3, 0.5, 0], "components": [
            {"type": "RigidBody", "mass": 20, "drag": 0.5, "isKinematic": false},
            {"type": "CapsuleCollider", "radius": 0.4, "height": 1, "direction": 1, "center": [0, 0, 0]}]},
        {"name": "Ball", "position": [-3, 0.5, 0], "components": [{"type": "SphereCollider", "radius": 0.5}]},
        {"name": "Player", "position": [0, 1.1, 0], "components": [
            {"type": "CharacterController", "radius": 0.4, "height": 1.8, "slopeLimit": 40, "stepOffset": 0.35}]},
        {"name": "Ramp", "components": [{"type": "MeshCollider", "convex": false, "mesh": {
            "vertices": [[0, 0, 8], [2, 0, 8], [2, 1, 10]], "subMeshes": [[0, 2, 1]]}}]},
        {"name": "Hill", "position": [20, 0, 0], "components": [{"type": "TerrainCollider", "terrainData": {
            "size": [10, 2, 10], "heightmapWidth": 2, "heightmapHeight": 2, "heights": [0, 0, 1, 1],
            "alphamapWidth": 1, "alphamapHeight": 1, "layers": [{"name": "grass", "texture": "grass.png"}],
            "alphamaps": [1]}}]}
    ]})",
                     error))
        << error;
    EXPECT_TRUE(w.find("Floor")->getComponent<BoxCollider>()->navigationStatic);
    EXPECT_EQ(w.find("Barrel")->getComponent<RigidBody>()->mass, 20);
    EXPECT_EQ(w.find("Player")->getComponent<CharacterController>()->stepOffset, 0.35f);
    auto* terrain = w.find("Hill")->getComponent<TerrainCollider>();
    EXPECT_EQ(terrain->terrainData.layers[0].texture, "grass.png");
    // The terrain has a single cell with a single layer, so its only weight is the 1 given in the
    // file.
    EXPECT_EQ(terrain->terrainData.alphamapWeight(0, 0, 0), 1.0f);

    const std::string dump = w.physics().dump();
    EXPECT_NE(dump.find("physics: 7 colliders (box 2, sphere 1, capsule 1, mesh 1, terrain 1, controller 1), "
                        "1 triggers, 1 bodies (1 dynamic, 0 kinematic, 0 sleeping)"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("box Gate trigger static layer 0"), std::string::npos) << dump;
    EXPECT_NE(dump.find("capsule Barrel compound"), std::string::npos) << dump;
    // The box encloses all seven colliders: the floor gives the minimum (-20/2 in x and z, -0.5 -
    // 0.5 in y), and the hill gives the largest x, 20 + 10. The top at 2 is shared by the gate, 1
    // + 2/2, and the hill's full height.
    EXPECT_NE(dump.find("bounds min (-10.000, -1.000, -10.000) max (30.000, 2.000, 10.000)"), std::string::npos)
        << dump;

    // At z = 9 the ramp is halfway up its slope, at y = 0.5, while the floor below it ends at y =
    // 0. The ray therefore has to meet the ramp first, and its one triangle has index 0.
    auto hit = w.physics().raycast({1.5f, 5, 9}, Vec3::down());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "Ramp");
    EXPECT_EQ(hit->triangleIndex, 0);
}

// A misspelt key and a value of the wrong type must both fail the load, with the offending key in
// the message.
TEST(PhysicsScene, BadPhysicsDataIsRefusedWithItsPath) {
    PhysicsTestWorld w;
    std::string error;
    EXPECT_FALSE(load(w, R"({"name": "Bad", "objects": [{"name": "Crate", "components": [
        {"type": "BoxCollider", "sise": [1, 1, 1]}]}]})",
                      error));
    EXPECT_NE(error.find("sise"), std::string::npos) << error;
    EXPECT_FALSE(load(w, R"({"name": "Bad", "objects": [{"name": "Crate", "components": [
        {"type": "RigidBody", "mass": "heavy"}]}]})",
                      error));
    EXPECT_NE(error.find("mass"), std::string::npos) << error;
    // Both loads went into this same world, so a collider left behind by the refused box would be
    // counted here.
    EXPECT_EQ(w.physics().colliderCount(), 0u);
}

TEST(PhysicsScene, NavigationTrianglesCoverEachShapeAndFaceOutward) {
    PhysicsTestWorld w;
    SceneObject& box = w.box("Box", {1, 2, 3}, {2, 4, 6});
    // Turning the box keeps its volume at 2 * 4 * 6 = 48 but makes the triangles depend on the
    // object's rotation.
    box.transform().setEulerAngles({0, 30, 0});
    SceneObject& ball = w.sphere("Ball", {5, 0, 0}, 1);
    SceneObject& pill = w.create("Pill");
    auto& cap = pill.add<CapsuleCollider>();
    // Direction 2 lays the capsule along z. The height includes the round ends, so the straight
    // part is 3 - 2 * 0.5 = 2 long, which is the factor 2 in the cylinder term of pillVolume.
    cap.direction = 2;
    cap.radius = 0.5f;
    cap.height = 3;
    SceneObject& hill = w.create("Hill");
    auto& t = hill.add<TerrainCollider>();
    t.terrainData.size = {4, 1, 4};
    t.terrainData.heightmapWidth = 3;
    t.terrainData.heightmapHeight = 3;
    t.terrainData.heights = {0, 0, 0, 0, 1, 0, 0, 0, 0};

    // Closed, outward-facing surfaces: the divergence theorem gives their volume, exact for the box
    // and, for the round shapes, below the solid's (the tessellation lies inside it) yet close to it.
    const float sphere = 4.18879f, pillVolume = 3.14159f * 0.25f * 2 + 4.18879f * 0.125f;
    struct Case {
        Collider* collider;
        std::size_t triangles;  // 0: not checked
        float minVolume, maxVolume;
    } cases[] = {
        {box.getComponent<BoxCollider>(), 12, 48 - 1e-3f, 48 + 1e-3f},
        {ball.getComponent<SphereCollider>(), 0, sphere * 0.6f, sphere},
        {&cap, 0, pillVolume * 0.6f, pillVolume},
    };
    for (const Case& c : cases) {
        // The seed vertex makes a missing index offset visible: new indices must start from the
        // vertices already present, or triangles would reach out to (99, 99, 99) and spoil the
        // volume.
        std::vector<Vec3> v{{99, 99, 99}};  // appended to, not replaced
        std::vector<int> idx{0, 0, 0};
        c.collider->appendWorldTriangles(v, idx);
        ASSERT_EQ(idx.size() % 3, 0u);
        EXPECT_EQ(idx[0], 0);
        if (c.triangles) {
            // The seed triangle is taken off the count; a box has six faces of two triangles each.
            EXPECT_EQ(idx.size() / 3 - 1, c.triangles) << c.collider->object().name;
        }
        // Only the seed's indices go. Its vertex has to stay, because the appended indices count
        // from the start of the whole vertex list.
        idx.erase(idx.begin(), idx.begin() + 3);
        const float volume = signedVolume(v, idx);
        EXPECT_GT(volume, c.minVolume) << c.collider->object().name;
        EXPECT_LT(volume, c.maxVolume) << c.collider->object().name;
    }
    EXPECT_NEAR(ball.getComponent<SphereCollider>()->bounds().extents.x, 1.0f, 1e-4f);
    // Extents are half sizes, so a height of 3 along z gives 1.5.
    EXPECT_NEAR(cap.bounds().extents.z, 1.5f, 1e-4f);

    // Terrain: two triangles per cell, all facing up, on the height samples.
    std::vector<Vec3> v;
    std::vector<int> idx;
    t.appendWorldTriangles(v, idx);
    // 3 × 3 samples make 2 × 2 cells, so 8 triangles of three indices.
    ASSERT_EQ(idx.size(), 8u * 3);
    for (std::size_t i = 0; i < idx.size(); i += 3) {
        const Vec3 a = v[std::size_t(idx[i])], b = v[std::size_t(idx[i + 1])], c = v[std::size_t(idx[i + 2])];
        // The strict comparison also rejects triangles with no area seen from above.
        EXPECT_GT(cross(b - a, c - a).y, 0);
    }
    // The middle sample: the spacing is 4 / (3 - 1) = 2, and the height is 1 times the size's y of
    // 1.
    EXPECT_NE(std::find(v.begin(), v.end(), Vec3{2, 1, 2}), v.end());
}

TEST(PhysicsScene, TerrainDataReadsAlphamapsAndRefusesInconsistentSizes) {
    TerrainData d;
    d.alphamapWidth = 2;
    d.alphamapHeight = 2;
    d.layers = {{"grass", "g"}, {"rock", "r"}};
    // The layer varies fastest, then x, then y: the weight for x 1, y 0, layer 0 is at (0 * 2 + 1)
    // * 2 + 0 = 2, which holds 0.51.
    d.alphamaps = {1, 0, 0.51f, 0.49f, 0.5f, 0.5f, 0, 1};  // cells (0,0) (1,0) (0,1) (1,1)
    EXPECT_EQ(d.validate(), "");
    EXPECT_EQ(d.alphamapWeight(1, 0, 0), 0.51f);
    EXPECT_EQ(d.alphamapWeight(0, 1, 1), 0.5f);
    // An x outside the map yields 0. Without a range check the same arithmetic would land on the
    // next row's 0.5.
    EXPECT_EQ(d.alphamapWeight(2, 0, 0), 0.0f);
    EXPECT_EQ(d.getAlphamaps(1, 1, 1, 1), (std::vector<float>{0, 1}));
    // The arguments are x, y, width and height. Swapping the last two would return the first
    // column, ending in 0.5, 0.5 instead.
    EXPECT_EQ(d.getAlphamaps(0, 0, 2, 1), (std::vector<float>{1, 0, 0.51f, 0.49f}));

    struct Case {
        void (*spoil)(TerrainData&);
        const char* message;
    } cases[] = {
        {[](TerrainData& t) { t.alphamaps.pop_back(); }, "7 alphamap weights given for 2 × 2 cells of 2 layers"},
        {[](TerrainData& t) { t.size.x = 0; }, "must be positive"},
        {[](TerrainData& t) { t.heights = {0, 0, 0}; t.heightmapWidth = t.heightmapHeight = 2; }, "3 heights given"},
        {[](TerrainData& t) { t.heights = {0}; t.heightmapWidth = t.heightmapHeight = 1; }, "at least 2 × 2"},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy of the valid data, so one defect cannot hide behind
        // another's message.
        TerrainData bad = d;
        c.spoil(bad);
        EXPECT_NE(bad.validate().find(c.message), std::string::npos) << bad.validate();
    }
}
