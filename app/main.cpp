// app/main.cpp — the zsiege command line.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <optional>

#include "app/Autopilot.h"
#include "app/demo/DemoComponents.h"
#include "game/GameTypes.h"
#include "platform/app/Application.h"
#include "platform/app/WindowHost.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Parses the command line into RunOptions, settles between a window and a headless run, sets up
// the Application and hands it to one of the two. The exit status is 2 for a bad command line, 1
// when setup or opening the window fails, and otherwise whatever the run returns.
int main(int argc, char** argv) {
    CLI::App cli{"Zombie Siege: a first-person zombie shooter"};
    RunOptions options;
    double seconds = 0;
    long long frames = 0;
    cli.add_flag("--headless", options.headless, "run without a window; the log goes to standard output");
    cli.add_option("--scene", options.scene, "scene to start with, by name or build index");
    auto* secondsOpt = cli.add_option("--seconds", seconds, "simulated seconds to run")->check(CLI::NonNegativeNumber);
    auto* framesOpt = cli.add_option("--frames", frames, "frames to run")->check(CLI::PositiveNumber);
    // Giving both limits is a parse error, so at most one of seconds and frames is set below.
    secondsOpt->excludes(framesOpt);
    cli.add_option("--seed", options.seed, "seed of the world's random numbers");
    cli.add_option("--input", options.inputFile, "input script to replay")->check(CLI::ExistingFile);
    cli.add_flag("--autopilot", options.autopilot, "let the bot play");
    cli.add_option("--data", options.dataDir, "data folder")->check(CLI::ExistingDirectory);
    cli.add_flag("--dump", options.dump, "print the scene's object tree at the end of a headless run");
    std::string screenshot;
    auto* shotOpt = cli.add_option("--screenshot", screenshot, "render the frames offscreen and write the last as PNG");
    shotOpt->excludes(cli.get_option("--headless"));
    std::string size = "1280x720";
    cli.add_option("--size", size, "window size in pixels, WIDTHxHEIGHT")
        ->check([](const std::string& s) {
            // CLI11 takes an empty string as valid and any other as the error message. "1280x720"
            // reads as 1280, 'x', 720 and passes; "1280x32" fails because the height is under 64.
            int w = 0, h = 0;
            char x = 0;
            return std::sscanf(s.c_str(), "%d%c%d", &w, &x, &h) == 3 && x == 'x' && w >= 64 && h >= 64 &&
                           w <= 8192 && h <= 8192
                       ? std::string()
                       : std::string("expected WIDTHxHEIGHT, 64 to 8192 each");
        });
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Must come before the ParseError handler: CallForHelp derives from it, and asking for
        // help would otherwise end with status 2.
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        return 2;
    }
    // Copied only when the option was given; otherwise the field keeps its default, which the
    // 120-second fallback below tests for.
    if (*secondsOpt) options.seconds = seconds;
    if (*framesOpt) options.frames = frames;

    // A screenshot takes the WindowHost path without asking for a display, since it renders
    // offscreen.
    const bool windowed = !options.headless && (!screenshot.empty() || WindowHost::displayAvailable());
    if (!options.headless && !windowed) {
        // No display to open a window on: the game still shows what it does, as text.
        std::puts("zsiege: no display: running the headless autopilot demo instead");
        options.headless = true;
        // Turning the bot on here also selects Demogame below when no scene was named.
        options.autopilot = true;
        if (!options.seconds && !options.frames) options.seconds = 120;
    }
    options.logToStdout = windowed;
    // The bot plays a level, not the menus: without a scene of its own choosing it plays Demogame.
    if (options.autopilot && options.scene.empty()) options.scene = "Demogame";

    Application app(options);
    app.typeRegistrations.push_back(registerGameTypes);
    app.typeRegistrations.push_back(registerDemoTypes);
    Autopilot autopilot;
    // The lambda holds autopilot by reference, so autopilot must stay alive for as long as frames
    // run.
    if (options.autopilot) app.beforeFrame = [&](World& w) { autopilot.beforeFrame(w); };
    std::string error;
    if (!app.setup(error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        std::fflush(stdout);
        return 1;
    }
    int status = 0;
    if (windowed) {
        WindowOptions window;
        // Cannot fail here: the text is either the default or has passed the check on --size.
        std::sscanf(size.c_str(), "%dx%d", &window.width, &window.height);
        window.screenshotFile = screenshot;
        // A screenshot is of a chosen moment: frames of a fixed length reach it however slowly
        // the frames draw.
        if (!screenshot.empty()) window.fixedFrameSeconds = app.world().frameTime;
        // The host works on app and is local to this block, so it is destroyed before app.
        WindowHost host(app, window);
        if (!host.open(error)) {
            std::fprintf(stderr, "error: %s\n", error.c_str());
            std::fflush(stdout);
            return 1;
        }
        status = host.run();
    } else {
        status = app.runHeadless();
    }
    if (options.autopilot) {
        std::puts(autopilot.summary().c_str());
        std::fflush(stdout);
    }
    return status;
}
