// A dropdown worked with the pointer: a click on its box opens the option list under it (listed for
// drawing over the rest of its canvas), a click on an option picks it, a click elsewhere closes it.
#include <gtest/gtest.h>

#include "platform/ui/Dropdown.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

const char* kSettings = R"({"name": "Settings", "objects": [
  {"name": "Settings", "components": [{"type": "MenuProbe"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Quality", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [200, 40]},
      {"type": "Dropdown", "options": ["Low", "Medium", "High"], "value": 1, "target": "Settings",
       "operation": "SetQuality"}]},
    {"name": "Backdrop", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
      {"type": "Image", "color": [0, 0, 0, 0.5]}]}]}]})";

std::vector<std::string> listedTexts(UiSystem& ui) {
    std::vector<std::string> out;
    for (const auto& item : ui.drawList())
        if (item.kind == UiSystem::DrawItem::Kind::Label) out.push_back(item.text);
    return out;
}

}  // namespace

TEST(DropdownList, OpensPicksAndClosesWithThePointer) {
    UiWorld w;
    std::string error;
    ASSERT_TRUE(w.load(kSettings, error)) << error;
    std::vector<std::string> journal;
    w.find("Settings")->getComponent<MenuProbe>()->journal = &journal;
    auto& d = *w.find("UI/Quality")->getComponent<Dropdown>();
    UiSystem& ui = w.system<UiSystem>();
    w.step();
    auto click = [&](Vec2 at) {
        ui.pointerDown(0, at);
        ui.pointerUp(0, at);
        w.step();
    };
    // The box is 540..740 × 340..380; the options lie below it, 40 each.
    click({640, 360});
    ASSERT_TRUE(d.expanded());
    EXPECT_EQ(listedTexts(ui), (std::vector<std::string>{"Low", "Medium", "High"}));
    // Listed last, so drawn over the backdrop that comes after the dropdown in the canvas.
    EXPECT_EQ(ui.drawList().back().text, "High");
    EXPECT_EQ(ui.drawList().back().rect.y, 340 - 3 * 40);

    click({600, 250});  // the third row: "High"
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(journal, (std::vector<std::string>{"SetQuality 2"}));
    EXPECT_TRUE(listedTexts(ui).empty());

    click({640, 360});
    ASSERT_TRUE(d.expanded());
    click({100, 600});  // beside the list
    EXPECT_FALSE(d.expanded());
    click({640, 360});
    click({640, 360});  // the box again closes it without a pick
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(journal.size(), 1u);
}
