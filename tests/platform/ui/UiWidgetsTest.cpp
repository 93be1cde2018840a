// Interface elements read from scene files and driven by code: labels, sliders, images and canvases
// in the draw list, buttons bound to operations, on-screen buttons, dropdowns.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/OnScreenButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

// FundText is anchored and pivoted at the screen's top-left corner, so on 1280 x 720 its box
// starts at y = 720 - 10 - 40 = 670. DeadScreen is both inactive and has alpha 0; a test that
// wants it visible has to change both. The tests below look objects up by these paths and expect
// this order, so renaming or reordering nodes breaks them.
const char* kHud = R"({"name": "Hud", "objects": [
  {"name": "UI", "components": [{"type": "Canvas", "sortOrder": 1}], "children": [
    {"name": "InGameUI", "children": [
      {"name": "CharacterStatus", "children": [
        {"name": "FundText", "components": [
          {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [10, -10],
           "size": [300, 40]},
          {"type": "TextLabel", "text": "Fund: 0 $", "fontSize": 22, "color": "#ffcc00",
           "alignment": "MiddleLeft"}]},
        {"name": "ExpText", "components": [{"type": "TextLabel", "text": "Exp: 0 / 30"}], "children": [
          {"name": "Slider", "components": [{"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.25}]}]}]},
      {"name": "DeadScreen", "active": false, "components": [
        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        {"type": "Image", "color": [0.5, 0, 0, 0]}]}]}]}]})";

}  // namespace

// Covers the round trip: the values come from the scene text, code overwrites them on the
// components, and the draw list has to carry the new ones after a step.
TEST(UiWidgets, LabelsAndSliderFromASceneReadBackAndChange) {
    UiWorld w;
    std::string error;
    ASSERT_TRUE(w.load(kHud, error)) << error;
    auto* fund = w.find("UI/InGameUI/CharacterStatus/FundText")->getComponent<TextLabel>();
    auto* exp = w.find("UI/InGameUI/CharacterStatus/ExpText")->getComponent<TextLabel>();
    auto* slider = w.find("UI/InGameUI/CharacterStatus/ExpText/Slider")->getComponent<Slider>();
    ASSERT_TRUE(fund && exp && slider);
    EXPECT_EQ(fund->text, "Fund: 0 $");
    EXPECT_EQ(fund->fontSize, 22);
    EXPECT_EQ(fund->alignment, TextAlignment::MiddleLeft);
    // The green byte of #ffcc00 is 0xcc = 204, and 204 / 255 = 0.8.
    EXPECT_FLOAT_EQ(fund->color.g, 0.8f);
    EXPECT_EQ(exp->text, "Exp: 0 / 30");
    EXPECT_EQ(exp->fontSize, 14);  // the default
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);

    fund->text = "Fund: 125 $";
    exp->text = "Exp: 12 / 60";
    slider->setValue(12.0f / 60.0f);
    w.step();
    EXPECT_FLOAT_EQ(slider->value(), 0.2f);
    // What the window would draw: the visible labels and the slider, with their current values.
    std::vector<std::string> texts;
    // The slider is in the list too; the filter leaves only labels, in hierarchy order.
    for (auto& item : w.system<UiSystem>().drawList())
        if (item.kind == UiSystem::DrawItem::Kind::Label) texts.push_back(item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Fund: 125 $", "Exp: 12 / 60"}));
    // Entry 0 is FundText, the first drawable object in the hierarchy. The rectangle has a
    // bottom-left origin.
    EXPECT_EQ(w.system<UiSystem>().drawList()[0].rect, (Rect{10, 670, 300, 40}));
}

// Every setValue clamps first and then compares with the current value, so the callback gets the
// clamped number and stays silent when nothing changed.
TEST(UiWidgets, SliderClampsToItsLimitsAndNotifiesChanges) {
    // Declared before the world so that it outlives the slider, whose callback keeps a reference
    // to it.
    std::vector<float> seen;
    UiWorld w;
    auto& s = w.create("S").add<Slider>();
    s.minValue = -1;
    s.maxValue = 2;
    s.onValueChanged = [&](float v) { seen.push_back(v); };
    s.setValue(5);
    EXPECT_FLOAT_EQ(s.value(), 2);
    s.setValue(-3);
    EXPECT_FLOAT_EQ(s.value(), -1);
    s.setValue(-1);  // no change, no call
    // Moves the value from -1 to 0.5 without an entry in the list, which is why only 2 (from 5)
    // and -1 (from -3) are expected.
    s.setValueWithoutNotify(0.5f);
    EXPECT_EQ(seen, (std::vector<float>{2, -1}));
    // The position within the range: (0.5 - (-1)) / (2 - (-1)) = 0.5.
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.5f);
    // The limit is a plain field and assigning it runs no setter, so the stored 0.5 can only be
    // brought down to 0 when it is read.
    s.maxValue = 0;  // narrowing the limits clamps what is read
    EXPECT_FLOAT_EQ(s.value(), 0);
    // NaN compares false with both limits, so an ordinary clamp could let it through; the slider
    // must fall back to its minimum, here -1.
    s.setValue(std::nanf(""));
    EXPECT_FLOAT_EQ(s.value(), -1);

    std::string error;
    ASSERT_TRUE(w.load(R"({"name": "S", "objects": [{"name": "Big", "components": [
        {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 7}]}]})",
                       error))
        << error;
    // The limits hold for loaded data as well: the file says 7, the maximum is 1, and the scene
    // still loads.
    EXPECT_FLOAT_EQ(w.find("Big")->getComponent<Slider>()->value(), 1);
}

// Each case must make the load fail, and the message must contain a piece that leads to the
// mistake: a path into the JSON, the expected type, the field's name or the file's name.
TEST(UiWidgets, MalformedInterfaceDataIsRefusedWithThePlaceNamed) {
    const struct {
        const char* what;
        const char* components;
        const char* expected;
    } cases[] = {
        {"unknown alignment", R"([{"type": "TextLabel", "alignment": "Middle"}])", "/objects/0/components/0/alignment"},
        {"text that is not a string", R"([{"type": "TextLabel", "text": 5}])", "expected a string"},
        {"unknown field", R"([{"type": "Slider", "val": 1}])", "val"},
        {"missing sprite file", R"([{"type": "Image", "sprite": "sprites/none.png"}])", "sprites/none.png"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so that an object left by one refused scene could not affect
        // the next.
        UiWorld w;
        std::string error;
        // Wraps the case's component array in a scene with one object, X. That makes the
        // component's path /objects/0/components/0, as the first case expects.
        std::string scene = std::string(R"({"name": "Bad", "objects": [{"name": "X", "components": )") +
                            c.components + "}]}";
        EXPECT_FALSE(w.load(scene, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(w.find("X"), nullptr);  // nothing of a refused file stays
    }
}

TEST(UiWidgets, DrawListShowsVisibleCanvasesInSortOrderAndHidesSwitchedOffParts) {
    UiWorld w;
    std::string error;
    ASSERT_TRUE(w.load(kHud, error)) << error;
    auto& menu = w.create("PauseMenu");
    auto& menuCanvas = menu.add<Canvas>();
    menuCanvas.sortOrder = 0;  // below the HUD (sort order 1)
    w.create("Title", &menu).add<TextLabel>().text = "Paused";
    // Turns the draw list into readable names: a label gives its text, an image "image", and
    // whatever is left "slider". It reads the list at the moment of the call, so changes to the
    // world need a step first.
    auto kinds = [&] {
        std::vector<std::string> out;
        for (auto& item : w.system<UiSystem>().drawList())
            out.push_back(item.kind == UiSystem::DrawItem::Kind::Label ? item.text
                          : item.kind == UiSystem::DrawItem::Kind::Image ? "image"
                                                                          : "slider");
        return out;
    };
    w.step();
    // PauseMenu was created after the HUD but has the lower sort order, so it comes first.
    // DeadScreen is inactive and gives no entry.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"Paused", "Fund: 0 $", "Exp: 0 / 30", "slider"}));

    // The dead screen fades in: its object switched on, its image's alpha raised.
    SceneObject* dead = w.findPath("UI/InGameUI/DeadScreen");
    dead->setActive(true);
    dead->getComponent<Image>()->color.a = 0.3f;
    // Two ways of hiding are tested together: a disabled canvas takes its whole subtree out
    // (Title), while a disabled label takes out only itself. PauseMenu stays off for the rest of
    // the test, and the final check for an empty list relies on that.
    menuCanvas.enabled = false;
    w.find("UI/InGameUI/CharacterStatus/FundText")->getComponent<TextLabel>()->enabled = false;
    w.step();
    EXPECT_EQ(kinds(), (std::vector<std::string>{"Exp: 0 / 30", "slider", "image"}));
    const auto& img = w.system<UiSystem>().drawList().back();
    EXPECT_FLOAT_EQ(img.color.a, 0.3f);
    // Only the alpha was changed in code; red keeps the 0.5 from the scene.
    EXPECT_FLOAT_EQ(img.color.r, 0.5f);
    // Anchors from 0 to 1 with size 0 stretch the image over the full screen.
    EXPECT_EQ(img.rect, (Rect{0, 0, 1280, 720}));

    // Switching the HUD canvas off hides everything below it, nested canvases included.
    w.create("Nested", w.find("UI/InGameUI")).add<Canvas>().sortOrder = 5;
    w.create("Hint", w.find("UI/InGameUI/Nested")).add<TextLabel>().text = "hint";
    w.step();
    EXPECT_EQ(kinds().back(), "hint");
    // Nested keeps its own canvas enabled, so its label can only disappear because the canvas
    // above it is off.
    w.find("UI")->getComponent<Canvas>()->enabled = false;
    w.step();
    EXPECT_TRUE(kinds().empty());
}

// Follows a click from the button through its target to the named operation, along with the ways
// this can fail. The result of click() tells whether the button accepted the click, not whether
// the operation worked: Typo and Throws both return true.
TEST(UiWidgets, ButtonCallsTheOperationItIsBoundToInTheScene) {
    std::vector<std::string> journal;
    UiWorld w;
    // Capturing starts before the load and the first step, so the warning about the misspelled
    // operation is caught.
    LogCapture log;
    std::string error;
    ASSERT_TRUE(w.load(R"({"name": "Menu", "objects": [
        {"name": "Menu", "components": [{"type": "MenuProbe"}]},
        {"name": "UI", "components": [{"type": "Canvas"}], "children": [
          {"name": "Continue", "components": [
            {"type": "Button", "target": {"path": "Menu", "type": "MenuProbe"}, "operation": "Continue"}]},
          {"name": "ByObject", "components": [{"type": "Button", "target": "Menu", "operation": "Continue"}]},
          {"name": "Typo", "components": [{"type": "Button", "target": "Menu", "operation": "Contineu"}]},
          {"name": "Throws", "components": [{"type": "Button", "target": "Menu", "operation": "Explode"}]},
          {"name": "Fire", "components": [{"type": "Button", "inputButton": "Shoot"}]}]}]})",
                       error))
        << error;
    // The journal is not part of the scene data and has to be connected by hand; while it is null,
    // MenuProbe records nothing.
    w.find("Menu")->getComponent<MenuProbe>()->journal = &journal;
    auto button = [&](const char* name) { return w.find(std::string("UI/") + name)->getComponent<Button>(); };
    w.step();
    // A binding that cannot work is reported once when the scene starts.
    EXPECT_EQ(log.count(LogLevel::Warning, "has no operation 'Contineu'"), 1);

    EXPECT_TRUE(button("Continue")->click());
    EXPECT_TRUE(button("ByObject")->click());  // naming only the object finds the component with it
    EXPECT_EQ(journal, (std::vector<std::string>{"Continue", "Continue"}));

    // A button that is not interactable and one that is disabled both refuse the click, and the
    // journal stays at two entries.
    button("Continue")->interactable = false;
    EXPECT_FALSE(button("Continue")->click());
    button("ByObject")->enabled = false;
    EXPECT_FALSE(button("ByObject")->click());
    EXPECT_EQ(journal.size(), 2u);

    // A broken binding or a throwing operation is one error line; the caller goes on.
    EXPECT_TRUE(button("Typo")->click());
    EXPECT_TRUE(button("Throws")->click());
    // The level matters: the same text was already logged as a warning at the start, and this
    // error comes from the click.
    EXPECT_EQ(log.count(LogLevel::Error, "has no operation 'Contineu'"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "boom"), 1);

    // A click can also tap a virtual input button, and call listeners added in code.
    int listened = 0;
    button("Fire")->addListener([&] { ++listened; });
    // Fire has no target, only an input button and a listener. The tap lasts one frame: down after
    // the first step, up after the second, and the listener runs once.
    button("Fire")->click();
    EXPECT_FALSE(w.input().getButtonDown("Shoot"));  // fed input shows from the next frame
    w.step();
    EXPECT_TRUE(w.input().getButtonDown("Shoot"));
    w.step();
    EXPECT_TRUE(w.input().getButtonUp("Shoot"));
    EXPECT_EQ(listened, 1);

    // The target going away leaves a button that reports it instead of calling anything.
    w.destroy(*w.find("Menu"));
    w.step();
    // Drops the earlier messages so that the count below belongs to this click alone.
    log.clear();
    EXPECT_TRUE(button("Typo")->click());
    EXPECT_EQ(log.count(LogLevel::Error, "is gone"), 1);
}

// Holding follows press and release, while the down and up signals last a single frame each.
TEST(UiWidgets, OnScreenButtonHoldsTheVirtualButtonWhilePressed) {
    UiWorld w;
    auto& jump = w.create("Jump").add<OnScreenButton>();
    jump.buttonName = "Jump";
    struct Frame {
        const char* action;
        bool down, held, up;
    };
    // The rows are consecutive frames of one button, so each depends on those before it. A second
    // press while held gives no new down, and a second release gives no new up. In the last row
    // the button is disabled while held, which must produce an up without any release call.
    const Frame frames[] = {
        {"press", true, true, false},   {"", false, true, false},        {"press again", false, true, false},
        {"release", false, false, true}, {"", false, false, false},      {"release again", false, false, false},
        {"press", true, true, false},   {"switch off", false, false, true},
    };
    for (auto& f : frames) {
        SCOPED_TRACE(f.action);
        // Copied into a std::string so that == compares the text and not the pointers.
        std::string a = f.action;
        if (a == "press" || a == "press again") jump.press();
        if (a == "release" || a == "release again") jump.release();
        if (a == "switch off") jump.enabled = false;  // a hidden button lets go
        // The action comes before the step because fed input becomes visible in the next frame.
        w.step();
        EXPECT_EQ(w.input().getButtonDown("Jump"), f.down);
        EXPECT_EQ(w.input().getButton("Jump"), f.held);
        EXPECT_EQ(w.input().getButtonUp("Jump"), f.up);
    }
    jump.press();  // a disabled button feeds nothing
    w.step();
    EXPECT_FALSE(w.input().getButton("Jump"));
}

// Jump covers 1180..1280 x 0..100, so (1230, 50) is its middle. Resume gives no anchors, position
// or pivot and is placed by UiRect's defaults; the test expects it under the screen's centre,
// (640, 360).
TEST(UiWidgets, PointersReachTheControlUnderThemThroughTheInterfaceSystem) {
    std::vector<std::string> journal;
    UiWorld w;
    std::string error;
    ASSERT_TRUE(w.load(R"({"name": "Touch", "objects": [
        {"name": "Menu", "components": [{"type": "MenuProbe"}]},
        {"name": "UI", "components": [{"type": "Canvas"}], "children": [
          {"name": "Jump", "components": [
            {"type": "UiRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "size": [100, 100]},
            {"type": "OnScreenButton", "buttonName": "Jump"}]},
          {"name": "Resume", "components": [
            {"type": "UiRect", "size": [200, 80]},
            {"type": "Button", "target": "Menu", "operation": "Continue"}]}]}]})",
                       error))
        << error;
    w.find("Menu")->getComponent<MenuProbe>()->journal = &journal;
    auto& ui = w.system<UiSystem>();
    w.step();
    EXPECT_FALSE(ui.pointerDown(0, {10, 10}));  // nothing there
    EXPECT_TRUE(ui.pointerDown(1, {1230, 50}));
    w.step();
    EXPECT_TRUE(w.input().getButtonDown("Jump"));
    // The release carries the same first argument, 1, as the press it ends.
    ui.pointerUp(1, {1230, 50});
    w.step();
    EXPECT_TRUE(w.input().getButtonUp("Jump"));

    // A button clicks when the pointer comes up over it, not when it slides off first.
    ui.pointerDown(0, {640, 360});
    // Down and up over Resume make a click, and the operation runs inside this call: the journal
    // is checked without a step. The second press is released at (100, 100), which a box 200 wide
    // around x = 640 cannot reach, so one entry remains.
    ui.pointerUp(0, {640, 360});
    ui.pointerDown(0, {640, 360});
    ui.pointerUp(0, {100, 100});
    EXPECT_EQ(journal, (std::vector<std::string>{"Continue"}));
}

// Value, caption, callback and bound operation must stay in agreement. After the first step, each
// change shows in the caption at once, without another step.
TEST(UiWidgets, DropdownShowsItsChoiceAndReportsChanges) {
    std::vector<std::string> journal;
    std::vector<int> changes;
    UiWorld w;
    std::string error;
    ASSERT_TRUE(w.load(R"({"name": "Settings", "objects": [
        {"name": "Settings", "components": [{"type": "MenuProbe"}]},
        {"name": "Quality", "components": [
          {"type": "Dropdown", "options": ["Low", "Medium", "High"], "value": 1, "captionText": "Quality/Label",
           "target": "Settings", "operation": "SetQuality"}],
         "children": [{"name": "Label", "components": [{"type": "TextLabel"}]}]}]})",
                       error))
        << error;
    w.find("Settings")->getComponent<MenuProbe>()->journal = &journal;
    auto& d = *w.find("Quality")->getComponent<Dropdown>();
    auto& caption = *w.find("Quality/Label")->getComponent<TextLabel>();
    // Set before the first step, so the list of changes also proves that showing the initial
    // choice does not count as a change.
    d.onValueChanged = [&](int v) { changes.push_back(v); };
    w.step();
    EXPECT_EQ(caption.text, "Medium");  // shown from the start
    d.show();
    // Choosing an entry does three things: it closes the opened list, updates the caption and
    // reports the change.
    d.select(2);
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(caption.text, "High");
    d.setValue(9);  // clamped to the last option: no change from 2
    d.setValue(0);
    d.setValueWithoutNotify(1);
    EXPECT_EQ(caption.text, "Medium");
    // From 1, select(2) reports 2, setValue(9) stays at 2 and is silent, setValue(0) reports 0,
    // and the last change to 1 skips both the callback and the operation but still updates the
    // caption.
    EXPECT_EQ(changes, (std::vector<int>{2, 0}));
    EXPECT_EQ(journal, (std::vector<std::string>{"SetQuality 2", "SetQuality 0"}));

    d.clearOptions();
    EXPECT_EQ(d.value(), 0);
    EXPECT_EQ(caption.text, "");
    // The value was reset to 0 by clearing, so the first new option becomes the caption without a
    // call to setValue.
    d.addOptions({"OnlyCharacters", "ForAll", "OFF"});
    EXPECT_EQ(caption.text, "OnlyCharacters");
    d.setValue(2);
    EXPECT_EQ(caption.text, "OFF");
}

TEST(UiWidgets, CanvasesThatArriveLeaveOrSwitchOnLaterAreListedFromTheNextFrame) {
    UiWorld w;
    auto texts = [&] {
        std::vector<std::string> out;
        for (auto& item : w.system<UiSystem>().drawList()) out.push_back(item.text);
        return out;
    };
    // Builds a root object with a canvas and one label below it. The active state is set before
    // the canvas is added, so an inactive object never has a live canvas, not even for a moment.
    auto canvasWithLabel = [&](const char* name, int order, const char* text, bool active) -> SceneObject& {
        auto& o = w.create(name);
        o.setActive(active);
        o.add<Canvas>().sortOrder = order;
        w.create("Label", &o).add<TextLabel>().text = text;
        return o;
    };
    auto& a = canvasWithLabel("A", 0, "a", true);
    auto& late = canvasWithLabel("Late", 2, "late", false);  // never awake until switched on
    w.step();
    EXPECT_EQ(texts(), (std::vector<std::string>{"a"}));
    late.setActive(true);
    w.step();
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "late"}));
    a.setActive(false);
    w.step();
    EXPECT_EQ(texts(), (std::vector<std::string>{"late"}));
    // One canvas returns while another is destroyed, before the same step. The list is checked
    // after two steps, so the test does not pin down in which of them the destroyed one drops out.
    a.setActive(true);
    w.destroy(late);
    w.step();
    w.step();
    EXPECT_EQ(texts(), (std::vector<std::string>{"a"}));
    // Sort order -1 puts B before A although it was created later.
    canvasWithLabel("B", -1, "b", true);
    auto& c = canvasWithLabel("C", 0, "c", true);  // the same order as A: after it, made later
    w.step();
    EXPECT_EQ(texts(), (std::vector<std::string>{"b", "a", "c"}));
    // Removes only the canvas component. Object C and its label remain, but with no canvas above
    // it the label is no longer listed.
    w.destroy(*c.getComponent<Canvas>());
    w.step();
    w.step();
    EXPECT_EQ(texts(), (std::vector<std::string>{"b", "a"}));
}
