// Menus over the game and menus driven without a pointer: a modal canvas hides the canvases under
// it behind its backdrop, Tab order is reading order, Escape closes an open list before it presses
// the way back, and the hovered and pressed buttons are the ones under the pointer.
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

// A HUD with a crosshair under a pause menu of four buttons in two rows and one dropdown.
const char* kPause = R"({"name": "Pause", "objects": [
  {"name": "Receiver", "components": [{"type": "MenuProbe"}]},
  {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
    {"name": "Crosshair", "components": [{"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
      "size": [32, 32]}, {"type": "Image"}]}]},
  {"name": "Menu", "components": [{"type": "Canvas", "sortOrder": 10, "modal": true, "backdrop": [0, 0, 0, 0.5]}],
   "children": [
    {"name": "Continue", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "position": [-150, 100], "size": [200, 60]},
      {"type": "Button", "target": {"path": "Receiver", "type": "MenuProbe"}, "operation": "Continue"}]},
    {"name": "Store", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "position": [150, 102], "size": [200, 60]},
      {"type": "Button", "inputButton": "Ammo"}]},
    {"name": "Quit", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "position": [-150, 0], "size": [200, 60]},
      {"type": "Button", "inputButton": "Reload"}]},
    {"name": "Back", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "position": [150, 0], "size": [200, 60]},
      {"type": "Button", "inputButton": "Jump", "cancel": true}]},
    {"name": "Quality", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "position": [0, -200], "size": [200, 40]},
      {"type": "Dropdown", "options": ["Low", "High"]}]}]}]})";

struct PauseWorld : UiWorld {
    std::vector<std::string> journal;
    UiSystem& ui() { return system<UiSystem>(); }
    Button& button(const char* name) { return *find(std::string("Menu/") + name)->getComponent<Button>(); }
    Vec2 centre(const char* name) {
        return UiRect::layoutOf(*find(std::string("Menu/") + name), ui().screenSize()).center();
    }
    explicit PauseWorld(bool menuShown = true) {
        std::string error;
        EXPECT_TRUE(load(kPause, error)) << error;
        find("Receiver")->getComponent<MenuProbe>()->journal = &journal;
        find("Menu")->getComponent<Canvas>()->enabled = menuShown;
        step();
    }
};

bool listsCrosshair(const UiSystem& ui) {
    for (const auto& item : ui.drawList())
        if (item.source && item.source->object().name == "Crosshair") return true;
    return false;
}

}  // namespace

TEST(MenuNavigation, AModalCanvasHidesWhatLiesUnderItBehindItsBackdrop) {
    PauseWorld w(false);
    EXPECT_FALSE(w.ui().modalShown());
    EXPECT_TRUE(listsCrosshair(w.ui()));
    w.find("Menu")->getComponent<Canvas>()->enabled = true;
    w.step();
    EXPECT_TRUE(w.ui().modalShown());
    EXPECT_FALSE(listsCrosshair(w.ui())) << "the crosshair is not drawn under the menu";
    ASSERT_FALSE(w.ui().drawList().empty());
    const auto& first = w.ui().drawList().front();
    EXPECT_EQ(first.rect.width, w.ui().screenSize().x) << "the backdrop covers the screen, under the buttons";
    EXPECT_FLOAT_EQ(first.color.a, 0.5f);
    // The HUD under the menu takes no pointer either.
    EXPECT_EQ(w.ui().controlAt(w.ui().screenSize() * 0.5f), nullptr);
    w.find("Menu")->getComponent<Canvas>()->enabled = false;
    w.step();
    EXPECT_FALSE(w.ui().modalShown());
    EXPECT_TRUE(listsCrosshair(w.ui()));
}

TEST(MenuNavigation, TabGoesInReadingOrderAndWrapsBothWays) {
    PauseWorld w;
    // Rows from the top, left to right; Store sits 2 pixels higher than Continue and still shares its row.
    const char* order[] = {"Continue", "Store", "Quit", "Back", "Continue"};
    for (const char* name : order) {
        w.ui().focusNext(1);
        ASSERT_NE(w.ui().focusedButton(), nullptr);
        EXPECT_EQ(w.ui().focusedButton()->object().name, name);
    }
    w.ui().focusNext(-1);
    EXPECT_EQ(w.ui().focusedButton()->object().name, "Back");
    w.ui().setFocus(nullptr);
    w.ui().focusNext(-1);
    EXPECT_EQ(w.ui().focusedButton()->object().name, "Back") << "backwards from nothing: the last";
}

TEST(MenuNavigation, EscapeClosesAnOpenListFirstThenPressesTheWayBack) {
    PauseWorld w;
    auto* quality = w.find("Menu/Quality")->getComponent<Dropdown>();
    quality->show();
    EXPECT_TRUE(w.ui().cancel());
    EXPECT_FALSE(quality->expanded());
    w.step();
    EXPECT_FALSE(w.input().getButtonDown("Jump")) << "closing the list was all";
    EXPECT_TRUE(w.ui().cancel());
    w.step();
    EXPECT_TRUE(w.input().getButtonDown("Jump")) << "then Back is pressed";
    w.button("Back").interactable = false;
    w.step();
    EXPECT_FALSE(w.ui().cancel()) << "nothing to close or press";
}

TEST(MenuNavigation, HoverAndPressAreTheButtonsUnderThePointer) {
    PauseWorld w;
    UiSystem& ui = w.ui();
    EXPECT_EQ(ui.hoveredButton(), nullptr);
    ui.setHover(w.centre("Quit"));
    EXPECT_EQ(ui.hoveredButton(), &w.button("Quit"));
    ui.setHover(std::nullopt);
    EXPECT_EQ(ui.hoveredButton(), nullptr);
    // Held on Continue: pressed while the pointer stays on it, not once it slides off.
    ASSERT_TRUE(ui.pointerDown(0, w.centre("Continue")));
    EXPECT_EQ(ui.pressedButton(), &w.button("Continue"));
    ui.pointerMove(0, w.centre("Quit"));
    EXPECT_EQ(ui.pressedButton(), nullptr);
    ui.pointerMove(0, w.centre("Continue"));
    ui.pointerUp(0, w.centre("Continue"));
    EXPECT_EQ(ui.pressedButton(), nullptr);
    EXPECT_EQ(w.journal, (std::vector<std::string>{"Continue"}));
    // A key held on the focused button shows it pressed.
    ui.setFocus(&w.button("Store"));
    ui.setFocusHeld(true);
    EXPECT_EQ(ui.pressedButton(), &w.button("Store"));
    ui.setFocusHeld(false);
    EXPECT_EQ(ui.pressedButton(), nullptr);
}
