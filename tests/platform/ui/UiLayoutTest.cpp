// Interface layout: element rectangles from anchors, position, size and pivot, in the parent's
// rectangle or the screen.
#include <gtest/gtest.h>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

struct LayoutCase {
    const char* what;
    Vec2 anchorMin, anchorMax, position, size, pivot;
    Rect expected;  // on a 1280 x 720 screen, bottom-left origin
};

}  // namespace

TEST(UiLayout, AnchorsPositionSizeAndPivotPlaceTheRectangleOnTheScreen) {
    const LayoutCase cases[] = {
        {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {0.5f, 0.5f}, {540, 310, 200, 100}},
        {"top-left corner, pivot at its own top-left", {0, 1}, {0, 1}, {10, -10}, {300, 40}, {0, 1}, {10, 670, 300, 40}},
        {"bottom-right corner, pivot bottom-right", {1, 0}, {1, 0}, {-20, 20}, {64, 64}, {1, 0}, {1196, 20, 64, 64}},
        {"stretched over the whole screen", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0, 1280, 720}},
        {"stretched and inset by 20 on each side", {0, 0}, {1, 1}, {0, 0}, {-40, -40}, {0.5f, 0.5f}, {20, 20, 1240, 680}},
        {"top strip of full width", {0, 1}, {1, 1}, {0, 0}, {0, 50}, {0.5f, 1}, {0, 670, 1280, 50}},
        {"a stretched span grows away from its pivot", {0.25f, 0.25f}, {0.75f, 0.75f}, {0, 0}, {100, 0}, {0, 0},
         {320, 180, 740, 360}},
        {"the same growth split around a centred pivot", {0.25f, 0.25f}, {0.75f, 0.75f}, {0, 0}, {100, 0},
         {0.5f, 0.5f}, {270, 180, 740, 360}},
    };
    UiWorld w;
    auto& canvas = w.create("Canvas");
    canvas.add<Canvas>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& o = w.create(c.what, &canvas);
        auto& r = o.add<UiRect>();
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.position = c.position;
        r.size = c.size;
        r.pivot = c.pivot;
        EXPECT_EQ(r.screenRect({1280, 720}), c.expected);
    }
}

TEST(UiLayout, ChildrenAreLaidOutInTheirParentsRectangleAndFollowTheScreenSize) {
    UiWorld w;
    auto& canvas = w.create("Canvas");
    canvas.add<Canvas>();
    auto& panel = w.create("Panel", &canvas);
    auto& p = panel.add<UiRect>();
    p.anchorMin = p.anchorMax = {1, 1};  // a 400 x 200 panel in the top-right corner
    p.pivot = {1, 1};
    p.size = {400, 200};
    auto& group = w.create("Group", &panel);  // no UiRect: passes the panel's rectangle through
    auto& label = w.create("Label", &group);
    auto& l = label.add<UiRect>();
    l.anchorMin = {0, 0};
    l.anchorMax = {1, 0.5f};  // the panel's lower half, inset 10 px left and right
    l.size = {-20, 0};

    EXPECT_EQ(p.screenRect({1280, 720}), (Rect{880, 520, 400, 200}));
    EXPECT_EQ(UiRect::layoutOf(group, {1280, 720}), (Rect{880, 520, 400, 200}));
    EXPECT_EQ(l.screenRect({1280, 720}), (Rect{890, 520, 380, 100}));
    // A wider screen moves the anchored panel, and the label with it.
    EXPECT_EQ(l.screenRect({1920, 1080}), (Rect{1530, 880, 380, 100}));
    // The canvas itself always covers the screen, whatever layout it carries.
    EXPECT_EQ(UiRect::layoutOf(canvas, {800, 600}), (Rect{0, 0, 800, 600}));
}

TEST(UiLayout, DrawListUsesTheSystemsScreenSize) {
    UiWorld w;
    auto& canvas = w.create("Canvas");
    canvas.add<Canvas>();
    auto& box = w.create("Box", &canvas);
    auto& r = box.add<UiRect>();
    r.anchorMin = r.anchorMax = {1, 0};
    r.pivot = {1, 0};
    r.size = {100, 50};
    box.add<Image>();
    auto& ui = w.system<UiSystem>();
    EXPECT_EQ(ui.screenSize(), (Vec2{1280, 720}));  // the headless default
    w.step();
    ASSERT_EQ(ui.drawList().size(), 1u);
    EXPECT_EQ(ui.drawList()[0].rect, (Rect{1180, 0, 100, 50}));
    ui.setScreenSize(1000, 500);
    w.step();
    EXPECT_EQ(ui.drawList()[0].rect, (Rect{900, 0, 100, 50}));
}
