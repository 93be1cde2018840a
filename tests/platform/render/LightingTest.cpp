// The lit frame read back from Mesa's offscreen GL: the sun's shadow, colour kept sRGB-correct from
// material to pixel, and marks left where shots land. Images are compared loosely (regions and
// levels), never byte for byte, except the grey levels whose exact value is the point.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Decal.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "tests/platform/render/RenderTestSupport.h"
#include "tests/platform/ui/OffscreenGl.h"

namespace {

constexpr int kSize = 256;
/// The camera looks straight down from 10 m over a 10 m square: 25.6 pixels per metre, world +x to
/// the right and +z up the picture.
int column(float x) { return int(std::lround(kSize * 0.5f + x * kSize / 10.0f)); }
int row(float z) { return int(std::lround(kSize * 0.5f - z * kSize / 10.0f)); }

std::string scene(const std::string& floorMaterial, float sunPitch, float sunIntensity, bool boxCastsShadow) {
    return R"({"name": "Lit", "objects": [
      {"name": "Eye", "tag": "MainCamera", "position": [0, 10, 0], "rotation": [90, 0, 0], "components": [
        {"type": "Camera", "orthographic": true, "orthographicSize": 5,
         "backgroundColor": "#000000"}]},
      {"name": "Sun", "rotation": [)" +
           std::to_string(sunPitch) + R"(, 0, 0], "components": [
        {"type": "Light", "kind": "Directional", "intensity": )" +
           std::to_string(sunIntensity) + R"(}]},
      {"name": "Floor", "position": [0, -0.1, 0], "components": [
        {"type": "MeshRenderer", "mesh": "Cube", "size": [20, 0.2, 20], "materials": [)" +
           floorMaterial + R"(]},
        {"type": "BoxCollider", "size": [20, 0.2, 20]}]},
      {"name": "Box", "position": [-3, 2, -3], "components": [
        {"type": "MeshRenderer", "mesh": "Cube", "castShadows": )" +
           (boxCastsShadow ? "true" : "false") + R"(, "materials": [{"color": "#404040"}]}]}]})";
}

class LitFrame : public ::testing::Test {
protected:
    void SetUp() override {
        registerPhysicsTypes(TypeRegistry::instance());
        std::string error;
        if (!gl.open(kSize, kSize, error)) GTEST_SKIP() << "no offscreen GL: " << error;
        ASSERT_TRUE(renderer.init(error)) << error;
    }
    void TearDown() override { renderer.shutdown(); }

    Picture draw(RenderWorld& w, GraphicsQuality q = GraphicsQuality::Medium) {
        renderer.setAssets(&w.assets);
        renderer.quality = q;
        renderer.draw(w, kSize, kSize);
        return Picture{kSize, kSize, renderer.readPixels(kSize, kSize)};
    }

    OffscreenGl gl;
    Renderer renderer;
};

}  // namespace

TEST_F(LitFrame, ABoxBetweenTheSunAndTheFloorShadowsItOnlyWhenItCastsShadows) {
    // The sun comes down at 45° toward +z: the box (1 m, 1.5 to 2.5 m up at x = z = −3) shades the
    // floor from z = −2.0 to −0.0, beside its own footprint, which the camera above sees.
    for (GraphicsQuality q : {GraphicsQuality::Low, GraphicsQuality::Medium, GraphicsQuality::High}) {
        SCOPED_TRACE(int(q));
        Picture lit, shadowed;
        for (bool casts : {false, true}) {
            RenderWorld w;
            std::string error;
            ASSERT_TRUE(w.load(scene(R"({"color": "#c0c0c0"})", 45, 1, casts), error)) << error;
            w.step();
            (casts ? shadowed : lit) = draw(w, q);
        }
        const int x0 = column(-3.3f), y0 = row(-0.6f), side = column(-2.7f) - x0;
        const double open = lit.meanLevel(x0, y0, side, side), shade = shadowed.meanLevel(x0, y0, side, side);
        EXPECT_GT(open, 300) << "the sunlit floor is bright";
        EXPECT_LT(shade, open * 0.4) << "the box's shadow darkens it";
        // Away from the shadow the two frames agree.
        const int fx = column(2), fy = row(2);
        EXPECT_NEAR(lit.meanLevel(fx, fy, 10, 10), shadowed.meanLevel(fx, fy, 10, 10), 6);
    }
}

TEST_F(LitFrame, TheGroundSlabIsNoShadowCasterWhileWhatStandsOnItIs) {
    // The floor (20 x 0.2 x 20 m, under the eye) would fill the whole shadow map to shade only its
    // own rim; the box beside it casts. With the box not casting, nothing is drawn into the map.
    for (bool casts : {false, true}) {
        SCOPED_TRACE(casts);
        RenderWorld w;
        std::string error;
        ASSERT_TRUE(w.load(scene(R"({"color": "#c0c0c0"})", 45, 1, casts), error)) << error;
        w.step();
        draw(w, GraphicsQuality::Low);  // one cascade
        EXPECT_EQ(renderer.stats().shadowPasses, 1);
        EXPECT_EQ(renderer.stats().shadowDrawCalls, casts ? 1 : 0);
    }
}

TEST_F(LitFrame, StaggeredCascadesKeepTheShadowEveryFrameAndADrawAfterAJumpIsNeverStale) {
    // Medium draws its two cascades in turn, low its one every other frame. Frame after frame the
    // shadow must stay where it is; when the view jumps (here the eye and the box move 3 m
    // together, so the shadow stays at the same place in the picture) a cascade kept from before
    // would show the box where it was: all are drawn again. Two jumps (there and back), so that
    // one lands on each turn.
    struct Case {
        GraphicsQuality quality;
        int cascades;
    };
    for (const Case c : {Case{GraphicsQuality::Medium, 2}, Case{GraphicsQuality::Low, 1}}) {
        SCOPED_TRACE(c.cascades);
        RenderWorld w;
        std::string error;
        ASSERT_TRUE(w.load(scene(R"({"color": "#c0c0c0"})", 45, 1, true), error)) << error;
        SceneObject* eye = w.find("Eye");
        SceneObject* box = w.find("Box");
        ASSERT_TRUE(eye && box);
        const int x0 = column(-3.3f), y0 = row(-0.6f), side = column(-2.7f) - x0;
        const int fx = column(2), fy = row(2);
        int kept = 0;
        for (int frame = 0; frame < 8; ++frame) {
            SCOPED_TRACE(frame);
            const bool jump = frame == 4 || frame == 5;
            if (jump)
                for (SceneObject* o : {eye, box})
                    o->transform().setPosition(o->transform().position() + Vec3{frame == 4 ? 3.0f : -3.0f, 0, 0});
            w.step();
            const Picture p = draw(w, c.quality);
            const double open = p.meanLevel(fx, fy, 10, 10), shade = p.meanLevel(x0, y0, side, side);
            EXPECT_GT(open, 300);
            EXPECT_LT(shade, open * 0.4) << "the box's shadow is in the picture";
            const int passes = renderer.stats().shadowPasses;
            if (frame == 0 || jump) EXPECT_EQ(passes, c.cascades) << "a new view draws every cascade";
            else EXPECT_EQ(passes, c.cascades == 2 ? 1 : frame % 2 == 0 ? 1 : 0);
            kept += c.cascades - passes;
        }
        EXPECT_GT(kept, 0) << "a still view keeps a cascade now and then";
    }
}

TEST_F(LitFrame, ShadowsReachTheEdgesAndTheFarEndOfAPerspectiveView) {
    // The shadow map is drawn only where the view's slice of each cascade falls: a box near the
    // left or right edge of the picture, close by or far off (inside low's 24 m of shadows), must
    // still shade the floor before it (the sun shines toward the eye). Each box alone, casting
    // against not casting: the shadow is the pixels that darken.
    struct Spot {
        const char* where;
        float x, z;
    };
    const Spot spots[] = {{"near left", -1.6f, 4}, {"near right", 1.6f, 4},   {"mid left", -3.0f, 7},
                          {"mid right", 3.0f, 7},  {"far left", -7.0f, 16}, {"far right", 7.0f, 16},
                          {"far middle", 0, 18}};
    auto sceneWith = [](const Spot& s, bool casts) {
        return R"({"name": "Street", "objects": [
          {"name": "Eye", "tag": "MainCamera", "position": [0, 2, 0], "rotation": [15, 0, 0], "components": [
            {"type": "Camera", "backgroundColor": "#000000"}]},
          {"name": "Sun", "rotation": [50, 180, 0], "components": [{"type": "Light", "kind": "Directional"}]},
          {"name": "Floor", "position": [0, -0.1, 20], "components": [
            {"type": "MeshRenderer", "mesh": "Cube", "size": [60, 0.2, 60], "materials": [{"color": "#c0c0c0"}]}]},
          {"name": "Box", "position": [)" +
               std::to_string(s.x) + ", 0.6, " + std::to_string(s.z) + R"(], "components": [
            {"type": "MeshRenderer", "mesh": "Cube", "size": [0.8, 1.2, 0.8], "castShadows": )" +
               (casts ? "true" : "false") + R"(, "materials": [{"color": "#606060"}]}]}]})";
    };
    for (GraphicsQuality q : {GraphicsQuality::Low, GraphicsQuality::Medium, GraphicsQuality::High})
        for (const Spot& spot : spots) {
            SCOPED_TRACE(std::string(spot.where) + " at quality " + std::to_string(int(q)));
            Picture frames[2];
            for (bool casts : {false, true}) {
                RenderWorld w;
                std::string error;
                ASSERT_TRUE(w.load(sceneWith(spot, casts), error)) << error;
                w.step();
                frames[casts] = draw(w, q);
            }
            int darker = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const Picture::Pixel a = frames[0].at(x, y), b = frames[1].at(x, y);
                    darker += (a.r + a.g + a.b) - (b.r + b.g + b.b) > 60;
                }
            EXPECT_GT(darker, 6) << "the box's shadow is on the floor";
        }
}

TEST_F(LitFrame, AReducedRenderScaleStillFillsTheFrameWithTheSceneUpscaledSoftly) {
    // The box's top (dark) beside the lit floor: at every scale each lies where it lies at full
    // resolution (the scene is stretched over the whole frame, not drawn into a corner of it); the
    // box's edge is sharp at full resolution and blended over a pixel or two when upscaled.
    RenderWorld w;
    std::string error;
    ASSERT_TRUE(w.load(scene(R"({"color": "#c0c0c0"})", 45, 1, false), error)) << error;
    w.step();
    const int y = row(-3.0f), edge = column(-2.5f);
    for (float scale : {1.0f, 0.75f, 0.5f}) {
        SCOPED_TRACE(scale);
        renderer.renderScale = scale;
        const Picture p = draw(w, GraphicsQuality::Medium);
        const double boxLevel = p.meanLevel(column(-3.3f), row(-2.7f), 8, 8);
        const double floorLevel = p.meanLevel(column(3), row(3), 12, 12);
        EXPECT_LT(boxLevel, 250);
        EXPECT_GT(floorLevel, 400);
        // The far corners are floor too.
        EXPECT_NEAR(p.meanLevel(kSize - 12, 0, 12, 12), floorLevel, 25);
        EXPECT_NEAR(p.meanLevel(0, kSize - 12, 12, 12), floorLevel, 25);
        int between = 0;
        for (int x = edge - 6; x <= edge + 6; ++x) {
            const Picture::Pixel q = p.at(x, y);
            const double level = q.r + q.g + q.b;
            if (level > boxLevel + 40 && level < floorLevel - 40) ++between;
        }
        if (scale == 1.0f)
            EXPECT_EQ(between, 0) << "a sharp edge at full resolution";
        else
            EXPECT_GE(between, 1) << "upscaled bilinearly";
    }
    renderer.renderScale = -1;
}

TEST_F(LitFrame, ColourStaysSrgbCorrectFromMaterialToPixel) {
    // Lighting adds in linear light and the output is sRGB again: a material lit by the full sun
    // reads as the grey it was authored in; half the light is half the linear value, which sRGB
    // writes as 188, not 128. A texture is decoded as sRGB: its 128 under full light stays 128.
    struct Case {
        const char* what;
        std::string material;
        float intensity;
        int expected;
    } cases[] = {
        {"50% grey under white light", R"({"color": "#808080"})", 1, 128},
        {"white under half the light", R"({"color": "#ffffff"})", 0.5f, 188},
        {"a 50% grey texture under white light", R"({"color": "#ffffff", "texture": "textures/grey.png"})", 1, 128},
        {"black stays black", R"({"color": "#000000"})", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderWorld w;
        w.assets.put("textures/grey.png", Texture::fromPixels(4, 4, std::vector<std::uint8_t>(64, 128)));
        std::string error;
        ASSERT_TRUE(w.load(scene(c.material, 90, c.intensity, true), error)) << error;
        w.step();
        const Picture p = draw(w);
        const Picture::Pixel px = p.at(column(2), row(2));
        EXPECT_NEAR(px.r, c.expected, 2);
        EXPECT_NEAR(px.g, c.expected, 2);
        EXPECT_NEAR(px.b, c.expected, 2);
    }
    // The curve behind those numbers: an sRGB value round-trips; the tonemap is the identity
    // below its knee and stays under 1 above it.
    EXPECT_NEAR(linearToSrgb(tonemap(srgbToLinear(0.5f))), 0.5f, 1e-4f);
    EXPECT_LT(tonemap(3.0f), 1.0f);
    EXPECT_GT(tonemap(2.0f), tonemap(1.0f));
}

TEST_F(LitFrame, AMissingTextureWarnsOnceAndDrawsThePlainColour) {
    LogCapture log;
    RenderWorld w;
    std::string error;
    ASSERT_TRUE(w.load(scene(R"({"color": "#808080", "texture": "textures/nowhere.png"})", 90, 1, true), error))
        << error;
    w.step();
    draw(w);
    const Picture p = draw(w);
    EXPECT_NEAR(p.at(column(2), row(2)).r, 128, 2);
    EXPECT_EQ(log.count(LogLevel::Warning, "textures/nowhere.png"), 1);
}

TEST_F(LitFrame, ADecalAppearsWhereARayHitAndThePoolStaysBounded) {
    RenderWorld w;
    std::string error;
    ASSERT_TRUE(w.load(scene(R"({"color": "#c0c0c0"})", 90, 1, true), error)) << error;
    w.step();
    const Picture before = draw(w);
    // A shot straight down at (2, 0, 1.5): the mark lands on the floor where the ray meets it, as
    // the impact effect does, facing along the surface's normal.
    auto hit = w.system<PhysicsWorld>().raycast({2, 5, 1.5f}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    SceneObject& mark = w.create("Impact");
    mark.transform().setPosition(hit->point);
    mark.transform().setRotation(Quat::fromToRotation(Vec3::forward(), hit->normal));
    Decal& d = mark.add<Decal>();
    d.size = 0.6f;
    d.color = Color{0.05f, 0.05f, 0.05f, 1};
    w.step();
    const Picture after = draw(w);
    ASSERT_EQ(renderer.decals().size(), 1u);
    const int cx = column(2), cy = row(1.5f);
    EXPECT_LT(after.meanLevel(cx - 2, cy - 2, 5, 5), before.meanLevel(cx - 2, cy - 2, 5, 5) * 0.5);
    // Nowhere else.
    EXPECT_NEAR(after.meanLevel(column(-2), row(-2), 10, 10), before.meanLevel(column(-2), row(-2), 10, 10), 3);
    // The mark outlives its effect's object (the game destroys that after seconds).
    w.destroy(mark);
    w.step();
    draw(w);
    EXPECT_EQ(renderer.decals().size(), 1u);

    // Ten thousand shots: the pool keeps its size, the newest marks in it.
    DecalPool pool(64);
    for (int i = 0; i < 10000; ++i) {
        pool.add(DecalKind::BulletHole, {float(i), 0, 0}, {0, 1, 0}, 0.1f, Color::white(), nullptr, std::uint32_t(i));
        ASSERT_LE(pool.size(), pool.capacity());
    }
    EXPECT_EQ(pool.size(), 64u);
    float oldest = 1e9f;
    for (const DecalPool::Entry& e : pool.entries()) oldest = std::min(oldest, pool.worldMatrix(e).position().x);
    EXPECT_FLOAT_EQ(oldest, 10000 - 64);
    // And through the renderer, a few frames' worth of impacts more than it keeps.
    for (int frame = 0; frame < 6; ++frame) {
        for (int i = 0; i < 100; ++i) {
            SceneObject& m = w.create("Impact");
            m.transform().setPosition({float(i % 10) * 0.5f - 2.5f, 0, float(i / 10) * 0.5f - 2.5f});
            m.transform().setRotation(Quat::fromToRotation(Vec3::forward(), Vec3::up()));
            m.add<Decal>();
        }
        w.step();
        draw(w);
        EXPECT_LE(renderer.decals().size(), renderer.decals().capacity());
    }
    EXPECT_EQ(renderer.decals().size(), renderer.decals().capacity());
}

TEST_F(LitFrame, MarksStickToTheObjectUnderThemAndGoWithIt) {
    DecalPool pool(8);
    RenderWorld w;
    SceneObject& crate = w.create("Crate");
    crate.transform().setPosition({1, 0, 0});
    pool.add(DecalKind::Blood, {1, 0.5f, 0}, {0, 1, 0}, 0.3f, Color::white(), &crate, 7);
    crate.transform().setPosition({4, 0, 0});
    EXPECT_NEAR(pool.worldMatrix(pool.entries()[0]).position().x, 4, 1e-4f);
    EXPECT_NEAR(pool.worldMatrix(pool.entries()[0]).position().y, 0.5f, 1e-4f);
    w.destroy(crate);
    w.step();
    pool.prune();
    EXPECT_EQ(pool.size(), 0u);
}
