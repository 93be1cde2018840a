// Cameras: which one is the main camera, drawing order, viewports and projections.
#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "tests/platform/render/RenderTestSupport.h"

TEST(Camera, MainIsTheFirstEnabledCameraTaggedOrFlaggedMain) {
    struct Cam {
        const char* tag;
        bool flag, enabled, active;
    };
    const struct {
        const char* what;
        std::vector<Cam> cams;
        int expected;  // index into cams, -1 for none
    } cases[] = {
        {"no camera at all", {}, -1},
        {"an untagged camera is not the main one", {{"Untagged", false, true, true}}, -1},
        {"tagged", {{"Untagged", false, true, true}, {"MainCamera", false, true, true}}, 1},
        {"flagged", {{"Untagged", true, true, true}}, 0},
        {"the first of two", {{"MainCamera", false, true, true}, {"Untagged", true, true, true}}, 0},
        {"a disabled one is skipped", {{"MainCamera", false, false, true}, {"MainCamera", false, true, true}}, 1},
        {"so is one on an inactive object", {{"MainCamera", false, true, false}, {"Untagged", true, true, true}}, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        RenderWorld w;
        std::vector<Camera*> made;
        for (auto& given : c.cams) {
            auto& o = w.create("Cam");
            o.tag = given.tag;
            auto& cam = o.add<Camera>();
            cam.isMain = given.flag;
            cam.enabled = given.enabled;
            o.setActive(given.active);
            made.push_back(&cam);
        }
        EXPECT_EQ(Camera::main(w), c.expected < 0 ? nullptr : made[std::size_t(c.expected)]);
    }
}

TEST(Camera, MainCameraAndMinimapFromASceneWithViewportsAndDrawingOrder) {
    RenderWorld w;
    std::string error;
    ASSERT_TRUE(w.load(R"({"name": "Level", "objects": [
        {"name": "Player", "children": [
          {"name": "MainCamera", "tag": "MainCamera", "position": [0, 1.6, 0],
           "components": [{"type": "Camera", "fieldOfView": 70, "nearClipPlane": 0.1}]}]},
        {"name": "Minimap", "position": [0, 50, 0], "rotation": [90, 0, 0],
         "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 30, "depth": 1,
                         "viewport": {"x": 0.75, "y": 0.7, "width": 0.25, "height": 0.3}}]}]})",
                       error))
        << error;
    Camera* main = Camera::main(w);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->object().name, "MainCamera");
    EXPECT_FLOAT_EQ(main->fieldOfView, 70);
    auto all = Camera::allCameras(w);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->object().name, "Minimap");  // higher depth, drawn over the main view
    Camera& minimap = *all[1];
    Rect px = minimap.pixelRect({1280, 720});
    EXPECT_NEAR(px.x, 960, 1e-3f);
    EXPECT_NEAR(px.y, 504, 1e-3f);
    EXPECT_NEAR(px.width, 320, 1e-3f);
    EXPECT_NEAR(px.height, 216, 1e-3f);
    EXPECT_NEAR(minimap.aspect({1280, 720}), 320.0f / 216.0f, 1e-5f);

    // The minimap looks straight down: a point below it lies ahead in view space, inside its box.
    Vec3 below = minimap.viewMatrix().multiplyPoint({0, 0, 10});
    EXPECT_NEAR(below.z, 50, 1e-3f);
    Vec3 clip = minimap.projectionMatrix(1.0f).multiplyPoint(below);
    EXPECT_NEAR(clip.x, 0, 1e-5f);
    EXPECT_NEAR(clip.y, 10.0f / 30.0f, 1e-4f);  // 10 m up the screen (world +z) of a 30 m half-height

    // The main camera's view follows its object; its projection puts a point ahead at the centre.
    w.find("Player")->transform().setPosition({5, 0, 0});
    Vec3 ahead = main->viewMatrix().multiplyPoint({5, 1.6f, 10});
    EXPECT_NEAR(ahead.x, 0, 1e-5f);
    EXPECT_NEAR(ahead.z, 10, 1e-5f);
    Vec3 ndc = main->projectionMatrix(16.0f / 9.0f).multiplyPoint(ahead);
    EXPECT_NEAR(ndc.x, 0, 1e-5f);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);

    // Switching the main camera off leaves none (the minimap is neither tagged nor flagged).
    main->enabled = false;
    EXPECT_EQ(Camera::main(w), nullptr);
    EXPECT_EQ(Camera::allCameras(w).size(), 1u);
}
