// Animators and animation players written in scene files: fields by name, controllers by path, a
// bad controller refusing the scene, and the unhandled-event check when the scene goes live.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/animation/AnimationPlayer.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "tests/support/TestWorld.h"
#include "tests/support/SceneText.h"

namespace {

// Tests of one binary may run at once (ctest -j): each gets a folder of its own.
std::string uniqueName(const std::string& base) {
    // The test's name keeps tests apart, and the process id keeps two runs of the same test apart.
    // It must be called from within a running test, since current_test_info() is null elsewhere.
    return base + "_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(::getpid());
}

// Owns a temporary asset folder for one test. Declare it before the Assets that read from it, so
// that it is removed after they are gone.
class Folder {
public:
    Folder() : root(std::filesystem::temp_directory_path() / uniqueName("zs_animation_scene_test")) {
        std::filesystem::create_directories(root / "animators");
        // Each stream is a temporary that closes at the end of its statement, so the file is
        // complete before anything loads it. Nothing in the tests handles OnCreak, which is what
        // brings out the warning.
        std::ofstream(root / "animators" / "door.json") << R"({
          "parameters": [{"name": "Open", "type": "bool"}],
          "states": [{"name": "Shut", "length": 1, "loop": true},
                     {"name": "Opening", "length": 0.5, "events": [{"name": "OnCreak", "time": 0.1}]}],
          "transitions": [{"from": "Shut", "to": "Opening", "conditions": [{"parameter": "Open", "equals": true}]}]})";
        // Well-formed JSON with a length that is not allowed, so the refusal comes from the
        // controller's checks and not from the parser.
        std::ofstream(root / "animators" / "broken.json") << R"({"states": [{"name": "A", "length": -1}]})";
    }
    ~Folder() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

// The path is only a label for the text, and it becomes the prefix of error messages.
bool load(World& w, Assets& assets, const std::string& text, std::string& error) {
    return loadSceneText(w, assets, text, "scenes/test.json", error);
}

}  // namespace

TEST(AnimationScene, ReadsAnimatorAndPlayerFieldsAndWarnsOnceAboutUnhandledEvents) {
    Folder folder;
    Assets assets({folder.root});
    LogCapture log;
    TestWorld w;
    // Must come before loading, as the scene names its components by type. Both tests do this on
    // the one shared registry, so registering again has to be harmless.
    registerAnimationTypes(TypeRegistry::instance());
    std::string error;
    ASSERT_TRUE(load(w, assets, R"({"name": "Test", "objects": [
        {"name": "Door", "components": [{"type": "Animator", "controller": "animators/door.json", "speed": 2}]},
        {"name": "Gun", "children": [{"name": "Model", "components": [{"type": "AnimationPlayer",
            "clips": [{"name": "Fire", "length": 0.2}, {"name": "Idle", "length": 1.5, "loop": true}],
            "clip": "Idle"}]}]}
    ]})", error)) << error;
    auto* door = w.find("Door")->getComponent<Animator>();
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(door->controller);
    EXPECT_EQ(door->controller->path, "animators/door.json");
    EXPECT_FLOAT_EQ(door->speed, 2.0f);
    // The file names no default state, so the animator starts in the first one listed.
    EXPECT_EQ(door->currentStateName(), "Shut");
    auto* player = w.find("Gun/Model")->getComponent<AnimationPlayer>();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->clips.size(), 2u);
    EXPECT_TRUE(player->clips[1].loop);
    EXPECT_TRUE(player->isPlaying("Idle"));  // its clip plays on enable
    // Checked when the scene went live, before its first frame.
    EXPECT_EQ(log.count(LogLevel::Warning,
                        "animator: Door: event 'OnCreak' of animators/door.json has no handler on the object"),
              1);
    // Meets the condition of the transition from Shut to Opening. At speed 2 the 0.5 s state plays
    // out in about 0.25 s, and with no transition leading out of it the animator stays there.
    door->setBool("Open", true);
    w.simulate(0.5f);
    EXPECT_EQ(door->currentStateName(), "Opening");
    // Counts warnings of any text: OnCreak has been passed by now, and playing it must not warn a
    // second time.
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

TEST(AnimationScene, ABadControllerOrFieldRefusesTheScene) {
    struct Case {
        const char* component;
        const char* error;
    };
    // The first row shows how messages nest: scene file, place in the scene, controller file,
    // place in the controller. The others give only the part that matters, as the check looks for
    // a substring.
    const Case cases[] = {
        {R"({"type": "Animator", "controller": "animators/broken.json"})",
         "scenes/test.json: /objects/0/components/0/controller: animators/broken.json: /states/0/length: must be "
         "greater than 0"},
        {R"({"type": "Animator", "controller": "animators/missing.json"})",
         "/objects/0/components/0/controller: no asset 'animators/missing.json'"},
        {R"({"type": "Animator", "speeed": 1})", "/objects/0/components/0/speeed"},
        {R"({"type": "AnimationPlayer", "clips": [{"name": "Fire", "length": "long"}]})",
         "/objects/0/components/0/clips/0/length: expected a number"},
    };
    Folder folder;
    Assets assets({folder.root});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        TestWorld w;
        registerAnimationTypes(TypeRegistry::instance());
        std::string error;
        // The component is put into the same scene each time, so every error place starts with
        // /objects/0/components/0.
        const std::string text =
            std::string(R"({"name": "Test", "objects": [{"name": "Thing", "components": [)") + c.component + "]}]}";
        EXPECT_FALSE(load(w, assets, text, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refused scene leaves nothing behind, not even the object whose component was at fault.
        EXPECT_EQ(w.objectCount(), 0u);
    }
}
