// The shipped Demogame level played through the desktop input layer with injected SDL events (no
// device): a gamepad's sticks and trigger, two fingers at once on the touch controls, a rebound
// key, the aiming sensitivity and the field of view, each checked on the player himself.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <functional>
#include <memory>

#include "game/GameTypes.h"
#include "game/weapons/WeaponBase.h"
#include "platform/PlatformTypes.h"
#include "platform/app/AppServices.h"
#include "platform/app/Application.h"
#include "platform/app/DesktopInput.h"
#include "platform/app/PlayerOptions.h"
#include "platform/app/StoredSettings.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/JoystickBase.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/LevelRun.h"

namespace {

constexpr SDL_JoystickID kPad = 5;

SDL_Event padAxis(SDL_GameControllerAxis axis, float value, SDL_JoystickID which = kPad) {
    SDL_Event ev{};
    ev.type = SDL_CONTROLLERAXISMOTION;
    ev.caxis.which = which;
    ev.caxis.axis = Uint8(axis);
    ev.caxis.value = Sint16(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767));
    return ev;
}

SDL_Event key(SDL_Scancode sc, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.keysym.scancode = sc;
    return ev;
}

/// A finger at (x, y) in 0..1 of the window, top-left origin, moved by (dx, dy) since its last event.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, float dx = 0, float dy = 0) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = 1;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    ev.tfinger.dx = dx;
    ev.tfinger.dy = dy;
    ev.tfinger.pressure = 1;
    return ev;
}

SDL_Event mouse(int dx, int dy) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.xrel = dx;
    ev.motion.yrel = dy;
    return ev;
}

SDL_Event mouseButton(Uint8 button, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = button;
    return ev;
}

/// Signed difference b − a of two angles in degrees, in (−180, 180].
float turned(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

class Controls : public testing::Test {
protected:
    void SetUp() override { boot(); }

    void boot() {
        level = std::make_unique<LevelRun>(Level("Demogame").layers({registerGameTypes}));
        ASSERT_TRUE(level->setup()) << level->error();
        world().system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(dir.path() / "settings.json"));
        desk = std::make_unique<DesktopInput>();
        frames(30);  // the player is made and lands
    }

    World& world() { return level->world(); }
    PlayerOptions& options() { return world().system<PlayerOptions>(); }
    Transform& player() { return world().findWithTag("Player")->transform(); }
    float yaw() { return player().eulerAngles().y; }

    /// One frame as the window host runs it: the desktop's turn, the events, the step.
    void frame(std::initializer_list<SDL_Event> events = {}) {
        desk->beginFrame(world());
        for (const SDL_Event& ev : events) desk->handleEvent(&ev, world());
        world().step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    /// Screen position (0..1, top-left origin) of a point of the on-screen joystick's base.
    std::pair<float, float> stickPoint(float ox, float oy) {
        auto* stick = world().findComponents<JoystickBase>().front();
        const Rect r = stick->baseRect();
        const Vec2 screen = world().system<UiSystem>().screenSize();
        const Vec2 p = r.center() + Vec2{ox * r.width * 0.5f, oy * r.height * 0.5f};
        return {p.x / screen.x, 1 - p.y / screen.y};
    }

    TempDir dir;
    std::unique_ptr<LevelRun> level;
    std::unique_ptr<DesktopInput> desk;
};

}  // namespace

TEST_F(Controls, ThePadsLeftStickMovesThePlayerAsWasdDoes) {
    const Vec3 start = player().position();
    frame({key(SDL_SCANCODE_W, true)});
    frames(59);
    frame({key(SDL_SCANCODE_W, false)});
    const Vec3 byKeys = player().position() - start;
    ASSERT_GT(byKeys.magnitude(), 1.0f);

    boot();
    const Vec3 start2 = player().position();
    frame({padAxis(SDL_CONTROLLER_AXIS_LEFTY, -1)});  // pushed fully forward (SDL's y points down)
    frames(59);
    frame({padAxis(SDL_CONTROLLER_AXIS_LEFTY, 0)});
    const Vec3 byPad = player().position() - start2;
    EXPECT_NEAR(byPad.x, byKeys.x, 1e-3f);
    EXPECT_NEAR(byPad.z, byKeys.z, 1e-3f);
    // Inside the dead zone the stick is centred.
    const Vec3 before = player().position();
    frame({padAxis(SDL_CONTROLLER_AXIS_LEFTY, -0.1f)});
    frames(30);
    EXPECT_LT((player().position() - before).magnitude(), 1e-3f);
}

TEST_F(Controls, ThePadsRightStickTurnsThePlayerByThePadLookSpeed) {
    auto turnFor = [&](int n) {
        const float a = yaw();
        frame({padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 1)});
        frames(n - 1);
        frame({padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0)});
        return turned(a, yaw());
    };
    // At speed 1 a full stick turns kPadLookUnitsPerSecond × 200 degrees a second (0.5 s here).
    const float slow = turnFor(30);
    EXPECT_NEAR(slow, DesktopInput::kPadLookUnitsPerSecond * 200 * 0.5f, 2.0f);
    options().setPadLookSpeed(2);
    const float fast = turnFor(30);
    EXPECT_NEAR(fast, 2 * slow, 0.5f);
    // Half way over turns a quarter as fast on the response curve (beyond the dead zone).
    const float a = yaw();
    const float half = DesktopInput::kStickDeadZone + 0.5f * (1 - DesktopInput::kStickDeadZone);
    frame({padAxis(SDL_CONTROLLER_AXIS_RIGHTX, half)});
    frames(29);
    frame({padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0)});
    EXPECT_NEAR(turned(a, yaw()), fast * 0.25f, 1.0f);
}

TEST_F(Controls, TheRightTriggerFiresOncePerPull) {
    frames(600);  // past the round's countdown
    WeaponBase* weapon = world().findWithTag("Player")->getComponentInChildren<WeaponBase>();
    ASSERT_NE(weapon, nullptr);
    const int full = weapon->loadedBullets;
    frame({padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1)});
    frames(40);
    EXPECT_EQ(weapon->loadedBullets, full - 1);
    // Easing off a little does not let go; back below the release point it does.
    frame({padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.4f)});
    frames(5);
    EXPECT_EQ(weapon->loadedBullets, full - 1);
    frame({padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0)});
    frames(5);
    frame({padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1)});
    frames(40);
    EXPECT_EQ(weapon->loadedBullets, full - 2);
    // A second pad does not take over from the first.
    frame({padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0)});
    frame({padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1, kPad + 1)});
    frames(40);
    EXPECT_EQ(weapon->loadedBullets, full - 2);
}

TEST_F(Controls, OneFingerDragsTheJoystickWhileASecondTurnsOnTheLookPad) {
    const Vec3 start = player().position();
    const float yaw0 = yaw();
    auto [cx, cy] = stickPoint(0, 0);
    auto [tx, ty] = stickPoint(0, 1);  // the top of the base: full forward
    frame({finger(SDL_FINGERDOWN, 11, cx, cy), finger(SDL_FINGERDOWN, 12, 0.75f, 0.5f)});
    frame({finger(SDL_FINGERMOTION, 11, tx, ty, tx - cx, ty - cy)});
    for (int i = 0; i < 20; ++i) frame({finger(SDL_FINGERMOTION, 12, 0.75f + 0.005f * float(i + 1), 0.5f, 0.005f, 0)});
    frames(20);
    frame({finger(SDL_FINGERUP, 11, tx, ty), finger(SDL_FINGERUP, 12, 0.85f, 0.5f)});
    // 20 drags of 0.005 of the screen's width: 0.1 units of "mouseX", 20 degrees at the game's 200.
    EXPECT_NEAR(turned(yaw0, yaw()), 20, 0.5f);
    const Vec3 moved = player().position() - start;
    EXPECT_GT(std::hypot(moved.x, moved.z), 1.0f);
    // The stick lets go with its finger.
    EXPECT_EQ(world().findComponents<JoystickBase>().front()->direction().magnitude(), 0);
}

TEST_F(Controls, AReboundJumpKeyJumpsAndTheOldOneDoesNot) {
    auto rise = [&](SDL_Scancode sc) {
        const float y0 = player().position().y;
        float top = y0;
        frame({key(sc, true)});
        frame({key(sc, false)});
        for (int i = 0; i < 20; ++i) {
            frame();
            top = std::max(top, player().position().y);
        }
        frames(60);  // back on the ground
        return top - y0;
    };
    ASSERT_GT(rise(SDL_SCANCODE_SPACE), 0.3f);
    // Press-to-bind: the panel's button starts the capture, the next key is the binding.
    const int jump = *PlayerOptions::actionIndex("Jump");
    options().beginCapture(jump);
    frame({key(SDL_SCANCODE_J, true)});
    frame({key(SDL_SCANCODE_J, false)});
    EXPECT_EQ(options().binding(jump), InputBinding::key(Key::J));
    EXPECT_LT(rise(SDL_SCANCODE_SPACE), 0.05f);
    EXPECT_GT(rise(SDL_SCANCODE_J), 0.3f);
}

TEST_F(Controls, AimingTurnsByTheAimingSensitivity) {
    options().setLookSensitivity(1.5f);
    options().setAimSensitivity(0.5f);
    world().input().setCursorLockState(CursorLockMode::Locked);
    frame();
    // 128 pixels are a tenth of the reference width: 20 degrees at 200 per unit, times the factor.
    float a = yaw();
    frame({mouse(128, 0)});
    EXPECT_NEAR(turned(a, yaw()), 20 * 1.5f, 0.05f);
    frame({mouseButton(SDL_BUTTON_RIGHT, true)});
    a = yaw();
    frame({mouse(128, 0)});
    EXPECT_NEAR(turned(a, yaw()), 20 * 0.5f, 0.05f);
    frame({mouseButton(SDL_BUTTON_RIGHT, false)});
    // Invert look flips the vertical axis only.
    options().setInvertLook(true);
    frame({mouse(0, -72)});  // up the screen
    EXPECT_FLOAT_EQ(world().input().getAxis("mouseY"), -0.1f * 1.5f);
}

TEST_F(Controls, TheFieldOfViewReachesTheMainCamera) {
    Camera* cam = Camera::main(world());
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
    options().setFieldOfView(100);
    frame();
    EXPECT_FLOAT_EQ(Camera::main(world())->fieldOfView, 100);
}

TEST_F(Controls, TheOnScreenButtonsPressAsTouches) {
    frames(600);  // past the round's countdown
    auto at = [&](const char* path) {
        const Rect r = UiRect::layoutOf(*world().findPath(path), world().system<UiSystem>().screenSize());
        const Vec2 screen = world().system<UiSystem>().screenSize();
        return std::pair{r.center().x / screen.x, 1 - r.center().y / screen.y};
    };
    WeaponBase* weapon = world().findWithTag("Player")->getComponentInChildren<WeaponBase>();
    ASSERT_NE(weapon, nullptr);
    const int full = weapon->loadedBullets;
    auto [fx, fy] = at("UI/InGameUI/TouchButtons/Fire");
    auto [jx, jy] = at("UI/InGameUI/TouchButtons/Jump");
    const float y0 = player().position().y;
    float top = y0;
    // Fire and jump with two fingers in the same frame.
    frame({finger(SDL_FINGERDOWN, 21, fx, fy), finger(SDL_FINGERDOWN, 22, jx, jy)});
    for (int i = 0; i < 20; ++i) {
        frame();
        top = std::max(top, player().position().y);
    }
    frame({finger(SDL_FINGERUP, 21, fx, fy), finger(SDL_FINGERUP, 22, jx, jy)});
    EXPECT_EQ(weapon->loadedBullets, full - 1);
    EXPECT_GT(top - y0, 0.3f);
    // The pause button pauses.
    auto [px, py] = at("UI/InGameUI/TouchButtons/Pause");
    frame({finger(SDL_FINGERDOWN, 23, px, py)});
    frame({finger(SDL_FINGERUP, 23, px, py)});
    EXPECT_EQ(world().clock().timeScale(), 0);
}
