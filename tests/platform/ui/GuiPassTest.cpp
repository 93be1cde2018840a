// The immediate GUI pass: what components draw from onGui is recorded per frame, with the style
// copies, font sizes and content colour they used.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

// Draws a red hint near the bottom of the screen with a bigger copy of the label style, the way a
// level exit announces itself.
class HintDrawer : public Component {
public:
    bool show = true;
    std::string text = "Go to the door! You have to escape";

protected:
    void onGui(Gui& gui) override {
        gui.contentColor = Color{1, 0, 0, 1};
        GuiStyle style = gui.skinLabelStyle();
        style.fontSize = 25;
        if (show) gui.label(Rect{float(gui.screenWidth() / 2 - 100), float(gui.screenHeight() - 100), 200, 100}, text, style);
    }
};

// Draws with the skin's default label style; sees the content colour the pass has at that point.
class PromptDrawer : public Component {
protected:
    void onGui(Gui& gui) override {
        gui.label(Rect{float(gui.screenWidth() / 2), float(gui.screenHeight() / 2), 200, 200}, "Press 'Enter' to skip");
    }
};

class BrokenDrawer : public Component {
protected:
    void onGui(Gui&) override { throw std::runtime_error("no font"); }
};

class MenuDrawer : public Component {
public:
    int clicks = 0;

protected:
    void onGui(Gui& gui) override {
        if (gui.button(Rect{10, 10, 100, 30}, "Resume")) ++clicks;
    }
};

}  // namespace

TEST(GuiPass, RecordsWhatEachPassDrewWithStyleCopyAndContentColour) {
    UiWorld w;
    w.create("Early").add<PromptDrawer>();  // drawn first: sees each pass begin white
    auto& hint = w.create("Exit").add<HintDrawer>();
    w.create("Intro").add<PromptDrawer>();
    w.step();
    auto& all = w.system<UiSystem>().gui().lastFrameRecord();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].color.g, 1);
    std::vector<Gui::DrawCommand> rec(all.begin() + 1, all.end());
    EXPECT_EQ(rec[0].kind, Gui::DrawCommand::Kind::Label);
    EXPECT_EQ(rec[0].text, "Go to the door! You have to escape");
    EXPECT_EQ(rec[0].rect, (Rect{540, 620, 200, 100}));
    EXPECT_EQ(rec[0].style.fontSize, 25);
    EXPECT_FLOAT_EQ(rec[0].color.r, 1);
    EXPECT_FLOAT_EQ(rec[0].color.g, 0);
    // The copy changed nothing in the skin: the next label has the skin's own size, and the colour
    // set earlier in the same pass.
    EXPECT_EQ(rec[1].style.fontSize, w.system<UiSystem>().gui().skinLabelStyle().fontSize);
    EXPECT_NE(rec[1].style.fontSize, 25);
    EXPECT_EQ(rec[1].rect, (Rect{640, 360, 200, 200}));
    EXPECT_FLOAT_EQ(rec[1].color.g, 0);

    // Each frame has its own record; the screen size is the system's.
    hint.show = false;
    w.system<UiSystem>().setScreenSize(801, 600);
    w.step();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].color.g, 1);                        // a new pass, white again
    EXPECT_EQ(all[1].rect, (Rect{400, 300, 200, 200}));  // 801 / 2 in integers
    EXPECT_FLOAT_EQ(all[1].color.g, 0);                  // the hint set the colour without drawing
}

TEST(GuiPass, OnlyActiveEnabledComponentsDrawAndAThrowingOneDoesNotStopThePass) {
    UiWorld w;
    LogCapture log;
    auto& a = w.create("A").add<PromptDrawer>();
    w.create("Broken").add<BrokenDrawer>();
    auto& b = w.create("B").add<PromptDrawer>();
    auto& record = w.system<UiSystem>().gui().lastFrameRecord();
    w.step();
    EXPECT_EQ(record.size(), 2u);
    EXPECT_EQ(log.count(LogLevel::Error, "no font"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "onGui"), 1);
    a.enabled = false;
    b.object().setActive(false);
    w.step();
    EXPECT_TRUE(record.empty());
    // Paused games still draw their GUI.
    a.enabled = true;
    w.setTimeScale(0);
    w.step();
    EXPECT_EQ(record.size(), 1u);
}

TEST(GuiPass, ButtonReportsAClickInsideItsRectangle) {
    UiWorld w;
    auto& menu = w.create("Menu").add<MenuDrawer>();
    auto& ui = w.system<UiSystem>();
    w.step();
    EXPECT_EQ(menu.clicks, 0);
    ASSERT_EQ(ui.gui().lastFrameRecord().size(), 1u);
    EXPECT_EQ(ui.gui().lastFrameRecord()[0].kind, Gui::DrawCommand::Kind::Button);
    ui.gui().queueClick({50, 20});
    w.step();
    EXPECT_EQ(menu.clicks, 1);
    w.step();  // one click, one pass
    ui.gui().queueClick({500, 20});
    w.step();
    EXPECT_EQ(menu.clicks, 1);
    // The pointer: released over the button (pointer y is from the bottom, the GUI's from the top).
    w.input().setMousePosition({50, 720 - 20});
    w.input().setMouseButton(0, true);
    w.step();
    w.input().setMouseButton(0, false);
    w.step();
    EXPECT_EQ(menu.clicks, 2);
    // Not while the cursor is locked for looking around.
    w.input().setCursorLockState(CursorLockMode::Locked);
    w.input().setMouseButton(0, true);
    w.step();
    w.input().setMouseButton(0, false);
    w.step();
    EXPECT_EQ(menu.clicks, 2);
}
