// --record in a windowed run: the window's devices (SDL events pushed as a player would make them:
// walking keys, mouse look, the trigger, a reload, Esc twice) are written as an input script, and
// that script replayed headless plays the same game, line for line of the game's log.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit/KitTypes.h"
#include "shooter/ShooterTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/app/InputScript.h"
#include "platform/app/PlayerOptions.h"
#include "platform/core/Log.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/TempDir.h"
#include "tests/zsiege/WindowFrames.h"
#include "tests/support/LevelRun.h"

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
    app.typeRegistrations.push_back(registerShooterTypes);
    app.typeRegistrations.push_back(registerKitTypes);
    app.typeRegistrations.push_back(registerDemoTypes);
    return app;
}

/// The recorded run replayed headless, as `zsiege --headless --input` replays it, with the dump.
Level replayOf(const std::string& recording, std::uint64_t seed, long long frames) {
    return Level("Demogame")
        .seed(seed)
        .frames(frames)
        .input(recording)
        .dump()
        .layers({registerGameTypes, registerShooterTypes, registerKitTypes, registerDemoTypes});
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
        // The Graphics panel shows the window's own vsync, frame rate limit and render scale: no
        // headless run has them.
        const bool windowsOwn = line.find("/Graphics/Vsync/") != std::string::npos ||
                                line.find("/Graphics/MaxFrameRate") != std::string::npos ||
                                line.find("/Graphics/RenderScale") != std::string::npos;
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
        LevelRun run(replayOf(recording, 11, kFrames));
        ASSERT_TRUE(run.setup()) << run.error();
        EXPECT_EQ(run.run(), 0);
        replayedState = stateLines(run.output());
        replayed = gameLines(run.log());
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

// The menus worked in a window are part of the recording: at the smallest window, the pause menu
// opened by Esc, an option raised and a page shown by the pointer, a tab pressed by the keyboard's
// focus and another by the pad's, Continue clicked, then a look that the raised option scales. The replay,
// headless and without any pointer, plays the same game.
TEST(WindowRecord, TheMenusWorkedInAWindowAreRecordedAndReplayHeadless) {
    TempDir dir("zs-window-record-menu");
    // Both runs start from the default options, and the one the window raised is not read back
    // by the replay: the stored settings live in a folder of the test's own, emptied in between.
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string savedData = oldData ? oldData : "";
    setenv("XDG_DATA_HOME", (dir.path() / "data").string().c_str(), 1);
    const std::string recording = (dir.path() / "menus.json").string();
    constexpr int kFrames = 820;
    const std::string canvas = "UI/PauseCanvas";
    const std::string rows = canvas + "/Options/Rows";

    std::vector<std::string> played, replayed, playedState, replayedState;
    float playedLook = 0, replayedLook = 0;
    {
        RunOptions o;
        o.scene = "Demogame";
        o.seed = 5;
        o.frames = kFrames;
        o.recordFile = recording;
        o.dump = true;
        Application app(o);
        withTypes(app);
        WindowOptions w;
        w.width = 960;
        w.height = 540;
        w.offscreen = true;
        w.vsync = false;
        w.fixedFrameSeconds = 1.0f / 60.0f;
        WindowHost host(app, w);
        std::string error;
        LogCapture log;
        ASSERT_TRUE(app.setup(error) && host.open(error)) << error;
        const Uint32 window = SDL_GetWindowID(static_cast<SDL_Window*>(host.sdlWindow()));
        // Where an element is drawn in the window, from the interface's layout at the time.
        auto at = [&](const std::string& path) {
            World& world = app.world();
            SDL_Point p{0, 0};
            SceneObject* obj = world.findPath(path);
            EXPECT_NE(obj, nullptr) << path;
            if (!obj) return p;
            const Vec2 screen = world.system<UiSystem>().screenSize();
            const Vec2 c = UiRect::layoutOf(*obj, screen).center();
            p.x = int(c.x * float(host.width()) / screen.x);
            p.y = int((screen.y - c.y) * float(host.height()) / screen.y);
            return p;
        };
        auto pointer = [&](Uint32 type, SDL_Point p) {
            SDL_Event ev{};
            ev.type = type;
            if (type == SDL_MOUSEMOTION) {
                ev.motion.windowID = window;
                ev.motion.x = p.x;
                ev.motion.y = p.y;
            } else {
                ev.button.windowID = window;
                ev.button.button = SDL_BUTTON_LEFT;
                ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                ev.button.clicks = 1;
                ev.button.x = p.x;
                ev.button.y = p.y;
            }
            SDL_PushEvent(&ev);
        };
        std::map<int, std::function<void()>> script;
        auto keyAt = [&](int frame, SDL_Scancode sc) {
            script[frame] = [sc] {
                SDL_Event ev = key(sc, true);
                SDL_PushEvent(&ev);
            };
            script[frame + 2] = [sc] {
                SDL_Event ev = key(sc, false);
                SDL_PushEvent(&ev);
            };
        };
        auto clickAt = [&](int frame, std::string path) {
            script[frame] = [&, path] {
                const SDL_Point p = at(path);
                pointer(SDL_MOUSEMOTION, p);
                pointer(SDL_MOUSEBUTTONDOWN, p);
            };
            script[frame + 3] = [&, path] { pointer(SDL_MOUSEBUTTONUP, at(path)); };
        };
        keyAt(620, SDL_SCANCODE_ESCAPE);
        clickAt(640, rows + "/Game/LookSensitivity/More");
        clickAt(660, rows + "/GraphicsTab");
        keyAt(680, SDL_SCANCODE_DOWN);  // the focus: the top-left button (the Game tab)
        keyAt(690, SDL_SCANCODE_RETURN);
        // The pad: the d-pad moves the focus to the next tab, A presses it.
        auto pad = [&](int frame, SDL_GameControllerButton b, bool down) {
            script[frame] = [b, down] {
                SDL_Event ev{};
                ev.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
                ev.cbutton.which = 7;
                ev.cbutton.button = Uint8(b);
                ev.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
                SDL_PushEvent(&ev);
            };
        };
        pad(696, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        pad(698, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
        pad(700, SDL_CONTROLLER_BUTTON_A, true);
        pad(703, SDL_CONTROLLER_BUTTON_A, false);
        clickAt(710, canvas + "/ContinueButton");
        for (int f = 740; f < 780; f += 5)
            script[f] = [] {
                SDL_Event ev = motion(11, -3);
                SDL_PushEvent(&ev);
            };
        app.beforeFrame = [&](World&) {
            auto it = script.find(int(app.framesRun()) + 1);
            if (it != script.end()) it->second();
        };
        testing::internal::CaptureStdout();
        const int status = host.run();
        playedState = stateLines(testing::internal::GetCapturedStdout());
        ASSERT_EQ(status, 0);
        played = gameLines(log);
        playedLook = app.world().system<PlayerOptions>().lookSensitivity();
    }
    std::filesystem::remove_all(dir.path() / "data");
    std::string error;
    auto loaded = InputScript::load(recording, error);
    ASSERT_TRUE(loaded) << error;
    std::vector<std::string> clicked;
    for (const InputScript::Event& e : loaded->events())
        if (e.kind == InputScript::Event::Kind::Click) clicked.push_back(e.name);
    // The pointer's three clicks, the keyboard's press and the pad's, by path.
    EXPECT_EQ(clicked, (std::vector<std::string>{rows + "/Game/LookSensitivity/More", rows + "/GraphicsTab",
                                                 rows + "/GameTab", rows + "/ControlsTab", canvas + "/ContinueButton"}));
    EXPECT_FLOAT_EQ(playedLook, 1.1f);
    {
        LevelRun run(replayOf(recording, 5, kFrames));
        ASSERT_TRUE(run.setup()) << run.error();
        EXPECT_EQ(run.run(), 0);
        replayedState = stateLines(run.output());
        replayed = gameLines(run.log());
        replayedLook = run.world().system<PlayerOptions>().lookSensitivity();
    }
    if (oldData) setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    EXPECT_FLOAT_EQ(replayedLook, playedLook);
    ASSERT_EQ(playedState.size(), replayedState.size());
    for (std::size_t i = 0; i < playedState.size(); ++i) EXPECT_EQ(playedState[i], replayedState[i]);
    ASSERT_FALSE(played.empty());
    ASSERT_EQ(played.size(), replayed.size());
    for (std::size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], replayed[i]) << "line " << i + 1;
}
