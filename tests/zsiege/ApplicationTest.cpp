// The headless application: refused data files, error containment over a whole run, the summary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "tests/support/TempDir.h"
#include "tests/support/LevelRun.h"

namespace {

// Runs the application without a window on a temporary data folder whose single scene each test
// writes. One test feeds scenes that setup must refuse and reads the error string; the other lets
// this component fail in every frame and reads the log, the exit value and the printed summary.
// Types are registered before setup, because loading the scene looks components up by name.
class EmptyRefUser : public Component {
public:
    Ref<Transform> target;  // left empty by the scene
    // The name given here is the key a scene file must use, so the misspelt 'targt' below is
    // refused.
    static void describe(TypeBuilder<EmptyRefUser>& t) { t.name("EmptyRefUser").field("target", &EmptyRefUser::target); }

protected:
    void update() override { target->setPosition({0, 1, 0}); }
};

/// A data folder with a build list of one scene, "scenes/main.json", that each test writes.
struct DataDir : TempDir {
    DataDir() : TempDir("zs-app") {
        write("build.json", R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}]})");
    }
};

/// Ten frames of the data folder's start scene, with the test's component registered.
Level tenFrames(const DataDir& d) {
    return Level().data(d.path().string()).frames(10).layers({[](TypeRegistry& r) { r.add<EmptyRefUser>(); }});
}

}  // namespace

TEST(Application, RefusedSceneFilesGiveOneLineNamingFileAndPath) {
    struct Case {
        const char* scene;
        const char* error;
    };
    const Case cases[] = {
        {"{\"name\": \"Main\",\n \"objects\": [}", "scenes/main.json: /: syntax error at line 2"},
        {R"({"name": "Main", "objects": [{"name": "A", "components": [{"type": "EmptyRefUser", "targt": null}]}]})",
         "scenes/main.json: /objects/0/components/0/targt: EmptyRefUser has no field 'targt'"},
        {R"({"name": "Main", "objects": [{"name": "A", "components": [{"type": "EmptyRefUser", "target": "B"}]}]})",
         "scenes/main.json: /objects/0/components/0/target: no object at path 'B'"},
    };
    for (const auto& c : cases) {
        DataDir d;
        d.write("scenes/main.json", c.scene);
        LevelRun run(tenFrames(d));
        EXPECT_FALSE(run.setup());
        const std::string& error = run.error();
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
}

TEST(Application, EmptyReferenceInAHookIsOneErrorLineThenACountAndTheRunFinishes) {
    DataDir d;
    d.write("scenes/main.json", R"({"name": "Main", "objects": [{"name": "User", "components": [{"type": "EmptyRefUser"}]}]})");
    LevelRun run(tenFrames(d));
    ASSERT_TRUE(run.setup()) << run.error();
    LogCapture& log = run.log();
    log.clear();  // the run's lines, not the setup's
    Log::resetCounts();
    EXPECT_EQ(run.run(), 0);
    const std::string& out = run.output();
    // One line for the cause, then its count: ten frames of the same error are not ten lines.
    EXPECT_EQ(log.count(LogLevel::Error, "User (EmptyRefUser): update: missing reference"), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "User (EmptyRefUser): update: missing reference"), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "(the same error 10 times in all)"), 1);
    EXPECT_NE(out.find("summary: frames=10 time=0.17 objects=1 errors=1"), std::string::npos) << out;
}
