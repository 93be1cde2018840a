// The windowed run loop on SDL's offscreen driver: how a run ends (the game's quit, its frame
// limit), the screenshot of the last frame, and the interface told the window's size.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb/stb_image.h>

#include <filesystem>

#include "platform/PlatformTypes.h"
#include "platform/core/Log.h"
#include "platform/ui/UiSystem.h"
#include "tests/zsiege/WindowFrames.h"
#include "tests/support/TempDir.h"

namespace {

RunOptions demogame() {
    RunOptions o;
    o.scene = "Demogame";
    o.seed = 7;
    return o;
}

WindowOptions offscreen(int w, int h) {
    WindowOptions o;
    o.width = w;
    o.height = h;
    o.offscreen = true;
    o.vsync = false;
    o.fixedFrameSeconds = 1.0f / 60.0f;
    return o;
}

}  // namespace

TEST(WindowHost, TheGameQuittingEndsTheRunWithStatusZero) {
    Application app(demogame());
    app.typeRegistrations.push_back(registerPlatformTypes);
    app.typeRegistrations.push_back(registerGameTypes);
    app.beforeFrame = [&](World& w) {
        if (app.framesRun() == 3) w.requestQuit();
    };
    WindowHost host(app, offscreen(320, 180));
    std::string error;
    ASSERT_TRUE(app.setup(error) && host.open(error)) << error;
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(app.framesRun(), 4);  // the frame that asked to quit is the last
    // The interface scales with the window: a 16:9 window, however small, shows the 1280 × 720
    // layout shrunk, not a layout crowded into 320 × 180 pixels.
    EXPECT_EQ(app.world().system<UiSystem>().screenWidth(), 1280);
    EXPECT_EQ(app.world().system<UiSystem>().screenHeight(), 720);
}

TEST(WindowHost, ScreenshotIsTheLastOfTheFramesAsPng) {
    TempDir dir("zs-window");
    RunOptions o = demogame();
    o.frames = 5;
    Application app(o);
    app.typeRegistrations.push_back(registerPlatformTypes);
    app.typeRegistrations.push_back(registerGameTypes);
    WindowOptions w = offscreen(400, 240);
    w.screenshotFile = (dir.path() / "shot.png").string();
    WindowHost host(app, w);
    std::string error;
    ASSERT_TRUE(app.setup(error) && host.open(error)) << error;
    ASSERT_EQ(host.run(), 0);
    EXPECT_EQ(app.framesRun(), 5);
    int pw = 0, ph = 0, n = 0;
    unsigned char* px = stbi_load(w.screenshotFile.c_str(), &pw, &ph, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(pw, 400);
    EXPECT_EQ(ph, 240);
    // The image is the frame the host still holds, top row first: sky above, ground below.
    Frame held;
    held.width = pw;
    held.height = ph;
    held.rgba = host.capture();
    int differing = 0;
    for (int i = 0; i < pw * ph; ++i)
        for (int c = 0; c < 3; ++c) differing += std::abs(int(px[i * 3 + c]) - int(held.rgba[std::size_t(i) * 4 + c])) > 2;
    stbi_image_free(px);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(held.fraction(0.4, 0.05, 0.6, 0.3, [](Frame::Pixel p) { return p.b > p.g; }), 0.9);
    EXPECT_GT(held.fraction(0.1, 0.85, 0.3, 0.95, [](Frame::Pixel p) { return p.g >= p.b; }), 0.9);
}

// A screenshot drawn for its last frames only is the picture a run drawing every frame takes, and
// the run itself (frames, log) is the same.
TEST(WindowHost, AScreenshotDrawingOnlyItsLastFramesShowsWhatEveryFrameDrawnShows) {
    auto shoot = [](int drawLast, std::vector<std::string>& log) {
        RunOptions o = demogame();
        o.frames = 90;
        Application app(o);
        app.typeRegistrations.push_back(registerPlatformTypes);
        app.typeRegistrations.push_back(registerGameTypes);
        WindowOptions w = offscreen(320, 180);
        w.drawLastFrames = drawLast;
        WindowHost host(app, w);
        std::string error;
        EXPECT_TRUE(app.setup(error) && host.open(error)) << error;
        LogCapture lines;
        EXPECT_EQ(host.run(), 0);
        log = lines.texts(LogLevel::Debug);
        EXPECT_EQ(app.framesRun(), 90);
        Frame f;
        f.width = 320;
        f.height = 180;
        f.rgba = host.capture();
        return f;
    };
    std::vector<std::string> allLog, lastLog;
    const Frame all = shoot(0, allLog), last = shoot(10, lastLog);
    EXPECT_EQ(allLog, lastLog);
    EXPECT_LT(all.differs(last, 0, 0, 1, 1), 0.01);
}

TEST(WindowHost, AScreenshotThatCannotBeWrittenFailsTheRun) {
    TempDir dir("zs-window");
    RunOptions o = demogame();
    o.frames = 2;
    Application app(o);
    app.typeRegistrations.push_back(registerPlatformTypes);
    app.typeRegistrations.push_back(registerGameTypes);
    WindowOptions w = offscreen(200, 120);
    w.screenshotFile = (dir.path() / "missing-folder" / "shot.png").string();
    WindowHost host(app, w);
    std::string error;
    ASSERT_TRUE(app.setup(error) && host.open(error)) << error;
    LogCapture log;
    EXPECT_EQ(host.run(), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "cannot be written"), 1);
    EXPECT_FALSE(std::filesystem::exists(w.screenshotFile));
}

TEST(WindowHost, AResizedWindowIsDrawnAndLaidOutAtItsNewSize) {
    Application app(demogame());
    app.typeRegistrations.push_back(registerPlatformTypes);
    app.typeRegistrations.push_back(registerGameTypes);
    WindowHost host(app, offscreen(320, 180));
    std::string error;
    ASSERT_TRUE(app.setup(error) && host.open(error)) << error;
    host.frame();
    // What a window manager does when the player drags the window's corner.
    SDL_SetWindowSize(static_cast<SDL_Window*>(host.sdlWindow()), 480, 300);
    host.frame();
    EXPECT_EQ(host.width(), 480);
    EXPECT_EQ(host.height(), 300);
    // Laid out anew for the window's shape (16:10 now), 1280 wide and taller than 720, scaled onto it.
    const UiSystem& ui = app.world().system<UiSystem>();
    EXPECT_EQ(ui.screenWidth(), 1280);
    EXPECT_EQ(ui.screenHeight(), 800);
    EXPECT_EQ(host.capture().size(), std::size_t(480 * 300 * 4));
}
