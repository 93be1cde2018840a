// Lights and mesh renderers from scene files, and the render system's lists of what is enabled.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "tests/platform/render/RenderTestSupport.h"

// Loads a small level from JSON text, checks the values that reached its lights and mesh
// renderers, and then follows the render system's lists as components are switched off, objects
// deactivated and objects destroyed. The lists are asked for again after each change, so they show
// the state at that moment. A second load with an unknown light kind has to fail with a helpful
// message.
TEST(RenderData, LightsAndMeshesReadFromASceneAndListedWhileEnabled) {
    RenderWorld w;
    std::string error;
    ASSERT_TRUE(w.load(R"({"name": "Level", "objects": [
        {"name": "Sun", "components": [{"type": "Light", "kind": "Directional", "intensity": 1.2}]},
        {"name": "ExitLight", "components": [{"type": "Light", "kind": "Spot", "color": [1, 0, 0], "range": 8,
                                              "spotAngle": 45}]},
        {"name": "Wall", "components": [{"type": "MeshRenderer", "mesh": "Cube",
           "materials": [{"name": "Concrete", "color": [0.5, 0.5, 0.5], "texture": "textures/concrete.png"},
                         {"name": "Metal"}]}]},
        {"name": "Floor", "components": [{"type": "MeshRenderer", "mesh": "Plane", "castShadows": false}]}]})",
                       error))
        << error;
    auto* exit = w.find("ExitLight")->getComponent<Light>();
    EXPECT_EQ(exit->kind, LightKind::Spot);
    EXPECT_FLOAT_EQ(exit->color.g, 0);
    EXPECT_FLOAT_EQ(exit->range, 8);
    EXPECT_FLOAT_EQ(exit->spotAngle, 45);
    EXPECT_FLOAT_EQ(w.find("Sun")->getComponent<Light>()->intensity, 1.2f);

    auto* wall = w.find("Wall")->getComponent<MeshRenderer>();
    ASSERT_EQ(wall->materials.size(), 2u);
    EXPECT_EQ(wall->sharedMaterial()->name, "Concrete");
    EXPECT_EQ(wall->sharedMaterial()->texture, "textures/concrete.png");
    EXPECT_EQ(wall->material(1)->name, "Metal");
    // Two materials fill slots 0 and 1, so slot 2 is past the end and gives null instead of
    // reading beyond the vector.
    EXPECT_EQ(wall->material(2), nullptr);
    auto* floor = w.find("Floor")->getComponent<MeshRenderer>();
    EXPECT_EQ(floor->mesh, PrimitiveMesh::Plane);
    // Floor lists no materials, and its empty list also gives null, so callers must check before
    // using the result.
    EXPECT_EQ(floor->sharedMaterial(), nullptr);

    auto& rs = w.system<RenderSystem>();
    EXPECT_EQ(rs.lights().size(), 2u);
    EXPECT_EQ(rs.renderers().size(), 2u);
    // The exit light flickers: off, on, off; destroyed things leave the lists too.
    exit->enabled = false;
    // No step comes between the switch and this check: setting enabled has to update the list at
    // once.
    EXPECT_EQ(rs.lights().size(), 1u);
    exit->enabled = true;
    // The light is found at the end of the list again after being enabled.
    EXPECT_EQ(rs.lights().back(), exit);
    w.find("Wall")->setActive(false);
    w.destroy(*w.find("Floor"));
    // The lists are checked after a step, by which time the destroyed Floor must be gone. Wall's
    // renderer is itself still enabled and drops out because its object is inactive.
    w.step();
    EXPECT_TRUE(rs.renderers().empty());

    std::string bad;
    EXPECT_FALSE(w.load(R"({"name": "Bad", "objects": [{"name": "L", "components": [
        {"type": "Light", "kind": "Area"}]}]})",
                        bad));
    // The message must name the kinds that are allowed, so that whoever wrote the scene can
    // correct it without reading code.
    EXPECT_NE(bad.find("Directional, Point, Spot"), std::string::npos) << bad;
}
