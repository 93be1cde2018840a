// The interface drawn into a real GL frame (SDL's offscreen driver over Mesa): canvas items at their
// layout, the GUI pass in its rectangles, the whole interface scaled with the window. Images are
// compared loosely: regions, coverage and colours.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiDrawer.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ui/OffscreenGl.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

// Corners and the centre, so every anchor direction and the y flip show up in the picture.
const char* kScreen = R"({"name": "Screen", "objects": [
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Health", "components": [
      {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [20, -20],
       "size": [300, 40]},
      {"type": "TextLabel", "text": "HP: 100", "fontSize": 32, "color": "#ff2020", "alignment": "MiddleLeft"}]},
    {"name": "Mark", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [64, 64]},
      {"type": "Image"}]},
    {"name": "Block", "components": [
      {"type": "UiRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "position": [-20, 20],
       "size": [100, 50]},
      {"type": "Image", "color": "#20ff20", "fillAmount": 0.5}]},
    {"name": "Bar", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "position": [20, 20],
       "size": [200, 20]},
      {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 5}]}]}]})";

// A square sprite made in code: opaque white with a clear border a sixteenth of its size.
std::shared_ptr<Sprite> markSprite(int n = 16) {
    std::vector<std::uint8_t> px(std::size_t(n * n * 4), 0);
    const int b = n / 16;
    for (int y = b; y < n - b; ++y)
        for (int x = b; x < n - b; ++x)
            for (int c = 0; c < 4; ++c) px[std::size_t(y * n + x) * 4 + c] = 255;
    std::string error;
    auto s = Sprite::fromPixels("Mark", n, n, std::move(px), error);
    EXPECT_TRUE(s) << error;
    return s;
}

class GuiHint : public Component {
public:
    Color tint{0.2f, 0.4f, 1, 1};

protected:
    void onGui(Gui& gui) override {
        gui.contentColor = tint;
        GuiStyle style = gui.skinLabelStyle();
        style.textColor = Color::white();
        style.fontSize = 30;
        gui.label(Rect{40, 300, 400, 60}, "Press Enter to skip", style);
        gui.contentColor = Color::white();
        gui.button(Rect{900, 600, 200, 60}, "Resume");
    }
};

struct Frame {
    OffscreenGl gl;
    UiDrawer drawer;

    bool open(int w, int h) {
        std::string error;
        if (!gl.open(w, h, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        if (!drawer.init(gl.window, gl.context, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return true;
    }
    Picture draw(World& world) {
        gl.clear(0, 0, 0);
        drawer.draw(world, gl.width, gl.height);
        return {gl.width, gl.height, gl.readPixels()};
    }
};

constexpr Picture::Pixel kBlack{0, 0, 0, 255};

}  // namespace

TEST(UiDrawer, DrawsLabelsImagesAndSlidersAtTheirLayout) {
    UiWorld w;
    std::string error;
    ASSERT_TRUE(w.load(kScreen, error)) << error;
    w.find("UI/Mark")->getComponent<Image>()->sprite = markSprite();
    w.step();
    Frame f;
    ASSERT_TRUE(f.open(1280, 720));
    const Picture p = f.draw(w);

    // The label: red text in its box at the top left, at a size that fills a good part of it.
    const int red = p.countNear(20, 20, 300, 40, {255, 32, 32, 255}, 60);
    EXPECT_GT(red, 150);
    EXPECT_EQ(p.countNear(20, 70, 300, 200, {255, 32, 32, 255}, 60), 0);  // nothing below its box
    // The sprite fills the centre square, its clear border leaves the edges dark.
    EXPECT_GT(p.countNear(616, 336, 48, 48, {255, 255, 255, 255}, 10), 48 * 48 * 9 / 10);
    EXPECT_EQ(p.countDifferent(600, 300, 8, 120, kBlack), 0);
    // A plain image half filled from the left: green on the left half, nothing on the right.
    EXPECT_GT(p.countNear(1160, 650, 50, 50, {32, 255, 32, 255}, 20), 50 * 50 * 9 / 10);
    EXPECT_EQ(p.countDifferent(1212, 652, 46, 46, kBlack), 0);
    // The slider at 5 of 10: the left half of its bar is bright, the right half is only the track.
    const Picture::Pixel left = p.at(60, 690), right = p.at(180, 690);
    EXPECT_GT(left.r + left.g, right.r + right.g + 200);
    EXPECT_EQ(p.countDifferent(400, 400, 400, 150, kBlack), 0);  // and nothing elsewhere
}

TEST(UiDrawer, DrawsTheGuiPassInItsRectanglesWithItsColours) {
    UiWorld w;
    w.create("Hint").add<GuiHint>();
    w.step();
    Frame f;
    ASSERT_TRUE(f.open(1280, 720));
    const Picture p = f.draw(w);
    // Top-left origin: the label is near the top, in the pass's blue.
    EXPECT_GT(p.countNear(40, 300, 400, 60, {51, 102, 255, 255}, 50), 150);
    EXPECT_EQ(p.countDifferent(40, 380, 400, 200, kBlack), 0);
    // The button is a filled box with its caption in the middle.
    EXPECT_GT(p.countDifferent(900, 600, 200, 60, kBlack, 15), 200 * 60 * 8 / 10);
    EXPECT_GT(p.countNear(960, 615, 80, 30, {230, 230, 230, 255}, 40), 40);
}

TEST(UiDrawer, ScalesTheInterfaceWithTheWindow) {
    UiWorld w;
    std::string error;
    ASSERT_TRUE(w.load(kScreen, error)) << error;
    w.find("UI/Mark")->getComponent<Image>()->sprite = markSprite();
    // Half the reference window each way: the layout stays 1280 × 720 and is drawn at half size.
    w.system<UiSystem>().fitToWindow(640, 360);
    EXPECT_EQ(w.system<UiSystem>().screenSize(), (Vec2{1280, 720}));
    w.step();
    Frame f;
    ASSERT_TRUE(f.open(640, 360));
    const Picture p = f.draw(w);
    EXPECT_GT(p.countNear(308, 168, 24, 24, {255, 255, 255, 255}, 10), 24 * 24 * 9 / 10);
    EXPECT_EQ(p.countDifferent(300, 150, 3, 60, kBlack), 0);
    EXPECT_GT(p.countNear(10, 10, 150, 20, {255, 32, 32, 255}, 60), 40);
    EXPECT_EQ(p.countNear(10, 35, 150, 100, {255, 32, 32, 255}, 60), 0);
}

TEST(UiDrawer, FitToWindowKeepsTheReferenceLayoutWithinEitherSide) {
    struct Case {
        int w, h;
        float scale;
        Vec2 layout;
    };
    const Case cases[] = {
        {1280, 720, 1, {1280, 720}},
        {2560, 1440, 2, {1280, 720}},
        {960, 540, 0.75f, {1280, 720}},
        {1280, 1440, 1, {1280, 1440}},   // taller: the layout grows in height, never narrower
        {2560, 1080, 1.5f, {1707, 720}},  // wider: it grows in width, never lower
        {640, 1000, 0.5f, {1280, 2000}},
        {0, 0, 1, {1, 1}},                         // a minimised window keeps a valid screen
    };
    for (const Case& c : cases) {
        UiWorld w;
        EXPECT_NEAR(UiSystem::windowScale(c.w, c.h), c.scale, 1e-4f) << c.w << "x" << c.h;
        w.system<UiSystem>().fitToWindow(c.w, c.h);
        EXPECT_EQ(w.system<UiSystem>().screenSize(), c.layout) << c.w << "x" << c.h;
    }
}

TEST(UiDrawer, ASpriteThatArrivesLaterIsDrawnInItsFirstFrame) {
    UiWorld w;
    std::string error;
    ASSERT_TRUE(w.load(kScreen, error)) << error;
    w.step();
    Frame f;
    ASSERT_TRUE(f.open(1280, 720));
    // No sprite: a plain white square.
    EXPECT_GT(f.draw(w).countNear(608, 328, 64, 64, {255, 255, 255, 255}, 10), 64 * 64 * 9 / 10);
    // Swapped in later (the crosshair changing to its aiming picture), small and then too big for
    // the atlas' spare cells: each shows in its first frame, its clear border dark.
    for (int size : {16, 32, 128}) {
        SCOPED_TRACE(size);
        w.find("UI/Mark")->getComponent<Image>()->sprite = markSprite(size);
        w.step();
        const Picture p = f.draw(w);
        EXPECT_GT(p.countNear(616, 336, 48, 48, {255, 255, 255, 255}, 10), 48 * 48 * 9 / 10);
        EXPECT_EQ(p.countDifferent(608, 330, 1, 60, kBlack), 0);
    }
}

TEST(UiDrawer, WithoutItsFontDrawsTextInTheBuiltInFontAfterOneWarning) {
    UiWorld w;
    std::string error;
    ASSERT_TRUE(w.load(kScreen, error)) << error;
    w.step();
    LogCapture log;
    Frame f;
    f.drawer.fontPath = "/nonexistent/NoSuchFont.ttf";
    ASSERT_TRUE(f.open(1280, 720));
    f.draw(w);
    const Picture p = f.draw(w);
    EXPECT_GT(p.countNear(20, 20, 300, 40, {255, 32, 32, 255}, 60), 100);
    ASSERT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_NE(log.lines()[0].text.find("NoSuchFont.ttf"), std::string::npos);
}

TEST(UiDrawer, TheFocusedButtonIsFramed) {
    UiWorld w;
    std::string error;
    ASSERT_TRUE(w.load(R"({"name": "Menu", "objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Play", "components": [
        {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [200, 60]},
        {"type": "Button"}]}]}]})",
                       error))
        << error;
    w.step();
    Frame f;
    ASSERT_TRUE(f.open(1280, 720));
    const Picture::Pixel yellow{255, 214, 74, 255};
    // The button spans 540..740 × 330..390; its frame lies just outside.
    EXPECT_EQ(f.draw(w).countNear(520, 310, 240, 100, yellow, 40), 0);
    w.system<UiSystem>().moveFocus({0, -1});
    w.step();
    const Picture p = f.draw(w);
    EXPECT_GT(p.countNear(530, 320, 220, 14, yellow, 40), 200);  // the top edge
    EXPECT_EQ(p.countNear(560, 345, 160, 30, yellow, 40), 0);    // the inside stays clear
}
