// The windowed game's frames on SDL's offscreen driver: what the scene drawing shows, read back and
// compared by region, coverage and colour.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cmath>

#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Template.h"
#include "tests/zsiege/WindowFrames.h"
#include "tests/support/TempDir.h"

namespace {

/// Demogame a second in: the player stands at the spawn point, the countdown is running.
struct Demogame : ::testing::Test {
    WindowRun run{"Demogame"};
    Frame first;

    void SetUp() override {
        ASSERT_TRUE(run.ok()) << run.error();
        first = run.frames(60);
    }
    Camera& eye() { return *Camera::main(run.world()); }
    /// A zombie from the game's template, `metres` in front of the eye, on the floor, facing it.
    SceneObject& zombieAhead(float metres, float sideways = 0, bool sideOn = false) {
        std::string error;
        auto t = run.app().assets().load<Template>("templates/zombie.json", error);
        EXPECT_TRUE(t) << error;
        const Transform& cam = eye().transform();
        Vec3 fwd = cam.forward();
        fwd.y = 0;
        fwd = fwd.normalized();
        Vec3 p = cam.position() + fwd * metres + cam.right() * sideways;
        p.y = 0.9f;
        const Vec3 facing = sideOn ? cross(Vec3::up(), fwd) : -fwd;
        return run.world().instantiate(*t, p, Quat::lookRotation(facing, Vec3::up()));
    }
    /// Coverage of the zombie's figure in a region: the pixels that differ from the same view a
    /// second in, without it (the variants' clothes, skin and blood differ, so no one colour marks
    /// a zombie).
    double figure(const Frame& f, double x0, double y0, double x1, double y1) const { return first.differs(f, x0, y0, x1, y1); }
    /// Pixels of the figure in row y (a fraction of the frame from the top) across the middle.
    int figureWidth(const Frame& f, double y) const {
        const int row = int(y * f.height);
        int n = 0;
        for (int x = f.width * 3 / 10; x < f.width * 7 / 10; ++x) {
            const Frame::Pixel a = first.at(x, row), b = f.at(x, row);
            n += std::abs(a.r - b.r) > 24 || std::abs(a.g - b.g) > 24 || std::abs(a.b - b.b) > 24;
        }
        return n;
    }
};

}  // namespace

TEST_F(Demogame, FrameShowsSkyGroundAndTheMinimapInset) {
    first.keep("demogame");
    EXPECT_GT(first.distinctColours(), 40);
    // Sky above the walls: bluish grey; ground below the horizon, left of the weapon: olive.
    EXPECT_GT(first.fraction(0.55, 0.25, 0.75, 0.4, [](Frame::Pixel p) { return p.b > p.r && p.b > 90; }), 0.9);
    EXPECT_GT(first.fraction(0.25, 0.75, 0.55, 0.98, [](Frame::Pixel p) { return p.g >= p.b && p.g > 60; }), 0.8);
    // The minimap's camera looks down on the floor: its inset is ground where the main view has sky.
    EXPECT_GT(first.fraction(0.8, 0.05, 0.97, 0.3, [](Frame::Pixel p) { return p.g > p.b; }), 0.5);
    EXPECT_EQ(run.renderer().stats().cameras, 2);
}

TEST_F(Demogame, ZombieInFrontOfTheCameraCoversTheMiddle) {
    zombieAhead(3.0f);
    const Frame with = run.frames(2);
    with.keep("zombie_ahead");
    // Whichever variant the object's identity picks (objects made earlier in the scene move it):
    // the slightest of them fills a little under half of the middle strip.
    EXPECT_GT(first.differs(with, 0.45, 0.45, 0.55, 0.8), 0.4);
    EXPECT_GT(figure(with, 0.45, 0.6, 0.55, 0.8), 0.5);
    // Shaped like a person: from the top of the head down, a head narrower than the shoulders.
    double top = 0.3;
    while (top < 0.7 && figureWidth(with, top) < 3) top += 1.0 / with.height;
    ASSERT_LT(top, 0.7) << "no figure in the middle of the frame";
    int head = 0, shoulders = 0;
    for (double y = top + 0.02; y < top + 0.06; y += 1.0 / with.height) head = std::max(head, figureWidth(with, y));
    for (double y = top + 0.10; y < top + 0.16; y += 1.0 / with.height) shoulders = std::max(shoulders, figureWidth(with, y));
    EXPECT_GT(head, 5);
    EXPECT_LT(head * 3, shoulders * 2) << "head " << head << " px wide, shoulders " << shoulders << " px";
}

TEST_F(Demogame, ZombiePoseShowsItsAnimatorState) {
    SceneObject& z = zombieAhead(3.5f, 0, true);
    auto* animator = z.getComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // The game would chase and strike; the test holds the zombie in each state itself.
    run.world().setTimeScale(0);
    auto shot = [&](const char* state) {
        animator->play(state);
        return run.frames(2);
    };
    const Frame idle = shot("Idle"), attack = shot("Attack");
    animator->play("Dead");
    run.world().setTimeScale(1);
    const Frame dead = run.frames(60);
    idle.keep("pose_idle");
    attack.keep("pose_attack");
    dead.keep("pose_dead");
    // Seen from the side: standing, the body crosses the middle column above the knees (a person
    // seen side-on is about a third of it); lying, it is a long low shape along the floor, to
    // whichever side it fell; and the arms of a strike are not where idle arms hang.
    EXPECT_GT(figure(idle, 0.46, 0.6, 0.54, 0.8), 0.25);
    EXPECT_LT(figure(dead, 0.46, 0.6, 0.54, 0.78), 0.05);
    EXPECT_GT(figure(dead, 0.3, 0.72, 0.7, 0.95), 0.1);
    int lying = 0;
    for (double y = 0.72; y < 0.95; y += 1.0 / dead.height) lying = std::max(lying, figureWidth(dead, y));
    EXPECT_GT(lying, dead.width * 15 / 100) << "the dead figure's widest row";
    EXPECT_GT(idle.differs(attack, 0.4, 0.4, 0.65, 0.8), 0.01);
}

TEST_F(Demogame, DrawCallsGrowWithWhatIsVisibleNotWithTheScene) {
    const RenderStats before = run.renderer().stats();
    for (int i = 0; i < 100; ++i) zombieAhead(-6.0f - float(i % 10), float(i / 10) - 5.0f);  // behind the eye
    run.world().setTimeScale(0);
    run.frames(1);
    const RenderStats behind = run.renderer().stats();
    // The main view culls every one of them (the minimap's camera looks down on them and may draw them).
    EXPECT_GE(behind.culled, before.culled + 100);
    for (int i = 0; i < 100; ++i) zombieAhead(8.0f + float(i % 10), float(i / 10) - 5.0f);  // in view
    run.frames(1);
    const RenderStats ahead = run.renderer().stats();
    for (int i = 0; i < 100; ++i) zombieAhead(8.3f + float(i % 10), float(i / 10) - 4.7f);  // a hundred more beside them
    run.frames(1);
    const RenderStats more = run.renderer().stats();
    // Figures are drawn as instances of their model's batches: the figures drawn grow with what is
    // in view, the calls only with the distinct models, levels of detail and palette blocks (one
    // call per material for a block of dozens of figures; drawn one by one, a hundred figures of
    // five or six materials would take hundreds).
    EXPECT_GE(ahead.models, behind.models + 100);
    EXPECT_GE(more.models, ahead.models + 100);
    EXPECT_GE(more.instances, ahead.instances + 100);
    EXPECT_LT(more.drawCalls - ahead.drawCalls, (more.models - ahead.models) / 2);
}

TEST_F(Demogame, ExitLightVisiblyFlickers) {
    SceneObject* changer = run.world().findPath("SceneChanger");
    ASSERT_NE(changer, nullptr);
    changer->setActive(true);
    // A camera over the main one, looking down at the exit zone from beside it.
    SceneObject& cam = run.world().create("ExitView");
    cam.transform().setPosition({23, 6, -32});
    cam.transform().lookAt({23, 0, -24});
    auto& c = cam.add<Camera>();
    c.depth = 5;
    run.frames(240);  // past the longest flicker delay
    const Frame a = run.frames(1), b = run.frames(1);
    a.keep("exit_a");
    b.keep("exit_b");
    EXPECT_GT(a.differs(b, 0.2, 0.4, 0.8, 0.95, 12), 0.05);
}

TEST_F(Demogame, ParticleBurstsAreDrawnAsBillboards) {
    std::string error;
    auto blood = run.app().assets().load<Template>("templates/blood_effect.json", error);
    ASSERT_TRUE(blood) << error;
    const Transform& cam = eye().transform();
    // Sprayed sideways across the view, 1.5 m ahead.
    run.world().instantiate(*blood, cam.position() + cam.forward() * 1.5f, Quat::lookRotation(cam.right()));
    const Frame burst = run.frames(6);
    burst.keep("blood_burst");
    auto red = [](Frame::Pixel p) { return p.r > p.g + 40 && p.r > p.b + 40; };
    EXPECT_GT(burst.fraction(0.3, 0.3, 0.8, 0.7, red), 0.002);
    EXPECT_EQ(first.fraction(0.3, 0.3, 0.8, 0.7, red), 0);
    EXPECT_GT(run.renderer().stats().particles, 10);
    // A one-shot burst is gone once its last particle has lived out its life.
    run.frames(60);
    EXPECT_EQ(run.renderer().stats().particles, 0);
}

TEST_F(Demogame, ShotFlashesAtTheMuzzleEvenAgainstAWall) {
    // A wall right in front: the flash belongs to the weapon's depth range and is not hidden by it.
    SceneObject& wall = run.world().create("Wall");
    const Transform& cam = eye().transform();
    wall.transform().setPosition(cam.position() + cam.forward() * 0.12f);
    wall.transform().setRotation(cam.rotation());
    auto& mr = wall.add<MeshRenderer>();
    mr.size = {4, 4, 0.02f};
    mr.materials.push_back({"white", Color{0.3f, 0.3f, 0.3f, 1}, ""});
    run.world().input().setCursorLockState(CursorLockMode::Locked);
    const Frame before = run.frames(1);
    run.world().input().tapButton("Shoot");
    const Frame shot = run.frames(1);
    shot.keep("muzzle_flash");
    auto flame = [](Frame::Pixel p) { return p.r > 180 && p.g > 120 && p.b < 140; };
    EXPECT_EQ(before.fraction(0.5, 0.5, 1, 1, flame), 0);
    EXPECT_GT(shot.fraction(0.5, 0.5, 1, 1, flame), 0.0005);
}

TEST_F(Demogame, WeaponIsDrawnOverAWallItTouches) {
    SceneObject& wall = run.world().create("Wall");
    const Transform& cam = eye().transform();
    wall.transform().setPosition(cam.position() + cam.forward() * 0.12f);
    wall.transform().setRotation(cam.rotation());
    auto& mr = wall.add<MeshRenderer>();
    mr.size = {4, 4, 0.02f};
    mr.materials.push_back({"white", Color::white(), ""});
    const Frame f = run.frames(1);
    f.keep("weapon_over_wall");
    // Left of the weapon the wall fills the view; where the weapon is, its dark metal stays in front.
    EXPECT_GT(f.fraction(0.3, 0.6, 0.45, 0.9, [](Frame::Pixel p) { return p.r > 150 && p.g > 150; }), 0.6);
    EXPECT_GT(f.fraction(0.66, 0.78, 0.74, 0.98, [](Frame::Pixel p) { return p.r < 70 && p.g < 70 && p.b < 70; }),
              0.5);
}

TEST_F(Demogame, DebugOverlaysDrawPhysicsAndNavigationLines) {
    run.renderer().debugOverlays = true;
    const Frame f = run.frames(1);
    f.keep("debug_overlays");
    EXPECT_GT(f.differs(first, 0.0, 0.45, 1.0, 1.0), 0.005);
    // The navigation mesh's edges are light blue lines on the floor.
    EXPECT_GT(f.fraction(0, 0.5, 1, 1, [](Frame::Pixel p) { return p.b > 180 && p.b > p.r + 60; }), 0.001);
}

TEST_F(Demogame, MissingRenderDataDrawsWhatItCanWithOneWarning) {
    LogCapture log;
    SceneObject& bare = run.world().create("Bare");
    const Transform& cam = eye().transform();
    bare.transform().setPosition(cam.position() + cam.forward() * 2.0f);
    bare.add<MeshRenderer>();  // no material
    const Frame f = run.frames(3);
    EXPECT_EQ(log.count(LogLevel::Warning, "has no material"), 1);
    // Drawn in the default grey.
    EXPECT_GT(f.fraction(0.45, 0.4, 0.55, 0.6, [](Frame::Pixel p) {
        return std::abs(p.r - p.g) < 16 && std::abs(p.g - p.b) < 16 && p.r > 50;
    }), 0.5);
    for (Camera* c : Camera::allCameras(run.world())) c->enabled = false;
    run.frames(3);
    EXPECT_EQ(log.count(LogLevel::Warning, "no enabled camera"), 1);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(WindowScreenshot, PngHoldsTheFrameTopRowFirst) {
    TempDir dir("zs-shot");
    const int w = 4, h = 2;
    std::vector<std::uint8_t> rgba(w * h * 4, 255);
    for (int x = 0; x < w; ++x) rgba[std::size_t(x) * 4 + 1] = rgba[std::size_t(x) * 4 + 2] = 0;  // red top row
    std::string error;
    const std::string file = (dir.path() / "shot.png").string();
    ASSERT_TRUE(writePng(file, w, h, rgba, error)) << error;
    int rw = 0, rh = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &rw, &rh, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[w * 3 + 1], 255);  // the second row is white
    stbi_image_free(px);
    EXPECT_FALSE(writePng((dir.path() / "no/such/folder/shot.png").string(), w, h, rgba, error));
    EXPECT_NE(error.find("cannot be written"), std::string::npos);
}
