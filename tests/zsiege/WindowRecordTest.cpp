// --record in a windowed run: the window's devices (SDL events pushed as a player would make them:
// walking keys, mouse look, the trigger, a reload, Esc twice) are written as an input script, and
// that script replayed headless plays the same game, line for line of the game's log.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kit/KitTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/app/InputScript.h"
#include "platform/core/Log.h"
#include "tests/support/TempDir.h"
#include "tests/zsiege/WindowFrames.h"

namespace {

SDL_Event key(SDL_Scancode sc, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = sc;
    ev.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    return ev;
}

SDL_Event button(Uint8 b, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = b;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    ev.button.x = 320;
    ev.button.y = 180;
    return ev;
}

SDL_Event motion(int dx, int dy) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.x = 320;
    ev.motion.y = 180;
    ev.motion.xrel = dx;
    ev.motion.yrel = dy;
    return ev;
}

Application& withTypes(Application& app) {
    app.typeRegistrations.push_back(registerPlatformTypes);
    app.typeRegistrations.push_back(registerGameTypes);
    app.typeRegistrations.push_back(registerKitTypes);
    app.typeRegistrations.push_back(registerDemoTypes);
    return app;
}

/// The game's lines: what the window adds of its own (sound device, time scale, display) is not
/// the game's and has no headless counterpart.
std::vector<std::string> gameLines(const LogCapture& log) {
    std::vector<std::string> out;
    for (const LogCapture::Line& l : log.lines()) {
        const std::string& t = l.text;
        if (t.starts_with("audio:") || t.starts_with("time scale:") || t.starts_with("display:") ||
            t.starts_with("interface:") || t.starts_with("renderer:") || t.starts_with("screenshot:") ||
            t.starts_with("window:"))
            continue;
        out.push_back(t);
    }
    return out;
}

/// The --dump lines: every object's path and position, every label's text.
std::vector<std::string> stateLines(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        // The Graphics panel shows the window's own vsync and frame rate limit: no headless run has them.
        const bool windowsOwn = line.find("/Graphics/Vsync/") != std::string::npos ||
                                line.find("/Graphics/MaxFrameRate") != std::string::npos;
        if (!windowsOwn && (line.starts_with("object: ") || line.starts_with("text: "))) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace

TEST(WindowRecord, TheWindowsDevicesAreRecordedAndReplayHeadlessToTheSameLog) {
    TempDir dir("zs-window-record");
    const std::string recording = (dir.path() / "input.json").string();
    constexpr int kFrames = 900;
    // Frame → the events a player makes before it: walk, turn, shoot, reload, pause and resume.
    std::map<int, std::vector<SDL_Event>> script;
    script[620] = {key(SDL_SCANCODE_W, true)};
    for (int f = 640; f < 700; f += 4) script[f] = {motion(9, -2)};
    script[700] = {key(SDL_SCANCODE_W, false), key(SDL_SCANCODE_A, true)};
    script[720] = {button(SDL_BUTTON_LEFT, true)};
    script[724] = {button(SDL_BUTTON_LEFT, false), key(SDL_SCANCODE_A, false)};
    script[740] = {button(SDL_BUTTON_LEFT, true)};
    script[745] = {button(SDL_BUTTON_LEFT, false)};
    script[760] = {key(SDL_SCANCODE_R, true)};
    script[763] = {key(SDL_SCANCODE_R, false)};
    script[800] = {key(SDL_SCANCODE_ESCAPE, true)};
    script[802] = {key(SDL_SCANCODE_ESCAPE, false)};
    script[830] = {key(SDL_SCANCODE_ESCAPE, true)};
    script[832] = {key(SDL_SCANCODE_ESCAPE, false)};
    for (int f = 840; f < 880; f += 5) script[f] = {motion(-7, 3)};

    std::vector<std::string> played, playedState, replayedState;
    {
        RunOptions o;
        o.scene = "Demogame";
        o.seed = 11;
        o.frames = kFrames;
        o.recordFile = recording;
        o.dump = true;
        Application app(o);
        withTypes(app);
        WindowOptions w;
        w.width = 640;
        w.height = 360;
        w.offscreen = true;
        w.vsync = false;
        w.fixedFrameSeconds = 1.0f / 60.0f;  // the headless replay's frames
        WindowHost host(app, w);
        std::string error;
        LogCapture log;
        ASSERT_TRUE(app.setup(error) && host.open(error)) << error;
        // Pushed before a frame, an event is handled in it as the devices' own would be.
        app.beforeFrame = [&](World&) {
            auto it = script.find(int(app.framesRun()) + 1);
            if (it == script.end()) return;
            for (SDL_Event ev : it->second) {
                ev.common.timestamp = SDL_GetTicks();
                if (ev.type == SDL_MOUSEMOTION) ev.motion.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(host.sdlWindow()));
                if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP)
                    ev.button.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(host.sdlWindow()));
                SDL_PushEvent(&ev);
            }
        };
        testing::internal::CaptureStdout();
        const int status = host.run();
        playedState = stateLines(testing::internal::GetCapturedStdout());
        ASSERT_EQ(status, 0);
        EXPECT_EQ(app.framesRun(), kFrames);
        played = gameLines(log);
    }
    ASSERT_TRUE(std::filesystem::exists(recording));
    std::string error;
    auto loaded = InputScript::load(recording, error);
    ASSERT_TRUE(loaded) << error;
    // The devices' input is there: keys, the trigger, the look axes, Esc's button.
    int keys = 0, shots = 0, looks = 0, cancels = 0;
    for (const InputScript::Event& e : loaded->events()) {
        keys += e.kind == InputScript::Event::Kind::Key;
        shots += e.kind == InputScript::Event::Kind::Button && e.name == "Shoot";
        looks += e.kind == InputScript::Event::Kind::Axis && e.name == "mouseX";
        cancels += e.kind == InputScript::Event::Kind::Button && e.name == "Cancel";
    }
    EXPECT_GE(keys, 8);
    EXPECT_GE(shots, 4);
    EXPECT_GE(looks, 4);
    EXPECT_GE(cancels, 4);

    std::vector<std::string> replayed;
    {
        RunOptions o;
        o.headless = true;
        o.scene = "Demogame";
        o.seed = 11;
        o.frames = kFrames;
        o.inputFile = recording;
        o.dump = true;
        Application app(o);
        withTypes(app);
        LogCapture log;
        ASSERT_TRUE(app.setup(error)) << error;
        testing::internal::CaptureStdout();
        EXPECT_EQ(app.runHeadless(), 0);
        replayedState = stateLines(testing::internal::GetCapturedStdout());
        replayed = gameLines(log);
    }
    // Shots were fired and a reload followed: the weapon's reserve went down.
    const std::string ammo = "text: UI/InGameUI/WeaponStatus/AmmoText ";
    bool ammoSeen = false;
    for (const std::string& l : playedState)
        if (l.starts_with(ammo)) {
            ammoSeen = true;
            EXPECT_NE(l, ammo + "\"12 / 96\"");
        }
    EXPECT_TRUE(ammoSeen);
    ASSERT_EQ(playedState.size(), replayedState.size());
    for (std::size_t i = 0; i < playedState.size(); ++i) EXPECT_EQ(playedState[i], replayedState[i]);
    ASSERT_FALSE(played.empty());
    ASSERT_EQ(played.size(), replayed.size());
    for (std::size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], replayed[i]) << "line " << i + 1;
}
