// The mouse in play and in the pause menu, through SDL's own event queue on the offscreen driver:
// KitRange turns with the pointer and fires on the left button; in the pause menu of both levels
// a click on an option leaves the cursor free, pointer motion turns nothing and the left button
// fires nothing until Continue is clicked; and the keyboard's arrows and Enter press a menu button.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <functional>
#include <set>

#include "game/frontend/PauseMenu.h"
#include "platform/app/OptionsPanel.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "shooter/ShooterWeapon.h"
#include "shooter/WeaponHolder.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/zsiege/WindowFrames.h"

namespace {

class Driver {
public:
    explicit Driver(WindowRun& run) : m_run(run), m_window(SDL_GetWindowID(static_cast<SDL_Window*>(run.host().sdlWindow()))) {}

    void push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }
    void motion(int dx, int dy, int x = 10, int y = 10) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = m_window;
        ev.motion.x = x;
        ev.motion.y = y;
        ev.motion.xrel = dx;
        ev.motion.yrel = dy;
        push(ev);
    }
    void button(bool down, int x, int y) {
        SDL_Event ev{};
        ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.windowID = m_window;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.button.clicks = 1;
        ev.button.x = x;
        ev.button.y = y;
        push(ev);
    }
    void key(SDL_Scancode sc, bool down) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.windowID = m_window;
        ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.scancode = sc;
        ev.key.keysym.sym = SDL_GetKeyFromScancode(sc);
        push(ev);
    }
    void tapKey(SDL_Scancode sc) {
        key(sc, true);
        m_run.frames(1);
        key(sc, false);
        m_run.frames(2);
    }
    /// A left click at a window position; frames between press and release, as a hand makes.
    void click(int x, int y) {
        motion(0, 0, x, y);
        button(true, x, y);
        m_run.frames(2);
        button(false, x, y);
        m_run.frames(2);
    }
    /// The window position of an interface element's centre.
    SDL_Point windowPointOf(const std::string& path) {
        World& w = m_run.world();
        SceneObject* o = w.findPath(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) return {0, 0};
        const Vec2 screen = w.system<UiSystem>().screenSize();
        const Vec2 c = UiRect::layoutOf(*o, screen).center();
        const float sx = float(m_run.host().width()) / screen.x, sy = float(m_run.host().height()) / screen.y;
        return {int(c.x * sx), int((screen.y - c.y) * sy)};
    }
    void clickElement(const std::string& path) {
        const SDL_Point p = windowPointOf(path);
        click(p.x, p.y);
    }

private:
    WindowRun& m_run;
    Uint32 m_window;
};

struct Level {
    const char* scene;
    const char* pauseCanvas;  ///< the path of the pause menu's canvas
    std::function<Transform*(World&)> body;  ///< what turns with the view
};

Transform* tagged(World& w) {
    SceneObject* p = w.findWithTag("Player");
    return p ? &p->transform() : nullptr;
}

int kitRounds(World& w) {
    WeaponHolder* m = WeaponHolder::find(w);
    ShooterWeapon* g = m ? m->current() : nullptr;
    return g ? g->magazineCount() : -1;
}

}  // namespace

TEST(WindowPauseInput, KitRangeLooksWithThePointerAndFiresOnTheLeftButton) {
    WindowRun run("KitRange", 1280, 720);
    ASSERT_TRUE(run.ok()) << run.error();
    Driver d(run);
    run.frames(60);  // the rifle is raised
    World& w = run.world();
    Transform* body = tagged(w);
    ASSERT_NE(body, nullptr);
    const float yaw0 = body->eulerAngles().y;
    d.motion(128, 0);
    run.frames(2);
    // A tenth of the game's touch-screen width at look sensitivity 1: 20 degrees to the right.
    EXPECT_NEAR(deltaAngle(yaw0, body->eulerAngles().y), 20.0f, 0.5f);
    const int rounds = kitRounds(w);
    ASSERT_GT(rounds, 1);
    d.click(20, 20);
    EXPECT_EQ(kitRounds(w), rounds - 1) << "one shot per press";
}

TEST(WindowPauseInput, AClickInThePauseMenuLeavesTheCursorFreeAndTheGameStillUntilContinue) {
    const Level levels[] = {
        {"KitRange", "PauseCanvas", tagged},
        {"Demogame", "UI/PauseCanvas", tagged},
    };
    for (const Level& level : levels) {
        SCOPED_TRACE(level.scene);
        WindowRun run(level.scene, 1280, 720);
        ASSERT_TRUE(run.ok()) << run.error();
        Driver d(run);
        World& w = run.world();
        run.frames(20);
        // Into play: a click takes the cursor (the level may have asked for it already).
        d.click(20, 20);
        Transform* body = level.body(w);
        ASSERT_NE(body, nullptr);
        d.tapKey(SDL_SCANCODE_ESCAPE);
        auto* menu = w.findPath("PauseMenu")->getComponent<PauseMenu>();
        ASSERT_TRUE(menu->isPaused);
        EXPECT_TRUE(w.system<UiSystem>().modalShown());

        // An option of the menu: the Graphics page.
        const std::string rows = std::string(level.pauseCanvas) + "/Options/Rows";
        d.clickElement(rows + "/GraphicsTab");
        EXPECT_EQ(w.findPath(rows)->getComponent<OptionsPanel>()->shownPage(), "Graphics");
        EXPECT_TRUE(menu->isPaused);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "the cursor stays free after the click";
        EXPECT_FALSE(SDL_GetRelativeMouseMode());

        // Motion turns nothing, the left button fires nothing.
        const float yaw = body->eulerAngles().y;
        const int rounds = kitRounds(w);
        d.motion(200, 40, 30, 30);
        d.button(true, 30, 30);
        run.frames(2);
        EXPECT_FALSE(w.input().getButton("Shoot"));
        d.button(false, 30, 30);
        run.frames(2);
        EXPECT_FLOAT_EQ(body->eulerAngles().y, yaw);
        EXPECT_EQ(kitRounds(w), rounds);

        // Continue by the mouse: play again, with the view and the trigger back.
        d.clickElement(std::string(level.pauseCanvas) + "/ContinueButton");
        EXPECT_FALSE(menu->isPaused);
        EXPECT_EQ(w.clock().timeScale(), 1.0f);
        EXPECT_FALSE(w.system<UiSystem>().modalShown());
        d.motion(64, 0);
        run.frames(2);
        EXPECT_GT(std::abs(deltaAngle(yaw, body->eulerAngles().y)), 1.0f);
        d.button(true, 30, 30);
        run.frames(1);
        EXPECT_TRUE(w.input().getButton("Shoot"));
        d.button(false, 30, 30);
        run.frames(1);
    }
}

TEST(WindowPauseInput, ArrowsAndEnterPressTheFocusedPauseButton) {
    WindowRun run("KitRange", 1280, 720);
    ASSERT_TRUE(run.ok()) << run.error();
    Driver d(run);
    World& w = run.world();
    run.frames(5);
    d.tapKey(SDL_SCANCODE_ESCAPE);
    auto* menu = w.findPath("PauseMenu")->getComponent<PauseMenu>();
    ASSERT_TRUE(menu->isPaused);
    UiSystem& ui = w.system<UiSystem>();
    // Escape closes an open list first, and only then the menu.
    d.clickElement("PauseCanvas/Settings/Difficulty");
    SceneObject* list = w.findPath("PauseCanvas/Settings/Difficulty/Panel");
    ASSERT_TRUE(list->activeSelf());
    d.tapKey(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(list->activeSelf());
    ASSERT_TRUE(menu->isPaused);
    // From nothing the first arrow focuses the top-left button; Tab walks on to Continue.
    for (int i = 0; i < 30 && !(ui.focusedButton() && ui.focusedButton()->object().name == "ContinueButton"); ++i)
        d.tapKey(i == 0 ? SDL_SCANCODE_DOWN : SDL_SCANCODE_TAB);
    ASSERT_NE(ui.focusedButton(), nullptr);
    ASSERT_EQ(ui.focusedButton()->object().name, "ContinueButton");
    d.tapKey(SDL_SCANCODE_DOWN);
    EXPECT_EQ(ui.focusedButton()->object().name, "ReturnButton");
    // The focus frame on Quit, the pointer over the store link (hover), to look at.
    const SDL_Point store = d.windowPointOf("PauseCanvas/StoreButton");
    d.motion(0, 0, store.x, store.y);
    run.frames(1).keep("pause_focus_and_hover");
    d.tapKey(SDL_SCANCODE_UP);
    EXPECT_EQ(ui.focusedButton()->object().name, "ContinueButton");
    d.tapKey(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(menu->isPaused);
    EXPECT_EQ(w.clock().timeScale(), 1.0f);
}

TEST(WindowPauseInput, TheHomeMenuByKeyboardOpensAPanelAndEscapeGoesBack) {
    WindowRun run("Home", 1280, 720);
    ASSERT_TRUE(run.ok()) << run.error();
    Driver d(run);
    World& w = run.world();
    UiSystem& ui = w.system<UiSystem>();
    run.frames(10);
    auto focused = [&] { return ui.focusedButton() ? ui.focusedButton()->object().path() : std::string(); };
    // Tab walks the main buttons; the panels' buttons are not there yet.
    std::set<std::string> seen;
    for (int i = 0; i < 12; ++i) {
        d.tapKey(SDL_SCANCODE_TAB);
        seen.insert(focused());
    }
    EXPECT_TRUE(seen.count("Menu/MainButtons/Options"));
    for (const std::string& path : seen) EXPECT_EQ(path.rfind("Menu/MainButtons/", 0), 0u) << path;
    for (int i = 0; i < 12 && focused() != "Menu/MainButtons/Options"; ++i) d.tapKey(SDL_SCANCODE_TAB);
    const SDL_Point quit = d.windowPointOf("Menu/MainButtons/Quit");
    d.motion(0, 0, quit.x, quit.y);
    run.frames(1).keep("home_focus_and_hover");
    d.tapKey(SDL_SCANCODE_RETURN);
    run.frames(40);  // the panel slides in
    SceneObject* panel = w.findPath("Menu/MainOptionsPanel");
    ASSERT_TRUE(panel->activeSelf());
    bool reached = false;
    for (int i = 0; i < 12 && !reached; ++i) {
        d.tapKey(SDL_SCANCODE_TAB);
        reached = focused().rfind("Menu/MainOptionsPanel/", 0) == 0;
    }
    EXPECT_TRUE(reached) << "the open panel's buttons take the focus";
    // Escape presses the panel's Back: it slides out of view, and its buttons leave the Tab order.
    d.tapKey(SDL_SCANCODE_ESCAPE);
    run.frames(40);
    for (int i = 0; i < 12; ++i) {
        d.tapKey(SDL_SCANCODE_TAB);
        EXPECT_NE(focused().rfind("Menu/MainOptionsPanel/", 0), 0u) << focused();
    }
}

// The interface scales with the window: at the smallest window a player can drag to, at 720p, at
// 1080p and at a squarer shape, a click lands on the button drawn under the pointer, up to a couple
// of pixels inside its drawn edge, and a click just outside it presses nothing.
TEST(WindowPauseInput, AClickLandsOnTheButtonDrawnUnderThePointerAtEverySize) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{960, 540}, Size{1280, 720}, Size{1920, 1080}, Size{1280, 1024}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        WindowRun run("Demogame", size.width, size.height);
        ASSERT_TRUE(run.ok()) << run.error();
        ASSERT_EQ(run.host().width(), size.width);
        Driver d(run);
        World& w = run.world();
        run.frames(5);
        d.tapKey(SDL_SCANCODE_ESCAPE);
        auto* menu = w.findPath("PauseMenu")->getComponent<PauseMenu>();
        ASSERT_TRUE(menu->isPaused);
        // The drawn rectangle of an element in window pixels (top-left origin), as the drawer
        // stretches the layout onto the window.
        struct Drawn {
            int left, top, right, bottom;
        };
        auto drawn = [&](const std::string& path) {
            const Vec2 screen = w.system<UiSystem>().screenSize();
            const Rect r = UiRect::layoutOf(*w.findPath(path), screen);
            const float sx = float(size.width) / screen.x, sy = float(size.height) / screen.y;
            return Drawn{int(std::ceil(r.x * sx)), int(std::ceil(float(size.height) - (r.y + r.height) * sy)),
                         int(std::floor((r.x + r.width) * sx)) - 1, int(std::floor(float(size.height) - r.y * sy)) - 1};
        };
        const std::string rows = "UI/PauseCanvas/Options/Rows";
        auto* panel = w.findPath(rows)->getComponent<OptionsPanel>();
        // Each tab by a corner of its own, two pixels in: the tabs sit side by side, six layout
        // pixels apart, so a pointer mapped wrongly by a few pixels picks the neighbour or nothing.
        const Drawn controls = drawn(rows + "/ControlsTab");
        d.click(controls.left + 2, controls.top + 2);
        EXPECT_EQ(panel->shownPage(), "Controls");
        const Drawn graphics = drawn(rows + "/GraphicsTab");
        d.click(graphics.left + 2, graphics.bottom - 2);
        EXPECT_EQ(panel->shownPage(), "Graphics");
        const Drawn game = drawn(rows + "/GameTab");
        d.click(game.right - 2, game.bottom - 2);
        EXPECT_EQ(panel->shownPage(), "Game");
        // Beside Continue nothing happens; just inside its right edge it resumes.
        const Drawn go = drawn("UI/PauseCanvas/ContinueButton");
        d.click(go.left - 3, (go.top + go.bottom) / 2);
        EXPECT_TRUE(menu->isPaused);
        d.click(go.right - 2, (go.top + go.bottom) / 2);
        EXPECT_FALSE(menu->isPaused);
    }
}
