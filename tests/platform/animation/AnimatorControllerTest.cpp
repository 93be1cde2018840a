// Animator controller files: what a good file reads as, what a bad one is refused with, and the
// game's own controllers in data/animators.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Asset.h"

namespace {

// Tests of one binary may run at once (ctest -j): each gets a folder of its own.
std::string uniqueName(const std::string& base) {
    // Two tests in one process differ by test name, and one test run in two processes differs by
    // process id. Outside a running test current_test_info() is null, so this cannot be used to
    // set up a global.
    return base + "_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(::getpid());
}

// An empty variable counts as unset; the null check has to come before the character is read. The
// fallback is relative to the working directory, so without the variable the tests must be started
// from the folder that holds data.
std::filesystem::path dataDir() {
    const char* d = std::getenv("ZS_DATA_DIR");
    return d && *d ? std::filesystem::path(d) : std::filesystem::path("data");
}

// The text must be valid JSON, because nlohmann's parse throws on a syntax error instead of
// filling `error`; broken syntax is tested through Assets below. The path is never opened, it only
// labels the messages.
std::shared_ptr<AnimatorController> parse(const std::string& text, std::string& error) {
    return AnimatorController::fromJson(nlohmann::json::parse(text), "animators/x.json", error);
}

}  // namespace

TEST(AnimatorController, ReadsParametersStatesEventsAndTransitions) {
    std::string error;
    // The default state is deliberately the second one, so that index 1 cannot be mistaken for a
    // fallback to the first state. The events are listed out of order, two of them at the same
    // time, to show the sorting.
    auto c = parse(R"({
      "parameters": [{"name": "Speed", "type": "float", "default": 2.5}, {"name": "On", "type": "bool", "default": true},
                     {"name": "Go", "type": "trigger"}],
      "defaultState": "B",
      "states": [{"name": "A", "length": 1, "loop": true, "clip": "Shamble"},
                 {"name": "B", "length": 2, "speed": 0.5, "speedParameter": "Speed",
                  "events": [{"name": "Late", "time": 1.5}, {"name": "Early", "time": 0.5}, {"name": "Also", "time": 0.5}]}],
      "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Go"}, {"parameter": "On", "equals": false},
                                                             {"parameter": "Speed", "less": 1}], "duration": 0.25},
                      {"from": "*", "to": "A", "exitTime": 0.75, "toSelf": true}]
    })",
                   error);
    ASSERT_TRUE(c) << error;
    ASSERT_EQ(c->parameters.size(), 3u);
    EXPECT_FLOAT_EQ(c->parameters[0].defaultValue, 2.5f);
    // Defaults of all types share one float field, so a bool's true is stored as 1.
    EXPECT_FLOAT_EQ(c->parameters[1].defaultValue, 1.0f);
    EXPECT_EQ(c->parameters[2].type, AnimatorParameterType::Trigger);
    // Names are turned into indices while reading: states into `states`, parameters into
    // `parameters`. "B" is the second state, hence 1, and "Speed" the first parameter, hence 0
    // further down.
    EXPECT_EQ(c->defaultState, 1);
    const AnimatorState& b = c->states[1];
    // A state may name the model clip that poses it; left out, the state's own name is used.
    EXPECT_EQ(c->states[0].clip, "Shamble");
    EXPECT_EQ(b.clip, "");
    // The file leaves `loop` out for B, so a state plays once unless told otherwise.
    EXPECT_FALSE(b.loop);
    EXPECT_FLOAT_EQ(b.speed, 0.5f);
    EXPECT_EQ(b.speedParameter, 0);
    // Events sorted by time, file order kept among equal times.
    ASSERT_EQ(b.events.size(), 3u);
    EXPECT_EQ(b.events[0].name, "Early");
    EXPECT_EQ(b.events[1].name, "Also");
    EXPECT_EQ(b.events[2].name, "Late");
    ASSERT_EQ(c->transitions.size(), 2u);
    const AnimatorTransition& t = c->transitions[0];
    EXPECT_EQ(t.from, 0);
    EXPECT_EQ(t.to, 1);
    ASSERT_EQ(t.conditions.size(), 3u);
    // The mode follows from the keys given. A bare parameter that is a trigger gives Trigger,
    // "equals": false on a bool gives IfFalse, and "less" on a float gives Less.
    EXPECT_EQ(t.conditions[0].mode, AnimatorCondition::Mode::Trigger);
    EXPECT_EQ(t.conditions[1].mode, AnimatorCondition::Mode::IfFalse);
    EXPECT_EQ(t.conditions[2].mode, AnimatorCondition::Mode::Less);
    EXPECT_FLOAT_EQ(t.duration, 0.25f);
    // The lists hold indices into `transitions`, grouped by where they start: number 0 leaves A
    // and is kept with that state, while number 1 starts from "*" and goes into the list for any
    // state.
    EXPECT_EQ(c->states[0].transitions, std::vector<int>{0});
    EXPECT_EQ(c->anyStateTransitions, std::vector<int>{1});
    // Whether an exit time was given is kept in a flag of its own, so that an exit time of 0 can
    // be told from none.
    EXPECT_TRUE(c->transitions[1].hasExitTime);
    EXPECT_TRUE(c->transitions[1].toSelf);
    // Names come in the sorted order of the state's events, not in the order of the file. Only B
    // has events here.
    EXPECT_EQ(c->eventNames(), (std::vector<std::string>{"Early", "Also", "Late"}));
}

TEST(AnimatorController, RefusesMalformedFilesNamingFileAndPlace) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Places are written as slash-separated paths with indices from 0, so /states/1/name is the
    // second state's name. The first rows expect the message from the file name on, the later ones
    // only the part after it. A row for a new rule should break that rule alone, or an earlier
    // check may answer first.
    const Case cases[] = {
        {R"([])", "animators/x.json: /: expected an object"},
        {R"({"parameters": []})", "animators/x.json: /: missing \"states\""},
        {R"({"states": []})", "animators/x.json: /states: an animator needs at least one state"},
        {R"({"states": [{"name": "A", "length": 1}], "speed": 2})", "animators/x.json: /speed: unknown key"},
        {R"({"states": [{"name": "A", "length": 0}]})", "animators/x.json: /states/0/length: must be greater than 0"},
        {R"({"states": [{"name": "A"}]})", "animators/x.json: /states/0: missing \"length\""},
        {R"({"states": [{"name": "A", "length": 1}, {"name": "A", "length": 2}]})",
         "animators/x.json: /states/1/name: a second state named 'A'"},
        {R"({"states": [{"name": "A", "length": 1, "loop": 1}]})", "/states/0/loop: expected true or false"},
        {R"({"states": [{"name": "A", "length": 1, "events": [{"name": "E", "time": 1.5}]}]})",
         "/states/0/events/0/time: 1.5 s lies outside the clip"},
        {R"({"states": [{"name": "A", "length": 1, "events": [{"name": "", "time": 0.5}]}]})",
         "/states/0/events/0/name: must not be empty"},
        {R"({"states": [{"name": "A", "length": 1, "speedParameter": "S"}]})",
         "/states/0/speedParameter: no parameter named 'S'"},
        {R"({"states": [{"name": "A", "length": 1, "clip": ""}]})", "/states/0/clip: must not be empty"},
        {R"({"states": [{"name": "A", "length": 1, "clip": 3}]})", "/states/0/clip"},
        {R"({"parameters": [{"name": "S", "type": "bool"}], "states": [{"name": "A", "length": 1, "speedParameter": "S"}]})",
         "/states/0/speedParameter: 'S' is a bool, not a float"},
        {R"({"parameters": [{"name": "S", "type": "int"}], "states": [{"name": "A", "length": 1}]})",
         "/parameters/0/type: unknown parameter type 'int'"},
        {R"({"parameters": [{"name": "S", "type": "trigger", "default": true}], "states": [{"name": "A", "length": 1}]})",
         "/parameters/0/default: a trigger has no default"},
        {R"({"parameters": [{"name": "S", "type": "float", "default": "x"}], "states": [{"name": "A", "length": 1}]})",
         "/parameters/0/default: expected a number"},
        {R"({"states": [{"name": "A", "length": 1}], "defaultState": "B"})", "/defaultState: no state named 'B'"},
        {R"({"states": [{"name": "A", "length": 1}], "transitions": [{"from": "A", "to": "Z", "exitTime": 1}]})",
         "/transitions/0/to: no state named 'Z'"},
        {R"({"states": [{"name": "A", "length": 1}], "transitions": [{"from": "Any", "to": "A", "exitTime": 1}]})",
         "/transitions/0/from: no state named 'Any'"},
        {R"({"states": [{"name": "A", "length": 1}], "transitions": [{"from": "A", "to": "A"}]})",
         "/transitions/0: a transition needs conditions or an exit time"},
        {R"({"states": [{"name": "A", "length": 1}], "transitions": [{"from": "A", "to": "A", "exitTime": 1, "toSelf": true}]})",
         "/transitions/0/toSelf: only transitions from any state"},
        {R"({"parameters": [{"name": "G", "type": "trigger"}], "states": [{"name": "A", "length": 1}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "G", "equals": true}]}]})",
         "/transitions/0/conditions/0: 'G' is a trigger"},
        {R"({"parameters": [{"name": "B", "type": "bool"}], "states": [{"name": "A", "length": 1}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "B"}]}]})",
         "/transitions/0/conditions/0: 'B' is a bool: give \"equals\""},
        {R"({"parameters": [{"name": "F", "type": "float"}], "states": [{"name": "A", "length": 1}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "F", "greater": 1, "less": 2}]}]})",
         "/transitions/0/conditions/0: 'F' is a float: give one of"},
        {R"({"states": [{"name": "A", "length": 1}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "Nope"}]}]})",
         "/transitions/0/conditions/0/parameter: no parameter named 'Nope'"},
        {R"({"states": [{"name": "A", "length": 1}], "transitions": [{"from": "A", "to": "A", "exitTime": -1}]})",
         "/transitions/0/exitTime: must not be negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(parse(c.json, error));
        // On a mismatch the whole message is printed, and the trace above adds the JSON text that
        // caused it.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(AnimatorController, LoadsThroughTheAssetsAndRefusesASyntaxError) {
    const auto dir = std::filesystem::temp_directory_path() / uniqueName("zs_animator_controller_test");
    std::filesystem::create_directories(dir / "animators");
    // The stream closes at the end of the statement, so the file is written out before Assets
    // reads it.
    std::ofstream(dir / "animators" / "good.json") << R"({"states": [{"name": "Idle", "length": 1, "loop": true}]})";
    // The value is missing after the line break, so the parser stops on the second line, and the
    // message must say so.
    std::ofstream(dir / "animators" / "bad.json") << "{\"states\": [\n  {\"name\": }\n]}";
    Assets assets({dir});
    std::string error;
    auto good = assets.load<AnimatorController>("animators/good.json", error);
    ASSERT_TRUE(good) << error;
    EXPECT_EQ(good->path, "animators/good.json");
    // Comparing shared pointers compares addresses: the second load has to return the very same
    // object, not an equal one read again.
    EXPECT_EQ(assets.load<AnimatorController>("animators/good.json", error), good);  // shared
    EXPECT_FALSE(assets.load<AnimatorController>("animators/bad.json", error));
    EXPECT_NE(error.find("animators/bad.json: /: syntax error at line 2"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

// Ties the data files to the names used in code: renaming a state, parameter or event in a
// controller fails here instead of going unnoticed until the game runs.
TEST(AnimatorController, TheGameControllersLoadAndCarryTheStatesTheCodeEnters) {
    Assets assets({dataDir()});
    struct Case {
        const char* file;
        std::vector<const char*> states;
        std::vector<const char*> parameters;
        std::vector<const char*> events;
    };
    // Shared by the three guns that reload in a single state; the m870 row lists its own, as its
    // reload is split into start, insert and end states.
    const std::vector<const char*> magazineStates = {"FPSHand|Draw", "FPSHand|Fire", "FPSHand|FireLast",
                                                     "FPSHand|Reload", "FPSHand|Stand"};
    const std::vector<const char*> magazineEvents = {"OnMagIn", "OnReloadEnd", "OnMagOut", "OnBoltPulled", "OnDraw",
                                                     "OnCaseOut"};
    // States and parameters are the least a file must have, while events are the exact set. The
    // zombie's empty list therefore means that its controller may have no events at all.
    const Case cases[] = {
        {"animators/akm.json", magazineStates, {"ReloadSpeed", "IsEmpty"}, magazineEvents},
        {"animators/mp5k.json", magazineStates, {"ReloadSpeed", "IsEmpty"}, magazineEvents},
        {"animators/glock.json", magazineStates, {"ReloadSpeed", "IsEmpty"}, magazineEvents},
        {"animators/m870.json",
         {"FPSHand|Draw", "FPSHand|Fire", "FPSHand|FireLast", "FPSHand|ReloadStart", "FPSHand|ReloadStartEmpty",
          "FPSHand|ReloadInsert", "FPSHand|ReloadEnd", "FPSHand|Stand"},
         {"ReloadSpeed", "IsEmpty"},
         {"OnBeforeInsert", "OnAmmoInsertion", "OnAfterInsert", "OnFirstAmmoInsert", "OnReloadEnd", "OnPump",
          "OnCaseOut"}},
        {"animators/zombie.json", {"Idle", "Walk", "Attack", "Dead"}, {"SpeedMultiplier", "Attack", "Dead"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        auto ctrl = assets.load<AnimatorController>(c.file, error);
        // Fatal on purpose, as the checks below read through the pointer. It also ends the test,
        // so the remaining files are not looked at once one fails to load.
        ASSERT_TRUE(ctrl) << error;
        // A name that is not found gives a negative index. Further states and parameters in the
        // file are allowed.
        for (const char* s : c.states) EXPECT_GE(ctrl->stateIndex(s), 0) << s;
        for (const char* p : c.parameters) EXPECT_GE(ctrl->parameterIndex(p), 0) << p;
        const auto names = ctrl->eventNames();
        // Sets of strings compare by text and ignore order and repeats, so an event used by
        // several states counts once. A missing event fails the comparison, and so does an
        // additional one.
        std::set<std::string> have(names.begin(), names.end()), want(c.events.begin(), c.events.end());
        EXPECT_EQ(have, want);
        // Every reload state runs at the "ReloadSpeed" rate.
        for (auto& s : ctrl->states) {
            // Matching part of the name takes in "FPSHand|ReloadStart" and "FPSHand|ReloadInsert"
            // as well as "FPSHand|Reload", so a new reload stage is covered without a change here.
            if (s.name.find("Reload") != std::string::npos) {
                EXPECT_EQ(s.speedParameter, ctrl->parameterIndex("ReloadSpeed")) << s.name;
            }
        }
    }
    // Every file of the folder reads, including ones added later.
    for (auto& entry : std::filesystem::directory_iterator(dataDir() / "animators")) {
        if (entry.path().extension() != ".json") continue;
        std::string error;
        // Assets takes paths relative to the data folder, so the path is put together again from
        // the file name. The call does not stop the loop, so every unreadable file is reported in
        // one run.
        EXPECT_TRUE(assets.load<AnimatorController>("animators/" + entry.path().filename().string(), error)) << error;
    }
}
