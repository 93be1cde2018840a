// platform/app/Application.h — one run of the game: data folders, registered types, the build list,
// the world and its first scene; the headless host that steps it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Asset.h"

class World;
class TypeRegistry;
class InputScript;
class InputRecorder;

struct RunOptions {
    bool headless = false;
    std::string scene;                   ///< name or build index; empty: the build list's start scene
    bool sceneGiven = false;             ///< the command line named a scene (an empty name is refused)
    std::optional<double> seconds;       ///< simulated seconds to run
    std::optional<long long> frames;     ///< or frames to run
    std::uint64_t seed = 0;
    std::string inputFile;               ///< input script to replay
    std::string recordFile;              ///< where to write the input the run receives (empty: nowhere)
    bool autopilot = false;
    std::string dataDir;                 ///< empty: the default data folder
    bool dump = false;                   ///< print the scene's object tree at the end
    double defaultLimitSeconds = 600;    ///< a run without seconds/frames stops here (or when the game quits)
    bool logToStdout = false;            ///< the log goes to standard output in a windowed run too
};

class Application {
public:
    explicit Application(RunOptions options);
    ~Application();

    /// Type registrations, called by setup in this order: the engine's own (registerPlatformTypes,
    /// which this layer cannot name) first, then the game's, the kit's, the program's.
    std::vector<std::function<void(TypeRegistry&)>> typeRegistrations;
    /// Called before each frame (the autopilot feeds input here).
    std::function<void(World&)> beforeFrame;

    /// Reads the data and loads the first scene. False with `error` set (one line) when refused.
    bool setup(std::string& error);
    /// After a failed setup: the options, not the data, were at fault (a scene the build list
    /// does not have); the command line exits 2 for it rather than 1.
    bool badOption() const { return m_badOption; }
    /// Runs frames without a window until the limit or until the game quits; prints the summary.
    /// Status 1 when the --record file could not be written.
    int runHeadless();
    /// Writes the --record file (a host calls it when its run ends; runHeadless does); false,
    /// with an error line in the log, when it cannot be written. True without --record.
    bool saveRecording();

    /// One frame of `realSeconds` of real time, as every host runs it: the input script and
    /// beforeFrame feed input, then the world steps once.
    void frame(float realSeconds);
    /// Frames a run may take: --frames, or --seconds (or the default limit) in frames of
    /// `frameSeconds`; a host stops there or when the game quits.
    long long frameLimit(float frameSeconds) const;

    World& world() { return *m_world; }
    Assets& assets() { return m_assets; }
    const RunOptions& options() const { return m_options; }
    long long framesRun() const { return m_frames; }

    static std::string defaultDataDir();
    static std::string defaultGeneratedDir();

    /// Prints the scene's object tree (--dump).
    void printDump() const;

private:

    RunOptions m_options;
    Assets m_assets;
    std::unique_ptr<World> m_world;
    std::unique_ptr<InputScript> m_script;
    std::unique_ptr<InputRecorder> m_recorder;
    long long m_frames = 0;
    int m_stdoutSink = 0;
    bool m_badOption = false;
};
