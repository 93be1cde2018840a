// Clicking interface buttons by object path: an input script's "click" event reaches the button in
// the next frame through the interface system, wherever the layout puts it; a wrong path or a
// switched-off button says so instead of doing nothing quietly.
#include <gtest/gtest.h>

#include "platform/app/InputScript.h"
#include "platform/core/Log.h"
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
    EXPECT_EQ(error, "input.json: /events/0/action: unknown field (a click event takes t and click)");
}
