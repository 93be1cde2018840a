// The player template on a floor: walking speed, jump and landing sounds, frozen input in the air,
// the fall rule and the death fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/GameTypes.h"
#include "game/player/FirstPersonController.h"
#include "game/player/FixedJoystick.h"
#include "game/player/Player.h"
#include "game/services/HealthManager.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"
#include "platform/ui/Image.h"
#include "tests/support/TestWorld.h"

namespace {

// A floor, the in-game interface paths the player looks up, a joystick, and the player template.
struct Level {
    TestWorld w;
    Assets assets{{Application::defaultDataDir(), Application::defaultGeneratedDir()}};
    SceneObject* player = nullptr;
    Ref<Image> deadImage;

    Level() {
        registerGameTypes(TypeRegistry::instance());
        auto& floor = w.create("Floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.add<BoxCollider>().size = {200, 1, 200};
        auto& ui = w.create("UI");
        auto& game = w.create("InGameUI", &ui);
        auto& dead = w.create("DeadScreen", &game);
        auto& img = dead.add<Image>();
        img.color = {0.5f, 0.1f, 0.1f, 1};
        deadImage = img;
        dead.setActive(false);
        w.create("Joystick", &game).add<FixedJoystick>();
        std::string error;
        auto tpl = assets.load<Template>("templates/player.json", error);
        EXPECT_TRUE(tpl) << error;
        if (tpl) player = &w.instantiate(*tpl, {0, 1.0f, 0}, Quat::identity());
        w.simulate(0.5f);  // settle on the floor
    }
    FirstPersonController& fpc() { return *player->getComponent<FirstPersonController>(); }
    /// The game's own build list, so that scene loads the player asks for really happen.
    SceneManager& useBuildList() {
        auto& sm = w.system<SceneManager>();
        std::string error;
        auto list = BuildList::load(assets, "build.json", error);
        EXPECT_TRUE(list) << error;
        if (list) sm.setup(*list, assets);
        return sm;
    }
    Vec3 pos() { return player->transform().position(); }
    int sounds(const std::string& name) {
        int n = 0;
        for (auto& e : w.system<AudioSystem>().silent()->journal())
            if (e.clip.find(name) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace

TEST(PlayerMovement, JoystickForwardWalksAtTheTemplateSpeed) {
    Level l;
    ASSERT_TRUE(l.player);
    EXPECT_TRUE(l.fpc().IsGrounded());
    const Vec3 start = l.pos();
    l.w.input().setAxis("Vertical", 1);
    l.w.simulate(0.2f);  // get going
    const Vec3 a = l.pos();
    l.w.simulate(1.0f);
    const Vec3 b = l.pos();
    EXPECT_NEAR(b.z - a.z, l.fpc().walkSpeed, 0.15f);
    EXPECT_NEAR(b.x, start.x, 0.01f);
    EXPECT_GT(l.sounds("footstep"), 0);
    // (1, 1) is no faster than (1, 0).
    l.w.input().setAxis("Horizontal", 1);
    l.w.simulate(0.2f);
    const Vec3 c = l.pos();
    l.w.simulate(1.0f);
    EXPECT_NEAR(distance(l.pos(), c), l.fpc().walkSpeed, 0.15f);
}

TEST(PlayerMovement, JumpFreezesInputInTheAirAndLandingPlaysItsSound) {
    Level l;
    ASSERT_TRUE(l.player);
    const int landsBefore = l.sounds("land");
    l.w.input().setAxis("Vertical", 1);
    l.w.simulate(0.3f);
    l.w.input().tapButton("Jump");
    l.w.simulate(0.1f);
    EXPECT_FALSE(l.fpc().IsGrounded());
    EXPECT_EQ(l.sounds("jump"), 1);
    l.w.input().setAxis("Vertical", 0);  // released in the air: he keeps drifting forward
    const float z = l.pos().z;
    l.w.simulate(0.2f);
    EXPECT_GT(l.pos().z - z, 0.5f);
    l.w.input().tapButton("Jump");  // a press in the air is not remembered for the landing
    l.w.simulate(1.5f);
    EXPECT_TRUE(l.fpc().IsGrounded());
    EXPECT_EQ(l.sounds("jump"), 1);
    EXPECT_EQ(l.sounds("land"), landsBefore + 1);
    const float rest = l.pos().z;
    l.w.simulate(0.5f);
    EXPECT_NEAR(l.pos().z, rest, 0.01f);  // on the ground the released stick stops him
}

TEST(PlayerDeath, FadeInStepsThenTheHomeScene) {
    Level l;
    ASSERT_TRUE(l.player);
    auto& sm = l.useBuildList();
    auto* hm = l.player->getComponent<HealthManager>();
    hm->ApplyDamage(150);
    l.w.step();
    EXPECT_FALSE(l.fpc().enabled);
    EXPECT_TRUE(l.deadImage->object().activeSelf());
    EXPECT_FLOAT_EQ(l.deadImage->color.a, 0.0f);
    EXPECT_FLOAT_EQ(l.deadImage->color.r, 0.5f);  // only the alpha changes
    l.w.input().setCursorVisible(false);
    l.w.simulate(0.55f);
    EXPECT_NEAR(l.deadImage->color.a, 0.5f, 1e-5f);
    EXPECT_FALSE(l.w.input().cursorVisible());  // released only when the fade has finished
    l.w.simulate(0.6f);
    EXPECT_TRUE(l.w.input().cursorVisible());
    l.w.simulate(2.9f);
    EXPECT_EQ(sm.loadCount(), 0);
    l.w.simulate(0.2f);
    EXPECT_EQ(sm.activeIndex(), 0);
}

TEST(PlayerDeath, FallingBelowTheLevelLoadsBuildIndexOne) {
    Level l;
    ASSERT_TRUE(l.player);
    auto& sm = l.useBuildList();
    l.player->transform().setPosition({0, -9.99f, 0});
    l.w.step();
    EXPECT_EQ(sm.loadCount(), 0);
    l.player->transform().setPosition({0, -10.5f, 0});
    l.w.step();
    EXPECT_EQ(sm.activeIndex(), 1);
    EXPECT_EQ(sm.activeName(), "Demogame");
}

TEST(PlayerDeath, WithoutADeadScreenTheHomeSceneStillLoads) {
    Level l;
    ASSERT_TRUE(l.player);
    l.w.destroy(l.deadImage->object());
    l.w.step();
    auto& sm = l.useBuildList();
    l.player->getComponent<Player>()->deadScreen = nullptr;
    l.player->getComponent<HealthManager>()->ApplyDamage(500);
    l.w.simulate(4.0f);
    EXPECT_EQ(sm.loadCount(), 0);
    l.w.simulate(0.2f);
    EXPECT_EQ(sm.activeIndex(), 0);
}

TEST(MouseLook, PitchClampAndRecoilDecay) {
    Level l;
    ASSERT_TRUE(l.player);
    Transform& cam = l.player->find("FirstPersonCharacter")->transform();
    l.w.input().setAxis("mouseY", 0.1f);  // 10 degrees up a frame, for 30 frames
    l.w.simulate(0.5f);
    EXPECT_NEAR(cam.forward().y, 1.0f, 1e-3f);  // straight up, not over the top
    l.w.input().setAxis("mouseY", -0.1f);
    l.w.simulate(0.5f);
    l.w.input().setAxis("mouseY", 0);
    EXPECT_NEAR(cam.forward().y, -1.0f, 1e-3f);  // and straight down
    auto& look = l.fpc().mouseLook;
    look.StartRecoil(3);
    float lastLift = -1;
    int liftingFrames = 0;
    for (int i = 0; i < 120; ++i) {
        const float before = std::asin(std::clamp(cam.forward().y, -1.0f, 1.0f));
        l.w.step();
        const float lift = std::asin(std::clamp(cam.forward().y, -1.0f, 1.0f)) - before;
        if (lift > 1e-6f) {
            ++liftingFrames;
            if (lastLift >= 0) {
                EXPECT_LE(lift, lastLift + 1e-4f);  // by less each frame
            }
            lastLift = lift;
        }
    }
    // A kick of 3 decays by 2 per second: it lifts the view for 1.5 s (90 frames at 60 fps).
    EXPECT_NEAR(liftingFrames, 90, 2);
    EXPECT_EQ(look.recoil, 0.0f);
}

TEST(Footsteps, NeverTheSameClipTwiceInARowAndOneClipPlaysNone) {
    Level l;
    ASSERT_TRUE(l.player);
    l.w.system<AudioSystem>().silent()->clearJournal();
    l.w.input().setAxis("Vertical", 1);
    l.w.simulate(10.0f);
    std::vector<std::string> steps;
    for (auto& e : l.w.system<AudioSystem>().silent()->journal())
        if (e.clip.find("footstep") != std::string::npos) steps.push_back(e.clip);
    ASSERT_GT(steps.size(), 5u);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_NE(steps[i], steps[i - 1]);
    l.fpc().footstepSounds.resize(1);
    LogCapture log;
    l.w.system<AudioSystem>().silent()->clearJournal();
    l.w.simulate(5.0f);
    EXPECT_EQ(l.sounds("footstep"), 0);
    EXPECT_EQ(log.count(LogLevel::Warning, "footstep"), 1);
}

TEST(PlayerMovement, AJumpWhileWalkingLeavesTheGroundOnWhicheverFrameItComes) {
    // The controller's step lift settles back onto the ground on every walking move; a jump in the
    // same move must still leave it.
    for (int offset = 0; offset < 6; ++offset) {
        Level l;
        ASSERT_TRUE(l.player);
        l.w.input().setAxis("Vertical", 1);
        for (int i = 0; i < 20 + offset; ++i) l.w.step();
        const float y0 = l.pos().y;
        l.w.input().tapButton("Jump");
        l.w.simulate(0.15f);
        EXPECT_GT(l.pos().y - y0, 0.3f) << "frame offset " << offset;
    }
}
