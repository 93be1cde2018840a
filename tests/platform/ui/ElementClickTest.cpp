// Clicking interface buttons by object path: an input script's "click" event reaches the button in
// the next frame through the interface system, wherever the layout puts it; a wrong path or a
// switched-off button says so instead of doing nothing quietly.
#include <gtest/gtest.h>

#include "platform/app/InputRecorder.h"
#include "platform/app/InputScript.h"
#include "platform/core/Log.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ui/UiTestSupport.h"

TEST(ElementClick, ScriptClickReachesTheButtonByPathInTheNextFrame) {
    std::vector<std::string> journal;
    UiWorld w;
    std::string error;
    ASSERT_TRUE(w.load(R"({"name": "Menu", "objects": [
        {"name": "Menu", "components": [{"type": "MenuProbe"}]},
        {"name": "UI", "components": [{"type": "Canvas"}], "children": [
          {"name": "Resume", "components": [
            {"type": "UiRect", "size": [200, 80]},
            {"type": "Button", "target": "Menu", "operation": "Continue", "inputButton": "Submit"}]},
          {"name": "Hidden", "active": false, "components": [
            {"type": "Button", "target": "Menu", "operation": "Continue"}]},
          {"name": "Label", "components": [{"type": "TextLabel", "text": "no button here"}]}]}]})",
                       error))
        << error;
    w.find("Menu")->getComponent<MenuProbe>()->journal = &journal;

    auto script = InputScript::fromJson(nlohmann::json::parse(R"({"events": [
        {"t": 0.1, "click": "UI/Resume"},
        {"t": 0.2, "click": "UI/Hidden"},
        {"t": 0.2, "click": "UI/Label"},
        {"t": 0.2, "click": "UI/Nowhere"}]})"),
                                        "clicks.json", error);
    ASSERT_TRUE(script) << error;

    LogCapture log;
    auto run = [&] {
        script->apply(w.clock().unscaledTimePrecise(), w.input());
        w.step();
    };
    while (w.clock().unscaledTime() < 0.1f - 1e-4f) run();
    script->apply(w.clock().unscaledTimePrecise(), w.input());
    EXPECT_TRUE(journal.empty());  // fed between frames: clicked in the frame that follows
    w.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"Continue"}));
    run();
    EXPECT_TRUE(w.input().getButtonDown("Submit"));  // the click taps its virtual button as a pointer click does
    for (int i = 0; i < 8; ++i) run();
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(log.count(LogLevel::Warning, "input: the button 'UI/Hidden' is switched off"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "input: no button at 'UI/Label' to click"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "input: no button at 'UI/Nowhere' to click"), 1);
}

TEST(ElementClick, ClickEventsNeedAPath) {
    for (const char* json : {R"({"events": [{"t": 0, "click": 3}]})", R"({"events": [{"t": 0, "click": ""}]})"}) {
        std::string error;
        EXPECT_FALSE(InputScript::fromJson(nlohmann::json::parse(json), "input.json", error));
        EXPECT_EQ(error, "input.json: /events/0/click: expected the object path of an interface element");
    }
    std::string error;
    EXPECT_FALSE(InputScript::fromJson(
        nlohmann::json::parse(R"({"events": [{"t": 0, "click": "UI/A", "action": "tap"}]})"), "input.json", error));
    EXPECT_EQ(error, "input.json: /events/0/action: unknown field (a click event takes t, click and option)");
    struct Case {
        const char* option;
        int parsed;  ///< the event's option, or a parse error when below kCloseList
    };
    for (const Case& c : {Case{"2", 2}, Case{"0", 0}, Case{"\"close\"", ElementClick::kCloseList}, Case{"-1", -9},
                          Case{"\"open\"", -9}, Case{"1.5", -9}}) {
        SCOPED_TRACE(c.option);
        const std::string json = std::string(R"({"events": [{"t": 0, "click": "UI/A", "option": )") + c.option + "}]}";
        auto script = InputScript::fromJson(nlohmann::json::parse(json), "input.json", error);
        if (c.parsed < ElementClick::kCloseList) {
            EXPECT_FALSE(script);
            EXPECT_EQ(error, "input.json: /events/0/option: expected the index of a dropdown's option (0 up) or \"close\"");
            continue;
        }
        ASSERT_TRUE(script) << error;
        EXPECT_EQ(script->events()[0].option, c.parsed);
        // Written back as it was read.
        EXPECT_EQ(InputScript::toJson(script->events())[0].value("option", nlohmann::ordered_json()).dump(),
                  nlohmann::json::parse(c.option).dump());
    }
}

namespace {

const char* kQualityMenu = R"({"name": "Settings", "objects": [
  {"name": "Settings", "components": [{"type": "MenuProbe"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Quality", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [200, 40]},
      {"type": "Dropdown", "options": ["Low", "Medium", "High"], "value": 1, "target": "Settings",
       "operation": "SetQuality"}]},
    {"name": "Resume", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "position": [0, 200], "size": [200, 60]},
      {"type": "Button", "target": "Settings", "operation": "Continue", "cancel": true}]}]}]})";

}  // namespace

// The window's pointer, keys and pad work a menu through the input: each press of a button or a
// list is a click by path, recorded, carried out in the next frame, and a replay of the recording
// (no pointer at all) works the menu the same way on the same frames.
TEST(ElementClick, ClicksThroughTheInputAreRecordedAndReplayToTheSameMenu) {
    struct Outcome {
        std::vector<std::string> journal;
        std::vector<int> values;     ///< the dropdown's value after each step
        std::vector<bool> expanded;  ///< whether its list was open after each step
    };
    std::vector<InputScript::Event> recorded;
    auto play = [&](bool byPointer, const InputScript* replay) {
        Outcome out;
        UiWorld w;
        std::string error;
        EXPECT_TRUE(w.load(kQualityMenu, error)) << error;
        w.find("Settings")->getComponent<MenuProbe>()->journal = &out.journal;
        UiSystem& ui = w.system<UiSystem>();
        ui.clicksThroughInput = byPointer;
        InputRecorder recorder([&] { return w.clock().unscaledTimePrecise(); });
        if (byPointer) w.input().setRecorder(&recorder);
        auto& d = *w.find("UI/Quality")->getComponent<Dropdown>();
        InputScript script = replay ? *replay : InputScript();
        auto click = [&](Vec2 at) {
            ui.pointerDown(0, at);
            ui.pointerUp(0, at);
        };
        for (int frame = 0; frame < 12; ++frame) {
            script.apply(w.clock().unscaledTimePrecise(), w.input());
            if (byPointer) {
                // The box is 540..740 × 340..380, its options 40 high below it; Resume above.
                if (frame == 2) {
                    click({640, 360});  // opens the list, in the frame that follows
                    EXPECT_FALSE(d.expanded());
                }
                if (frame == 4) click({600, 250});         // "High"
                if (frame == 6) click({640, 360});         // opens it again
                if (frame == 8) ui.cancel();               // Escape closes the list...
                if (frame == 9) ui.cancel();               // ...and then presses the way back
                if (frame == 10) click({640, 560});        // Resume by the pointer
            }
            w.step();
            out.values.push_back(d.value());
            out.expanded.push_back(d.expanded());
        }
        recorded = recorder.events();
        return out;
    };
    const Outcome played = play(true, nullptr);
    EXPECT_EQ(played.journal, (std::vector<std::string>{"SetQuality 2", "Continue", "Continue"}));
    EXPECT_EQ(played.values.back(), 2);
    EXPECT_TRUE(played.expanded[2]);
    EXPECT_FALSE(played.expanded[4]);
    EXPECT_TRUE(played.expanded[6]);
    EXPECT_FALSE(played.expanded[8]);
    int clicks = 0;
    for (const InputScript::Event& e : recorded) clicks += e.kind == InputScript::Event::Kind::Click;
    EXPECT_EQ(clicks, 6);

    std::string error;
    auto script = InputScript::fromJson(nlohmann::json{{"events", InputScript::toJson(recorded)}}, "rec.json", error);
    ASSERT_TRUE(script) << error;
    const Outcome replayed = play(false, &*script);
    EXPECT_EQ(replayed.journal, played.journal);
    EXPECT_EQ(replayed.values, played.values);
    EXPECT_EQ(replayed.expanded, played.expanded);
}
