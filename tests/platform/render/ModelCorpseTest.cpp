// A dead figure the game destroys goes on being drawn a moment, sinking, then is gone: the list of
// such corpses on its own (bounded, oldest replaced), and the frame read back from Mesa's
// offscreen GL.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ModelAsset.h"
#include "platform/render/ModelCorpses.h"
#include "platform/render/ModelRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "tests/platform/render/RenderTestSupport.h"
#include "tests/platform/render/TestFigure.h"
#include "tests/platform/ui/OffscreenGl.h"
#include "tests/support/SceneText.h"

namespace {

namespace fs = std::filesystem;

/// A handle no object holds (index past any this test process makes): a figure already destroyed.
Handle gone(std::uint32_t i) { return Handle{0x40000000u + i, 1}; }

}  // namespace

TEST(ModelCorpseList, DestroyedDeadBecomeCorpsesThatSinkAndGoAndTheListStaysBounded) {
    ModelCorpses list(3);
    auto model = std::make_shared<ModelAsset>();
    const std::vector<float> palette(12, 1.0f);
    Mat4 at = Mat4::identity();
    at.m[13] = 0.5f;
    // Five dead seen in one frame, gone the next: three fit.
    for (std::uint32_t i = 0; i < 5; ++i) list.noteDead(gone(i), model, palette, at, {0, 0.5f, 0}, 1, 0, true);
    list.endFrame(0.0f);
    EXPECT_TRUE(list.corpses().empty()) << "seen this frame: still a figure";
    list.endFrame(0.1f);
    ASSERT_EQ(list.corpses().size(), 3u);
    EXPECT_EQ(list.corpses()[0].palette, palette);
    // They sink, ever deeper, and are let go after the sinking time.
    list.endFrame(1.0f);
    const float mid = list.corpses()[0].world.m[13];
    EXPECT_LT(mid, 0.5f);
    EXPECT_NEAR(list.corpses()[0].centre.y, mid, 1e-5f);
    // A newer corpse takes the place of the oldest when the list is full.
    list.noteDead(gone(9), model, palette, at, {0, 0.5f, 0}, 1, 0, true);
    list.endFrame(0.5f);
    list.endFrame(0.0f);
    ASSERT_EQ(list.corpses().size(), 3u);
    int fresh = 0;
    for (const auto& c : list.corpses()) fresh += c.owner == gone(9);
    EXPECT_EQ(fresh, 1);
    EXPECT_LT(list.corpses()[1].world.m[13], mid);
    list.endFrame(ModelCorpses::kSinkSeconds - 0.5f);
    ASSERT_EQ(list.corpses().size(), 1u);
    EXPECT_EQ(list.corpses()[0].owner, gone(9));
    list.endFrame(ModelCorpses::kSinkSeconds);
    EXPECT_TRUE(list.corpses().empty());
    EXPECT_TRUE(list.idle());
}

namespace {

constexpr int kW = 160, kH = 120;

struct CorpseFrame : ::testing::Test {
    OffscreenGl gl;
    Renderer renderer;
    RenderWorld w;
    fs::path dir = fs::temp_directory_path() / fmt::format("zs_corpse_test_{}", ::getpid());

    void SetUp() override {
        std::string error;
        if (!gl.open(kW, kH, error)) GTEST_SKIP() << error;
        ASSERT_TRUE(renderer.init(error)) << error;
        fs::create_directories(dir / "models");
        testfigure::write(dir / "models/figure.glb", 1);
        w.assets.setRoots({dir});
        // Another scene to go to: the same view, nobody in it.
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes/empty.json") << R"({"name": "Empty", "objects": [
          {"name": "Eye", "tag": "MainCamera", "position": [0, 1.2, -3], "rotation": [15, 0, 0], "components": [
            {"type": "Camera", "clearFlags": "Depth", "backgroundColor": "#000000"}]}]})";
        BuildList list;
        list.add({"Empty", "scenes/empty.json"});
        w.system<SceneManager>().setup(list, w.assets);
        auto ctl = AnimatorController::fromJson(nlohmann::json::parse(testfigure::zombieController()), "zombie.json", error);
        w.assets.put<AnimatorController>("animators/zombie.json", ctl);
        // From the side and above, on black: every lit pixel is the figure's.
        const std::string text = R"({"name": "S", "objects": [
          {"name": "Eye", "tag": "MainCamera", "position": [0, 1.2, -3], "rotation": [15, 0, 0], "components": [
            {"type": "Camera", "clearFlags": "Depth", "backgroundColor": "#000000"}]},
          {"name": "Sun", "rotation": [35, 20, 0], "components": [{"type": "Light", "kind": "Directional"}]},
          {"name": "Figure", "components": [
            {"type": "Animator", "controller": "animators/zombie.json"},
            {"type": "ModelRenderer", "model": "models/figure.glb", "animator": "Figure"}]}]})";
        ASSERT_TRUE(loadSceneText(w, w.assets, text, "corpse_test.json", error)) << error;
        w.step();
    }
    void TearDown() override {
        renderer.shutdown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    Picture frame() {
        w.step();
        renderer.draw(w, kW, kH);
        return {kW, kH, renderer.readPixels(kW, kH)};
    }
    /// The highest lit row (kH when nothing is lit).
    static int top(const Picture& p) {
        for (int y = 0; y < kH; ++y)
            if (p.countDifferent(0, y, kW, 1, {0, 0, 0, 255}, 12) > 0) return y;
        return kH;
    }
    /// Lies down: the fall played out and held.
    void fell() {
        w.findPath("Figure")->getComponent<Animator>()->setTrigger("Dead");
        for (int i = 0; i < 200; ++i) frame();
        ASSERT_TRUE(w.findPath("Figure")->getComponent<ModelRenderer>()->inDeathPose());
    }
};

}  // namespace

TEST_F(CorpseFrame, ADestroyedDeadFigureSinksForAWhileThenIsGone) {
    fell();
    const Picture lying = frame();
    ASSERT_LT(top(lying), kH) << "the body is in view";
    w.destroy(*w.findPath("Figure"));
    w.step();
    ASSERT_EQ(w.findPath("Figure"), nullptr);
    // A second on, the body is still drawn, lower; after the sinking time it is not.
    Picture later;
    const int frames = int(std::lround(1.0 / w.frameTime));
    for (int i = 0; i < frames; ++i) later = frame();
    EXPECT_EQ(renderer.stats().models, 1);
    EXPECT_LT(top(later), kH);
    EXPECT_GT(top(later), top(lying) + 2) << "it sinks";
    for (int i = 0; i < frames * 2; ++i) later = frame();
    EXPECT_EQ(renderer.stats().models, 0);
    EXPECT_EQ(top(later), kH) << "gone";
}

TEST_F(CorpseFrame, ADeadFigureSwitchedOffLeavesNoCorpse) {
    fell();
    w.findPath("Figure")->setActive(false);
    frame();
    frame();
    EXPECT_EQ(renderer.stats().models, 0);
}

TEST_F(CorpseFrame, ANewSceneShowsNoBodyOfTheLastOne) {
    fell();
    w.system<SceneManager>().loadScene("Empty");
    frame();
    ASSERT_EQ(w.findPath("Figure"), nullptr);
    ASSERT_NE(w.findPath("Eye"), nullptr);
    const Picture p = frame();
    EXPECT_EQ(renderer.stats().models, 0);
    EXPECT_EQ(top(p), kH);
}
