// Terrain drawing data: one terrain's heights and painted layers, shared with its collider.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/TerrainRenderer.h"
#include "tests/platform/render/RenderTestSupport.h"

namespace {

// Loads one scene with three terrain objects and checks which terrain data each renderer ends up
// with. An object with a collider draws the collider's data, a renderer alone draws its own, and
// where both give data the collider wins and a warning is logged. The layer text is shared by the
// three terrains that are given layers.
const char* kLayers = R"("layers": [{"name": "Grass", "texture": "textures/grass.png"},
                                   {"name": "Mud", "texture": "textures/mud.png"}],
                        "alphamapWidth": 2, "alphamapHeight": 1, "alphamaps": [0.9, 0.1, 0.3, 0.7])";

}  // namespace

TEST(TerrainRenderer, DrawsTheCollidersTerrainOrItsOwn) {
    RenderWorld w;
    // The render world registers only render types itself, so the collider type must be added
    // before the scene that names it loads.
    registerPhysicsTypes(TypeRegistry::instance());
    LogCapture log;
    std::string error;
    // Appended rather than added up: GCC 12 at -O3 warns falsely (-Warray-bounds) about the sum.
    std::string scene;
    scene.append(R"({"name": "Level", "objects": [
        {"name": "Ground", "components": [
          {"type": "TerrainCollider", "terrainData": {"size": [20, 5, 10], )")
        .append(kLayers)
        .append(R"(}},
          {"type": "TerrainRenderer"}]},
        {"name": "Backdrop", "components": [
          {"type": "TerrainRenderer", "terrainData": {"size": [500, 50, 500], )")
        .append(kLayers)
        .append(R"(}}]},
        {"name": "Twice", "components": [
          {"type": "TerrainCollider", "terrainData": {"size": [1, 1, 1]}},
          {"type": "TerrainRenderer", "terrainData": {"size": [2, 2, 2], )")
        .append(kLayers)
        .append(R"(}}]}]})");
    ASSERT_TRUE(w.load(scene, error)) << error;
    w.step();

    const TerrainData& ground = w.find("Ground")->getComponent<TerrainRenderer>()->data();
    // Comparing addresses proves that the data is shared; an equal copy would fail here.
    EXPECT_EQ(&ground, &w.find("Ground")->getComponent<TerrainCollider>()->terrainData);
    EXPECT_FLOAT_EQ(ground.size.x, 20);
    ASSERT_EQ(ground.layers.size(), 2u);
    EXPECT_EQ(ground.layers[1].texture, "textures/mud.png");
    // Weights run layer by layer within a cell: cell 1, layer 1 of two layers is entry 1 * 2 + 1 =
    // 3, which is 0.7.
    EXPECT_FLOAT_EQ(ground.alphamapWeight(1, 0, 1), 0.7f);

    EXPECT_FLOAT_EQ(w.find("Backdrop")->getComponent<TerrainRenderer>()->data().size.x, 500);
    // Data given twice: the collider's is drawn, and the unused copy is pointed out.
    EXPECT_FLOAT_EQ(w.find("Twice")->getComponent<TerrainRenderer>()->data().size.x, 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "Twice (TerrainRenderer): terrainData is ignored"), 1);
    // The ignored copy does not cost "Twice" its place: all three renderers are listed.
    EXPECT_EQ(w.system<RenderSystem>().terrains().size(), 3u);
}
