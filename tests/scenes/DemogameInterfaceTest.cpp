// The shipped Demogame level's interface drawn into a real GL frame (SDL's offscreen driver over
// Mesa), over a black background so that only the interface shows: the HUD's labels carry text
// where the layout puts them, the crosshair sits in the centre, Esc brings the pause menu up and a
// click on its Continue button, pushed as SDL mouse events, takes it down again.
#include <gtest/gtest.h>

#include <SDL.h>

#include "game/GameTypes.h"
#include "game/services/HealthManager.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/app/DesktopInput.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDrawer.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ui/OffscreenGl.h"
#include "tests/support/LevelRun.h"

namespace {

constexpr Picture::Pixel kBlack{0, 0, 0, 255};

class DemogameInterface : public testing::Test {
protected:
    void SetUp() override {
        level = std::make_unique<LevelRun>(Level("Demogame").layers({registerGameTypes}));
        ASSERT_TRUE(level->setup()) << level->error();
        std::string error;
        ASSERT_TRUE(gl.open(1280, 720, error)) << error;
        ASSERT_TRUE(drawer.init(gl.window, gl.context, error)) << error;
        world().system<UiSystem>().fitToWindow(gl.width, gl.height);
    }

    World& world() { return level->world(); }

    /// One frame as the window host runs it: the desktop's events, the step.
    void frame(std::initializer_list<SDL_Event> events = {}) {
        for (SDL_Event ev : events) ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
        desk.beginFrame(world());
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            drawer.processEvent(&ev);
            desk.handleEvent(&ev, world());
        }
        world().step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    Picture draw() {
        gl.clear(0, 0, 0);
        drawer.draw(world(), gl.width, gl.height);
        return {gl.width, gl.height, gl.readPixels()};
    }

    /// The draw list's item for the label or image on the object at `path`, in top-left pixels.
    std::optional<Rect> itemBox(const std::string& path, std::string* text = nullptr) {
        const SceneObject* o = world().findPath(path);
        if (!o) return std::nullopt;
        const UiSystem& ui = world().system<UiSystem>();
        for (const UiSystem::DrawItem& item : ui.drawList())
            if (item.source && &item.source->object() == o) {
                if (text) *text = item.text;
                return Rect{item.rect.x, float(ui.screenHeight()) - item.rect.y - item.rect.height, item.rect.width,
                            item.rect.height};
            }
        return std::nullopt;
    }

    SDL_Event key(SDL_Scancode sc, bool down) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.keysym.scancode = sc;
        ev.key.windowID = SDL_GetWindowID(gl.window);
        return ev;
    }
    SDL_Event click(bool down, int x, int y) {
        SDL_Event ev{};
        ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = x;
        ev.button.y = y;
        ev.button.windowID = SDL_GetWindowID(gl.window);
        return ev;
    }

    LogCapture log;
    std::unique_ptr<LevelRun> level;
    OffscreenGl gl;
    UiDrawer drawer;
    DesktopInput desk;
};

}  // namespace

TEST_F(DemogameInterface, TheHudLabelsCarryTextWhereTheLayoutPutsThem) {
    frames(90);  // the countdown is under way, the labels hold the player's values
    const Picture p = draw();
    const char* labels[] = {
        "UI/InGameUI/CharacterStatus/HealthText", "UI/InGameUI/CharacterStatus/FundText",
        "UI/InGameUI/CharacterStatus/LevelText",  "UI/InGameUI/CharacterStatus/ExpText",
        "UI/InGameUI/CharacterStatus/KillText",   "UI/InGameUI/WeaponStatus/AmmoText",
        "UI/InGameUI/WeaponStatus/WeaponNameText", "UI/InGameUI/StartupText",
    };
    for (const char* path : labels) {
        SCOPED_TRACE(path);
        std::string text;
        const std::optional<Rect> box = itemBox(path, &text);
        ASSERT_TRUE(box);
        ASSERT_FALSE(text.empty());
        // Text strokes: a good number of lit pixels, but far from a filled box.
        const int lit = p.countDifferent(int(box->x), int(box->y), int(box->width), int(box->height), kBlack);
        EXPECT_GT(lit, 40 * int(text.size() > 4 ? 4 : text.size())) << text;
        EXPECT_LT(lit, int(box->width * box->height) / 2) << text;
    }
    // Nothing but the crosshair in a band across the middle of the screen.
    EXPECT_EQ(p.countDifferent(300, 300, 280, 120, kBlack), 0);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(DemogameInterface, TheCrosshairIsInTheCentre) {
    frames(30);
    const Picture p = draw();
    const Picture::Pixel white{255, 255, 255, 255};
    // The four arms of the cross, each beside the centre; the centre itself is the cross's gap.
    EXPECT_GT(p.countNear(620, 356, 16, 8, white, 60), 10);   // left
    EXPECT_GT(p.countNear(644, 356, 16, 8, white, 60), 10);   // right
    EXPECT_GT(p.countNear(636, 340, 8, 16, white, 60), 10);   // up
    EXPECT_GT(p.countNear(636, 364, 8, 16, white, 60), 10);   // down
    EXPECT_EQ(p.countNear(637, 357, 6, 6, white, 60), 0);
    // It is the only thing near the centre.
    EXPECT_EQ(p.countDifferent(560, 280, 160, 40, kBlack), 0);
}

TEST_F(DemogameInterface, EscShowsThePauseMenuAndAClickOnContinueTakesItDown) {
    frames(30);
    const Picture playing = draw();
    auto* pauseCanvas = world().findPath("UI/PauseCanvas")->getComponent<Canvas>();
    ASSERT_TRUE(pauseCanvas);
    EXPECT_FALSE(pauseCanvas->visible());

    frame({key(SDL_SCANCODE_ESCAPE, true)});
    frame({key(SDL_SCANCODE_ESCAPE, false)});
    frames(2);
    ASSERT_TRUE(pauseCanvas->visible());
    EXPECT_EQ(world().clock().timeScale(), 0);
    // Letting go of Esc frees the cursor in the menu.
    EXPECT_EQ(world().input().cursorLockState(), CursorLockMode::None);
    const Picture paused = draw();
    EXPECT_GT(paused.countChanged(playing), 20000);
    // The Continue button (260 × 60, 40 above the centre) is drawn where it is clicked.
    EXPECT_GT(paused.countDifferent(520, 296, 240, 48, kBlack), 240 * 48 / 2);
    EXPECT_LT(playing.countDifferent(520, 296, 240, 48, kBlack), 240 * 48 / 20);

    frame({click(true, 640, 320)});
    frame({click(false, 641, 321)});
    EXPECT_FALSE(pauseCanvas->visible());
    EXPECT_EQ(world().clock().timeScale(), 1);
    EXPECT_FALSE(world().input().getButtonDown("Shoot"));  // the click worked the menu, not the gun
    // The click's release also takes the cursor back for looking, as the mouse look asks.
    EXPECT_EQ(world().input().cursorLockState(), CursorLockMode::Locked);
    frames(2);
    EXPECT_LT(draw().countChanged(playing), 2000);  // back to the playing picture (the countdown ran on)
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(DemogameInterface, TheDeadScreenFadesInOverTheLevel) {
    frames(30);
    // A band below the centre that only the dead screen covers.
    auto band = [](const Picture& p) { return p.meanLevel(400, 480, 480, 100); };
    const double alive = band(draw());
    EXPECT_EQ(alive, 0);
    SceneObject* player = world().findWithTag("Player");
    ASSERT_TRUE(player);
    player->getComponent<HealthManager>()->ApplyDamage(1000);
    frames(24);  // about four tenths of the fade
    const Picture fading = draw();
    frames(60);  // the fade is complete
    const Picture dead = draw();
    EXPECT_GT(band(fading), 5);
    EXPECT_GT(band(dead), band(fading) * 1.5);
    std::string text;
    const std::optional<Rect> box = itemBox("UI/InGameUI/DeadScreen/DeadText", &text);
    ASSERT_TRUE(box);
    EXPECT_EQ(text, "YOU ARE DEAD");
    EXPECT_GT(dead.countNear(int(box->x), int(box->y), int(box->width), int(box->height), {255, 255, 255, 255}, 30),
              500);
}
