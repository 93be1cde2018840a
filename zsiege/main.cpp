// zsiege/main.cpp — the zsiege command line.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "game/GameTypes.h"
#include "kit/KitTypes.h"
#include "shooter/ShooterTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/app/WindowHost.h"
#include "platform/core/LoadContext.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"
#include "zsiege/Autopilot.h"
#include "zsiege/DataReference.h"
#include "zsiege/demo/DemoComponents.h"

namespace {

// --- Option values. Numbers are read as text and checked here, not by CLI11's validators: those
// take "nan" for a number, wrap "-1" into an unsigned seed, accept integers beyond 64 bits, and
// quote the largest double in full as the top of the allowed range.

/// A whole number in [lo, hi], decimal digits only. False with `error` naming the allowed range.
bool parseWhole(const std::string& name, const std::string& text, std::uint64_t lo, std::uint64_t hi,
                std::uint64_t& out, std::string& error) {
    std::uint64_t v = 0;
    const char* end = text.data() + text.size();
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    auto r = std::from_chars(text.data(), end, v);
    if (!digits || r.ec != std::errc() || r.ptr != end || v < lo || v > hi) {
        error = fmt::format("{}: expected a whole number from {} to {}, got '{}'", name, lo, hi, clipForError(text, 32));
        return false;
    }
    out = v;
    return true;
}

/// Which of the checked options the command line gave: an option given an empty text is still
/// given, and refused, rather than taken for absent.
struct GivenOptions {
    bool seconds = false, frames = false, seed = false, record = false, input = false, data = false;
};

/// A window side in pixels, digits only, in [64, 8192].
bool parseSide(std::string_view text, int& out) {
    std::uint64_t v = 0;
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, v);
    if (text.empty() || r.ec != std::errc() || r.ptr != end || v < 64 || v > 8192) return false;
    out = int(v);
    return true;
}

/// Checks that `file` can be created or replaced, before the run spends its time: a recording that
/// cannot be written would otherwise fail only after the whole run. Nothing is left behind here
/// (the recorder writes the file when the run ends).
bool checkWritable(const std::string& name, const std::string& file, std::string& error) {
    namespace fs = std::filesystem;
    auto refuse = [&](const std::string& why) {
        error = fmt::format("{}: {}: {}", name, clipForError(file), why);
        return false;
    };
    if (file.empty()) {
        error = name + ": expected a file name, got an empty text";
        return false;
    }
    std::error_code ec;
    const fs::path path(file);
    const fs::file_status st = fs::status(path, ec);
    if (fs::is_directory(st)) return refuse("is a folder");
    // Root passes every access() test, so the file is opened for real: an existing one without
    // truncating it, a new one created and removed again.
    const bool existed = fs::exists(st);
    const int fd = ::open(path.c_str(), existed ? O_WRONLY | O_CLOEXEC : O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return refuse("cannot be written: " + std::error_code(errno, std::generic_category()).message());
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    return true;
}

/// Checks and converts the numeric options and checks the paths given; false with `error` set (the
/// run then exits 2).
bool readRunLimits(const GivenOptions& given, const std::string& secondsText, const std::string& framesText,
                   const std::string& seedText, RunOptions& options, std::string& error) {
    if (given.seconds) {
        // From a thousandth of a second (at least one frame) up to 1e12 simulated seconds: the
        // frame count it makes still fits a 64-bit integer.
        constexpr double kMinSeconds = 0.001, kMaxSeconds = 1e12;
        char* end = nullptr;
        const double s = std::strtod(secondsText.c_str(), &end);
        if (secondsText.empty() || end != secondsText.c_str() + secondsText.size() ||
            !(s >= kMinSeconds && s <= kMaxSeconds)) {
            error = fmt::format("--seconds: expected a number of seconds from {:g} to {:g}, got '{}'", kMinSeconds,
                                kMaxSeconds, clipForError(secondsText, 32));
            return false;
        }
        options.seconds = s;
    }
    std::uint64_t v = 0;
    if (given.frames) {
        if (!parseWhole("--frames", framesText, 1, std::uint64_t(std::numeric_limits<long long>::max()), v, error))
            return false;
        options.frames = static_cast<long long>(v);
    }
    if (given.seed) {
        if (!parseWhole("--seed", seedText, 0, std::numeric_limits<std::uint64_t>::max(), v, error)) return false;
        options.seed = v;
    }
    if (options.sceneGiven && options.scene.empty()) {
        error = "--scene: expected a scene name or build index, got an empty text";
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    if (given.input && !fs::is_regular_file(options.inputFile, ec)) {
        error = fmt::format("--input: '{}' is not a file", clipForError(options.inputFile));
        return false;
    }
    if (given.data && !fs::is_directory(options.dataDir, ec)) {
        error = fmt::format("--data: '{}' is not a folder", clipForError(options.dataDir));
        return false;
    }
    if (given.record && !checkWritable("--record", options.recordFile, error)) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // A redirected run (a log piped to a file, a soak run watched with tail) shows each line as it
    // is written, not 4 KB later or never if the run hangs.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CLI::App cli{"Zombie Siege: a first-person zombie shooter"};
    RunOptions options;
    std::string secondsText, framesText, seedText;
    cli.add_flag("--headless", options.headless, "run without a window; the log goes to standard output");
    auto* sceneOpt = cli.add_option("--scene", options.scene, "scene to start with, by name or build index");
    auto* secondsOpt =
        cli.add_option("--seconds", secondsText, "simulated seconds to run (0.001 to 1e12)")->type_name("S");
    auto* framesOpt = cli.add_option("--frames", framesText, "frames to run (1 or more)")->type_name("N");
    secondsOpt->excludes(framesOpt);
    auto* seedOpt = cli.add_option("--seed", seedText, "seed of the world's random numbers (0 to 2^64-1)")->type_name("N");
    // Paths are checked after parsing, not by CLI11's validators: those quote the whole value,
    // however long, in their message.
    auto* inputOpt = cli.add_option("--input", options.inputFile, "input script to replay")->type_name("FILE");
    auto* recordOpt =
        cli.add_option("--record", options.recordFile, "write the input this run receives to FILE, to replay with --input")
            ->type_name("FILE");
    cli.add_flag("--autopilot", options.autopilot, "let the bot play");
    auto* dataOpt = cli.add_option("--data", options.dataDir, "data folder")->type_name("DIR");
    cli.add_flag("--dump", options.dump, "print the scene's object tree at the end of a headless run");
    std::string screenshot;
    bool touch = false;  // a desktop hides the on-screen touch controls until a finger touches the screen
    cli.add_flag("--touch", touch, "show the on-screen touch controls in the window");
    auto* shotOpt = cli.add_option("--screenshot", screenshot, "render the frames offscreen and write the last as PNG");
    shotOpt->excludes(cli.get_option("--headless"));
    std::string graphics;
    cli.add_option("--graphics", graphics, "graphics quality for this run, over the stored option")
        ->check(CLI::IsMember({"low", "medium", "high"}));
    std::string ssao;
    cli.add_option("--ssao", ssao, "screen-space ambient occlusion on or off, over the graphics quality's choice")
        ->check(CLI::IsMember({"on", "off"}));
    std::string size = "1280x720";
    cli.add_option("--size", size, "window size in pixels, WIDTHxHEIGHT (64 to 8192 each)");
    std::string dataDoc;
    cli.add_option("--data-doc", dataDoc,
                   "print the component reference of docs/data.md, with the field meanings of FILE, and exit")
        ->type_name("FILE");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // CLI11's own message quotes the offending value whole, however long.
        std::fprintf(stderr, "zsiege: %s\nRun with --help for more information.\n", clipForError(e.what(), 200).c_str());
        return 2;
    }
    // The reference runs nothing: no window, no display check, only the types a run registers.
    if (!dataDoc.empty()) options.headless = true;
    options.sceneGiven = sceneOpt->count() > 0;
    const GivenOptions given{.seconds = secondsOpt->count() > 0,
                             .frames = framesOpt->count() > 0,
                             .seed = seedOpt->count() > 0,
                             .record = recordOpt->count() > 0,
                             .input = inputOpt->count() > 0,
                             .data = dataOpt->count() > 0};
    WindowOptions window;
    if (std::string error; !readRunLimits(given, secondsText, framesText, seedText, options, error)) {
        std::fprintf(stderr, "zsiege: %s\n", error.c_str());
        return 2;
    }
    if (const auto x = size.find('x');
        x == std::string::npos || !parseSide(std::string_view(size).substr(0, x), window.width) ||
        !parseSide(std::string_view(size).substr(x + 1), window.height)) {
        std::fprintf(stderr, "zsiege: --size: expected WIDTHxHEIGHT, 64 to 8192 each, got '%s'\n",
                     clipForError(size, 32).c_str());
        return 2;
    }

    const bool windowed = !options.headless && (!screenshot.empty() || WindowHost::displayAvailable());
    if (!options.headless && !windowed) {
        // No display to open a window on: the game still shows what it does, as text.
        std::puts("zsiege: no display: running the headless autopilot demo instead");
        options.headless = true;
        options.autopilot = true;
        if (!options.seconds && !options.frames) options.seconds = 120;
    }
    options.logToStdout = windowed;
    // The bot plays a level, not the menus: without a scene of its own choosing it plays Demogame.
    if (options.autopilot && options.scene.empty()) options.scene = "Demogame";

    Application app(options);
    app.typeRegistrations.push_back(registerPlatformTypes);
    app.typeRegistrations.push_back(registerGameTypes);
    app.typeRegistrations.push_back(registerShooterTypes);
    app.typeRegistrations.push_back(registerKitTypes);
    app.typeRegistrations.push_back(registerDemoTypes);
    Autopilot autopilot;
    if (options.autopilot) app.beforeFrame = [&](World& w) { autopilot.beforeFrame(w); };
    if (!dataDoc.empty()) return printDataReference(app.typeRegistrations, dataDoc);
    std::string error;
    if (!app.setup(error)) {
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s\n", error.c_str());
        // A scene the command line names and the build list lacks is a bad option, not bad data.
        return app.badOption() ? 2 : 1;
    }
    int status = 0;
    if (windowed) {
        window.screenshotFile = screenshot;
        if (!graphics.empty()) window.graphics = graphics == "low" ? 0 : graphics == "medium" ? 1 : 2;
        if (!ssao.empty()) window.ambientOcclusion = ssao == "on" ? 1 : 0;
        // A screenshot is of a chosen moment: frames of a fixed length reach it however slowly
        // the frames draw.
        if (!screenshot.empty()) window.fixedFrameSeconds = app.world().frameTime;
        // Two seconds of drawn frames before the shot settle what drawing keeps between frames
        // (crossfaded poses, hit flinches, fades, decals of the last shots); the frames before
        // are stepped undrawn, so a moment minutes into a level is a matter of seconds.
        if (!screenshot.empty()) window.drawLastFrames = 120;
        // A recording replays exactly only with the frames a replay steps: fixed ones, shown in
        // real time.
        if (!options.recordFile.empty() && screenshot.empty()) {
            window.fixedFrameSeconds = app.world().frameTime;
            window.holdToRealTime = true;
        }
        app.world().system<UiSystem>().setTouchControlsShown(touch);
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
