// platform/app/Application.cpp
#include "platform/app/Application.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/app/AppServices.h"
#include "platform/app/DeploymentSettings.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/app/InputRecorder.h"
#include "platform/app/InputScript.h"
#include "platform/scene/BuildList.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiSystem.h"

#ifndef ZS_DEFAULT_DATA_DIR
// Brings a run up from its options and drives it frame by frame. setup() must succeed before
// frame() or runHeadless(), because it creates the world they use, along with any input script and
// recorder. runHeadless() repeats frame() until the limit or a quit request, then prints the
// results and saves the recording. Failures during setup travel back through the error string,
// with m_badOption marking those caused by the scene option.
#define ZS_DEFAULT_DATA_DIR "data"
#endif
#ifndef ZS_DEFAULT_GEN_DIR
#define ZS_DEFAULT_GEN_DIR "generated"
#endif

Application::Application(RunOptions options) : m_options(std::move(options)) {}

Application::~Application() {
    // The world goes first, while the log sink and the recorder its input may point to still
    // exist, so lines logged during teardown still reach stdout.
    m_world.reset();
    if (m_stdoutSink) Log::removeSink(m_stdoutSink);
}

std::string Application::defaultDataDir() {
    // A variable that is set but empty counts as unset, so the built-in folder applies.
    if (const char* d = std::getenv("ZS_DATA_DIR"); d && *d) return d;
    return ZS_DEFAULT_DATA_DIR;
}

std::string Application::defaultGeneratedDir() {
    if (const char* d = std::getenv("ZS_GEN_DIR"); d && *d) return d;
    return ZS_DEFAULT_GEN_DIR;
}

bool Application::setup(std::string& error) {
    // Checking for an existing sink keeps a repeated setup() from printing every log line twice.
    if (!m_stdoutSink && (m_options.headless || m_options.logToStdout))
        m_stdoutSink = Log::addSink([](LogLevel level, std::string_view text) {
            std::string line = Log::formatLine(level, text);
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        });
    auto& registry = TypeRegistry::instance();
    // Component types must be known by name before the first scene is loaded further down.
    for (auto& r : typeRegistrations) r(registry);

    const std::string dataDir = m_options.dataDir.empty() ? defaultDataDir() : m_options.dataDir;
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir, ec)) {
        error = fmt::format("{}: /: the data folder does not exist", dataDir);
        return false;
    }
    m_assets.setRoots({dataDir, defaultGeneratedDir()});

    auto list = BuildList::load(m_assets, "build.json", error);
    if (!list) return false;

    int index = list->startIndex();
    // sceneGiven lets an explicitly empty name reach the lookup and be refused there if no scene
    // matches, instead of quietly starting the default scene.
    if (!m_options.scene.empty() || m_options.sceneGiven) {
        const std::string& s = m_options.scene;
        // A value made of digits is taken as an index only, so a scene whose name is a number
        // cannot be picked by that name.
        const bool digits = !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
        const int count = int(list->scenes().size());
        std::string names;
        for (int i = 0; i < count && i < 12; ++i) names += fmt::format("{}{} {}", i ? ", " : "", i, list->at(i)->name);
        if (count > 12) names += ", ...";
        if (digits) {
            // Digits only: a build index, however many digits (strtol would clamp 99999999999 to a long).
            index = s.size() <= 9 ? std::atoi(s.c_str()) : -1;
            // Ten digits or more arrive here as -1 and are refused like any index past the end;
            // nine digits at most, 999999999, still fit an int.
            if (!list->at(index)) {
                m_badOption = true;
                error = fmt::format("--scene {}: build.json has no scene with that build index (0 to {}: {})",
                                    clipForError(s, 24), count - 1, names);
                return false;
            }
        } else {
            index = list->indexOf(s);
            if (index < 0) {
                m_badOption = true;
                error = fmt::format("--scene '{}': build.json has no scene of that name (0 to {}: {})",
                                    clipForError(s, 48), count - 1, names);
                return false;
            }
        }
    }

    // Loading the script before the world exists lets an unreadable one end setup() early.
    if (!m_options.inputFile.empty()) {
        auto script = InputScript::load(m_options.inputFile, error);
        if (!script) return false;
        m_script = std::make_unique<InputScript>(std::move(*script));
    }

    m_world = std::make_unique<World>(m_options.seed);

    auto& services = m_world->system<AppServices>();
    // Must be set before the first scene loads, so components that open an address while waking
    // already follow the headless rule.
    services.openForReal = !m_options.headless;
    auto deployment = std::make_shared<DeploymentSettings>(std::filesystem::path(dataDir));
    if (!deployment->error().empty()) {
        error = deployment->error();
        return false;
    }
    services.setDeployment(std::move(deployment));
    // Systems that must run even when no component of theirs asks for them (a scene of onGui
    // components only still gets its GUI pass).
    // The navigation mesh is built as each scene loads, not at the first zombie's first step.
    m_world->system<PhysicsWorld>();
    m_world->system<NavMesh>();
    m_world->system<RenderSystem>();
    m_world->system<UiSystem>();
    auto& scenes = m_world->system<SceneManager>();
    // The scene manager needs the build list and asset roots before loadNow() can resolve an
    // index.
    scenes.setup(*list, m_assets);
    if (!scenes.loadNow(index, error)) return false;
    // Recording starts once the first scene is loaded: what its components fed while they woke is
    // fed again when a replay loads it.
    if (!m_options.recordFile.empty()) {
        World* w = m_world.get();
        // Events are stamped with the same unscaled clock that frame() passes to
        // InputScript::apply(), so a replay lines up with the recording. The raw world pointer
        // requires the recorder not to be used once the world is gone.
        m_recorder = std::make_unique<InputRecorder>([w] { return w->clock().unscaledTimePrecise(); });
        w->input().setRecorder(m_recorder.get());
    }
    return true;
}

bool Application::saveRecording() {
    if (!m_recorder) return true;
    // The input system holds a plain pointer to the recorder, so it is detached before the
    // recorder is destroyed below. The recorder is dropped even when saving fails, which makes a
    // second call return true without writing.
    m_world->input().setRecorder(nullptr);
    std::string error;
    const bool saved = m_recorder->save(m_options.recordFile, error);
    if (!saved) Log::error(error);
    m_recorder.reset();
    return saved;
}

int Application::runHeadless() {
    World& w = *m_world;

    const float frameTime = w.frameTime;
    const long long limit = frameLimit(frameTime);
    while (m_frames < limit && !w.quitRequested()) frame(frameTime);
    // Runs ahead of the dump and summary so that whatever it logs is in place before the error
    // count is read.
    w.flushRepeatedErrors();
    if (m_options.dump) printDump();
    // Only a failed recording turns the exit status to 1; errors logged during the run appear in
    // the summary alone.
    const int status = saveRecording() ? 0 : 1;
    std::string summary = fmt::format("summary: frames={} time={:.2f} objects={} errors={}", m_frames,
                                      w.clock().unscaledTime(), w.objectCount(), Log::errorCount());
    std::fputs((summary + "\n").c_str(), stdout);
    std::fflush(stdout);
    return status;
}

long long Application::frameLimit(float frameSeconds) const {
    if (m_options.frames) return *m_options.frames;
    // Part of a frame counts as a whole one: 1.1 s at 0.25 s per frame is 4.4, so 5 frames.
    // Subtracting 1e-6 keeps a tiny rounding excess over a whole number from adding another frame.
    // An explicit frame count wins over seconds.
    return (long long)std::ceil((m_options.seconds ? *m_options.seconds : m_options.defaultLimitSeconds) /
                                    double(frameSeconds) - 1e-6);
}

void Application::frame(float realSeconds) {
    World& w = *m_world;
    // Scripted input is applied at the time before the step, so this frame's update sees it. The
    // beforeFrame hook runs after it and can still change the input.
    if (m_script) m_script->apply(w.clock().unscaledTimePrecise(), w.input());
    if (beforeFrame) beforeFrame(w);
    w.step(realSeconds);
    ++m_frames;
}

void Application::printDump() const {
    // One line per object (path, active flag, world position) and one per component with a "text"
    // field (interface labels), so a run's visible state can be compared between runs.
    for (SceneObject* o : m_world->objects()) {
        Vec3 p = o->transform().position();
        std::string line = fmt::format("object: {} active={} position=({:.2f}, {:.2f}, {:.2f})", o->path(),
                                       o->activeInHierarchy() ? 1 : 0, p.x, p.y, p.z);
        std::fputs((line + "\n").c_str(), stdout);
        for (auto& c : o->components()) {
            const TypeInfo* t = TypeRegistry::instance().of(*c);
            if (!t) continue;
            // Field accessors work on the registered type's own pointer, which fromComponent()
            // obtains from the component base.
            void* owner = t->fromComponent(c.get());
            const FieldInfo* f = t->findField("text", owner);
            if (!f) continue;
            auto value = f->write(owner);
            if (!value.is_string()) continue;
            // dump() writes the label as a quoted JSON string, so a line break inside it is
            // escaped and each label stays on one output line.
            std::fputs(fmt::format("text: {} {}\n", o->path(), value.dump()).c_str(), stdout);
        }
    }
}
