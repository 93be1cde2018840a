// tests/support/LevelRun.h — a level played headless the way the program plays it: the run's options,
// the engine's types and then each layer's, an optional hook before every frame (an autopilot, a
// sampler), and every line the run logs kept for the caller. The tests and the soak share it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/core/Log.h"

class TypeRegistry;
class World;

using TypeRegistration = std::function<void(TypeRegistry&)>;

/// What to play, said in one line: Level("KitRange").seconds(60).autopilot().layers({registerGameTypes,
/// registerShooterTypes, registerKitTypes}). The options are the program's (headless, seed 0, the
/// shipped data) until changed; the layers are the registrations above the engine's, in the
/// program's order (the game's, the shooter framework's, the kit's, the program's); the hook runs
/// before every frame.
struct Level {
    explicit Level(std::string scene = {}) {
        options.headless = true;
        options.scene = std::move(scene);
    }
    Level& seconds(double s) {
        options.seconds = s;
        return *this;
    }
    Level& frames(long long n) {
        options.frames = n;
        return *this;
    }
    Level& seed(std::uint64_t n) {
        options.seed = n;
        return *this;
    }
    Level& autopilot() {
        options.autopilot = true;
        return *this;
    }
    Level& data(std::string folder) {
        options.dataDir = std::move(folder);
        return *this;
    }
    Level& input(std::string file) {
        options.inputFile = std::move(file);
        return *this;
    }
    /// The scene's object tree printed at the end (--dump), into output().
    Level& dump() {
        options.dump = true;
        return *this;
    }
    Level& layers(std::vector<TypeRegistration> registrations) {
        layerTypes = std::move(registrations);
        return *this;
    }
    Level& everyFrame(std::function<void(World&)> hook) {
        beforeFrame = std::move(hook);
        return *this;
    }
    /// Standard output (the log's echo and the summary) goes to `file` from setup to the run's end.
    Level& output(std::string file) {
        outputFile = std::move(file);
        return *this;
    }
    /// A run of hours (the soak) keeps none of its lines for log().
    Level& withoutLog() {
        keepLog = false;
        return *this;
    }

    RunOptions options;
    std::vector<TypeRegistration> layerTypes;
    std::function<void(World&)> beforeFrame;
    std::string outputFile;
    bool keepLog = true;
};

class LevelRun {
public:
    explicit LevelRun(Level level);

    /// Reads the data and loads the first scene; false with error() set when refused.
    bool setup();
    /// Plays to the run's end (or until the game quits). Standard output goes to the level's output
    /// file, or is kept for output() when it names none.
    int run();

    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    const std::string& output() const { return m_output; }
    /// The first error line logged, or "" (for a failing expectation's message).
    std::string firstError() const;

    Application& app() { return *m_app; }
    World& world() { return m_app->world(); }
    /// The lines logged since the run was made (keepLog).
    LogCapture& log() { return *m_log; }
    const LogCapture& log() const { return *m_log; }

private:
    std::optional<LogCapture> m_log;
    std::unique_ptr<Application> m_app;
    std::string m_outputFile;
    std::string m_error;
    std::string m_output;
    bool m_ok = false;
};

/// Sets the level up and plays it to its end: ok() is false, with error(), when setup refused it.
std::unique_ptr<LevelRun> runLevel(Level level);
