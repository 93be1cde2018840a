// The player's display options reach the real window (SDL's offscreen driver): borderless full
// screen on and off again as the option changes, without reopening anything.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "platform/app/AppServices.h"
#include "platform/app/PlayerOptions.h"
#include "platform/app/StoredSettings.h"
#include "platform/ui/UiSystem.h"
#include "tests/zsiege/WindowFrames.h"
#include "tests/support/TempDir.h"

TEST(WindowOptions, BorderlessFullScreenFollowsTheOption) {
    TempDir dir;
    WindowRun run("Home");
    ASSERT_TRUE(run.ok()) << run.error();
    run.world().system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(dir.path() / "s.json"));
    auto* window = static_cast<SDL_Window*>(run.host().sdlWindow());
    run.frames(2);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    PlayerOptions& o = run.world().system<PlayerOptions>();
    o.setDisplayMode(DisplayMode::Borderless);
    run.frames(2);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP));
    o.setDisplayMode(DisplayMode::Window);
    run.frames(2);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

TEST(WindowOptions, TheWindowSaysWhetherVsyncIsInForce) {
    TempDir dir;
    WindowRun run("Home");
    ASSERT_TRUE(run.ok()) << run.error();
    run.world().system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(dir.path() / "s.json"));
    PlayerOptions& o = run.world().system<PlayerOptions>();
    o.setVsync(true);
    run.frames(2);
    // A test's window never waits for the display, whatever the option: not in force.
    ASSERT_TRUE(o.vsyncInForce().has_value());
    EXPECT_FALSE(*o.vsyncInForce());
    EXPECT_GT(o.maxFrameRate(), 0);  // the frame rate limit takes over, at the display's rate or 60
}

TEST(WindowOptions, TheDrawableFollowsTheWindowIntoFullScreenAndBack) {
    TempDir dir;
    WindowRun run("Demogame");
    ASSERT_TRUE(run.ok()) << run.error();
    run.world().system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(dir.path() / "s.json"));
    auto* window = static_cast<SDL_Window*>(run.host().sdlWindow());
    run.frames(2);
    EXPECT_EQ(run.host().width(), 640);
    PlayerOptions& o = run.world().system<PlayerOptions>();
    o.setDisplayMode(DisplayMode::Borderless);
    const Frame full = run.frames(3);
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window), &desktop), 0) << SDL_GetError();
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // The frame is drawn at the size the window has, which is the desktop's.
    EXPECT_EQ(w, desktop.w);
    EXPECT_EQ(h, desktop.h);
    EXPECT_EQ(full.width, w);
    EXPECT_EQ(full.height, h);
    // The interface is laid out anew for the full-screen window's shape.
    const UiSystem& ui = run.world().system<UiSystem>();
    EXPECT_NEAR(float(ui.screenWidth()) / float(ui.screenHeight()), float(w) / float(h), 0.01f);
    o.setDisplayMode(DisplayMode::Window);
    const Frame back = run.frames(3);
    // Out of full screen the window is what the driver restores (the offscreen one keeps the
    // desktop's size); the frame follows it all the same.
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(back.width, w);
    EXPECT_EQ(back.height, h);
}
