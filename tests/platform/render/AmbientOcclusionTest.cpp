// Ambient occlusion read back from Mesa's offscreen GL: the floor at the foot of a slab darkens,
// open floor and the slab's flat top do not, and the default follows the quality and the device.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Renderer.h"
#include "tests/platform/render/RenderTestSupport.h"
#include "tests/platform/ui/OffscreenGl.h"

namespace {

constexpr int kSize = 256;
/// Straight down from 10 m over a 10 m square: 25.6 pixels per metre.
int column(float x) { return int(std::lround(kSize * 0.5f + x * kSize / 10.0f)); }
int row(float z) { return int(std::lround(kSize * 0.5f - z * kSize / 10.0f)); }

// A slab 2 m square and 0.3 m high on the floor, under a sun from straight above: the floor by its
// sides is a crease, lit exactly as the open floor is without occlusion.
const char* kScene = R"({"name": "Crease", "objects": [
  {"name": "Eye", "tag": "MainCamera", "position": [0, 10, 0], "rotation": [90, 0, 0], "components": [
    {"type": "Camera", "orthographic": true, "orthographicSize": 5, "backgroundColor": "#000000"}]},
  {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "Light", "kind": "Directional", "intensity": 0.8}]},
  {"name": "Floor", "position": [0, -0.1, 0], "components": [
    {"type": "MeshRenderer", "mesh": "Cube", "size": [20, 0.2, 20], "materials": [{"color": "#c0c0c0"}]}]},
  {"name": "Slab", "position": [0, 0.15, 0], "components": [
    {"type": "MeshRenderer", "mesh": "Cube", "size": [2, 0.3, 2], "materials": [{"color": "#c0c0c0"}]}]}]})";

class CreaseFrame : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!gl.open(kSize, kSize, error)) GTEST_SKIP() << "no offscreen GL: " << error;
        ASSERT_TRUE(renderer.init(error)) << error;
        ASSERT_TRUE(world.load(kScene, error)) << error;
        world.step();
    }
    void TearDown() override { renderer.shutdown(); }

    Picture draw(GraphicsQuality q, int occlusion) {
        renderer.setAssets(&world.assets);
        renderer.quality = q;
        // Every quality at the window's full resolution: the crease is measured in its pixels.
        renderer.renderScale = 1;
        renderer.ambientOcclusion = occlusion;
        renderer.draw(world, kSize, kSize);
        return Picture{kSize, kSize, renderer.readPixels(kSize, kSize)};
    }

    OffscreenGl gl;
    Renderer renderer;
    RenderWorld world;
};

}  // namespace

TEST_F(CreaseFrame, TheFloorByASlabIsDarkerWithOcclusionAndOpenSurfacesAreNot) {
    // (Low draws the scene at half size, where a quarter-metre strip is a pixel or two.)
    for (GraphicsQuality q : {GraphicsQuality::Medium, GraphicsQuality::High}) {
        SCOPED_TRACE(int(q));
        const Picture off = draw(q, 0), on = draw(q, 1);
        // A strip of floor up to a quarter metre out from the slab's +x side, away from its corners.
        const int sx = column(1.02f), sy = row(0.5f), sw = column(1.25f) - sx, sh = row(-0.5f) - sy;
        const double creaseOff = off.meanLevel(sx, sy, sw, sh), creaseOn = on.meanLevel(sx, sy, sw, sh);
        EXPECT_GT(creaseOff, 200) << "the floor is lit";
        EXPECT_LT(creaseOn, creaseOff * 0.95) << "the crease darkens";
        // Open floor 3 m away and the middle of the slab's top are left as they were.
        for (auto [x, y] : {std::pair{column(3.5f), row(3.5f)}, std::pair{column(-0.3f), row(0.3f)}}) {
            SCOPED_TRACE(x);
            EXPECT_NEAR(on.meanLevel(x, y, 12, 12), off.meanLevel(x, y, 12, 12), 3);
        }
        // The blur takes out the sampling pattern: along the strip the level is even.
        double lo = 1e9, hi = 0;
        for (int y = sy; y + 8 <= sy + sh; y += 8) {
            const double m = on.meanLevel(sx, y, sw, 8);
            lo = std::min(lo, m);
            hi = std::max(hi, m);
        }
        EXPECT_LT(hi - lo, 12) << "no noise along the crease";
    }
}

TEST_F(CreaseFrame, OcclusionIsOnByDefaultAtHighOnlyAndNeverOnTheSoftwareRasteriser) {
    const bool software = renderer.deviceName().find("llvmpipe") != std::string::npos ||
                          renderer.deviceName().find("softpipe") != std::string::npos;
    const int sx = column(1.02f), sy = row(0.5f), sw = column(1.25f) - sx, sh = row(-0.5f) - sy;
    for (GraphicsQuality q : {GraphicsQuality::Low, GraphicsQuality::Medium, GraphicsQuality::High}) {
        SCOPED_TRACE(int(q));
        const double byDefault = draw(q, -1).meanLevel(sx, sy, sw, sh);
        const bool expectOn = q == GraphicsQuality::High && !software;
        const double expected = draw(q, expectOn ? 1 : 0).meanLevel(sx, sy, sw, sh);
        EXPECT_NEAR(byDefault, expected, 0.5);
    }
}
