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

RunOptions headless(const DataDir& d) {
    RunOptions o;
    o.headless = true;
    o.dataDir = d.path().string();
    o.frames = 10;
    return o;
}

}  // namespace

TEST(Application, RefusedSceneFilesGiveOneLineNamingFileAndPath) {
    struct Case {
        const char* scene;
        const char* error;
    };
    // The cases cover broken syntax, an unknown field and a reference to an object that does not
    // exist. The first scene has a line break in it so that the reported line, 2, is not simply
    // the first.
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
        Application app(headless(d));
        app.typeRegistrations.push_back(registerPlatformTypes);
        app.typeRegistrations.push_back([](TypeRegistry& r) { r.add<EmptyRefUser>(); });
        std::string error;
        EXPECT_FALSE(app.setup(error));
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
}

TEST(Application, EmptyReferenceInAHookIsOneErrorLineThenACountAndTheRunFinishes) {
    DataDir d;
    d.write("scenes/main.json", R"({"name": "Main", "objects": [{"name": "User", "components": [{"type": "EmptyRefUser"}]}]})");
    Application app(headless(d));
    app.typeRegistrations.push_back(registerPlatformTypes);
    app.typeRegistrations.push_back([](TypeRegistry& r) { r.add<EmptyRefUser>(); });
    std::string error;
    ASSERT_TRUE(app.setup(error)) << error;
    LogCapture log;
    // Clears counts left by earlier tests, which would otherwise add to this run's totals.
    Log::resetCounts();
    testing::internal::CaptureStdout();
    // An error inside a hook does not change the exit value.
    EXPECT_EQ(app.runHeadless(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // One line for the cause, then its count: ten frames of the same error are not ten lines.
    EXPECT_EQ(log.count(LogLevel::Error, "User (EmptyRefUser): update: missing reference"), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "User (EmptyRefUser): update: missing reference"), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "(the same error 10 times in all)"), 1);
    // Ten failing frames count as one error here. Ten steps of 1/60 s make 0.1667, printed as
    // 0.17.
    EXPECT_NE(out.find("summary: frames=10 time=0.17 objects=1 errors=1"), std::string::npos) << out;
}
