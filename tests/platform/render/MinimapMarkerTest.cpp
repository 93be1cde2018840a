// Minimap marks: where the overlay lists the player's arrow and the zombies' dots on an overhead
// camera's viewport, worked out here from the camera's position, heading and scale by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MinimapMarker.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/MapMarks.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/render/RenderTestSupport.h"

namespace {

// A camera 50 m above (10, 5) looking down, turned to face +x; it shows 20 m above and below its
// centre in the top-right quarter of a 1280 × 720 screen: 9 pixels a metre around (960, 540).
constexpr const char* kLevel = R"({"name": "Level", "objects": [
    {"name": "Map", "position": [10, 50, 5], "rotation": [90, 90, 0],
     "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 20,
                     "viewport": {"x": 0.625, "y": 0.5, "width": 0.25, "height": 0.5}},
                    {"type": "MinimapOverlay"}]},
    {"name": "Player", "position": [10, 1, 5], "rotation": [0, 90, 0],
     "components": [{"type": "MinimapMarker", "shape": "Arrow", "size": 18}]},
    {"name": "Ahead", "position": [18, 1, 5], "components": [{"type": "MinimapMarker"}]},
    {"name": "Right", "position": [10, 1, 1], "components": [{"type": "MinimapMarker", "color": "#00ff00"}]},
    {"name": "FarAway", "position": [40, 1, 5], "components": [{"type": "MinimapMarker"}]},
    {"name": "Asleep", "active": false, "position": [12, 1, 5], "components": [{"type": "MinimapMarker"}]}]})";

const MapMark* nearest(const std::vector<MapMark>& marks, Vec2 at) {
    const MapMark* best = nullptr;
    for (const MapMark& m : marks)
        if (!best || (m.at - at).magnitude() < (best->at - at).magnitude()) best = &m;
    return best;
}

}  // namespace

TEST(MinimapMarker, MarksSitWhereTheCameraSeesTheirObjectsAndArrowsPointTheirWay) {
    RenderWorld w;
    std::string error;
    ASSERT_TRUE(w.load(kLevel, error)) << error;
    w.system<UiSystem>().setScreenSize(1280, 720);
    w.step();
    const auto& marks = w.system<MapMarks>().marks;
    // The far one is past the view's edge and the inactive one is not there: three marks, the
    // arrow last so no dot covers it.
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks.back().shape, MapMark::Shape::Arrow);
    const Rect view{800, 360, 320, 360};
    struct Case {
        const char* what;
        Vec2 at;
        MapMark::Shape shape;
    } cases[] = {
        {"the player in the middle", {960, 540}, MapMark::Shape::Arrow},
        {"8 m ahead of the camera's heading: 72 px up", {960, 612}, MapMark::Shape::Dot},
        {"4 m to the -z side, the right of a +x heading: 36 px right", {996, 540}, MapMark::Shape::Dot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapMark* m = nearest(marks, c.at);
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(m->at.x, c.at.x, 0.05f);
        EXPECT_NEAR(m->at.y, c.at.y, 0.05f);
        EXPECT_EQ(m->shape, c.shape);
        EXPECT_EQ(m->clip.x, view.x);
        EXPECT_EQ(m->clip.y, view.y);
        EXPECT_EQ(m->clip.width, view.width);
        EXPECT_EQ(m->clip.height, view.height);
    }
    EXPECT_EQ(nearest(marks, {996, 540})->color.g, 1.0f);
    // Facing the camera's heading the arrow points up; turned to -z it points right, to +z left.
    const struct {
        float yaw;
        Vec2 heading;
    } turns[] = {{90, {0, 1}}, {180, {1, 0}}, {0, {-1, 0}}, {270, {0, -1}}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.yaw);
        w.findPath("Player")->transform().setEulerAngles({0, t.yaw, 0});
        w.step();
        const MapMark& arrow = w.system<MapMarks>().marks.back();
        EXPECT_NEAR(arrow.heading.x, t.heading.x, 1e-4f);
        EXPECT_NEAR(arrow.heading.y, t.heading.y, 1e-4f);
    }
}

TEST(MinimapMarker, WithoutAnOverlayNoCameraShowsMarksAndTheCamerasSeeTheSame) {
    RenderWorld w;
    std::string error;
    ASSERT_TRUE(w.load(kLevel, error)) << error;
    auto count = [&] {
        std::size_t n = 0;
        for (MeshRenderer* r : w.system<RenderSystem>().renderers()) n += r != nullptr;
        return n;
    };
    const std::size_t drawn = count();
    w.findPath("Map")->getComponent<MinimapOverlay>()->enabled = false;
    w.step();
    EXPECT_TRUE(w.system<MapMarks>().marks.empty());
    // The marks are the interface's: nothing was added for any camera to draw.
    EXPECT_EQ(count(), drawn);
}
