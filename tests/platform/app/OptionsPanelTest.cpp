// The Graphics options panel shows what is in force: vsync as the window found it (a driver may
// refuse), and the frame rate limit with its default.
#include "platform/app/OptionsPanel.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/app/AppServices.h"
#include "platform/app/PlayerOptions.h"
#include "platform/app/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace {

std::string textAt(World& w, const std::string& path) {
    SceneObject* o = w.findPath(path);
    const TextLabel* l = o ? o->getComponent<TextLabel>() : nullptr;
    return l ? l->text : "<none at " + path + ">";
}

}  // namespace

TEST(OptionsPanel, GraphicsShowsTheVsyncInForceAndTheFrameRateLimit) {
    TempDir dir;
    TestWorld w;
    w.system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(dir.path() / "s.json"));
    // A window has said what vsync does (the frame rate limit is a window's row).
    w.system<PlayerOptions>().setVsyncInForce(true);
    SceneObject& panel = w.create("Panel");
    auto& rect = panel.add<UiRect>();
    rect.size = {480, 300};
    panel.add<OptionsPanel>().page = "Graphics";
    w.step();
    PlayerOptions& o = w.system<PlayerOptions>();
    const struct {
        const char* what;
        bool wanted;
        std::optional<bool> inForce;
        const char* shown;
    } cases[] = {
        {"asked for and granted", true, true, "On"},
        {"asked for and refused", true, false, "Off (unavailable)"},
        {"turned off", false, false, "Off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        o.setVsync(c.wanted);
        if (c.inForce) o.setVsyncInForce(*c.inForce);
        w.step();
        EXPECT_EQ(textAt(w, "Panel/Vsync/Switch/Text"), c.shown);
    }
    EXPECT_EQ(textAt(w, "Panel/MaxFrameRate/Value"), "60 fps");
    o.setDisplayRefreshRate(75);
    w.step();
    EXPECT_EQ(textAt(w, "Panel/MaxFrameRate/Value"), "75 fps");
    // The stepper's "<" walks down by tens and past the least to none.
    Button* less = w.findPath("Panel/MaxFrameRate/Less")->getComponent<Button>();
    for (int i = 0; i < 6; ++i) less->click();  // 75 → 70, 60, 50, 40, 30, none
    w.step();
    EXPECT_EQ(o.maxFrameRate(), 0);
    EXPECT_EQ(textAt(w, "Panel/MaxFrameRate/Value"), "None");
    w.findPath("Panel/MaxFrameRate/More")->getComponent<Button>()->click();
    w.step();
    EXPECT_EQ(textAt(w, "Panel/MaxFrameRate/Value"), "30 fps");
    // The render scale follows the quality until it is stepped; another quality brings its own.
    EXPECT_EQ(textAt(w, "Panel/RenderScale/Value"), "75%");
    w.findPath("Panel/RenderScale/More")->getComponent<Button>()->click();
    w.step();
    EXPECT_EQ(textAt(w, "Panel/RenderScale/Value"), "80%");
    w.findPath("Panel/Quality/Switch")->getComponent<Button>()->click();  // medium → high
    w.step();
    EXPECT_EQ(textAt(w, "Panel/RenderScale/Value"), "100%");
}

TEST(OptionsPanel, WithoutAWindowThereIsNoFrameRateLimitOrRenderScaleToSet) {
    TempDir dir;
    TestWorld w;
    w.system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(dir.path() / "s.json"));
    SceneObject& panel = w.create("Panel");
    panel.add<UiRect>().size = {480, 300};
    panel.add<OptionsPanel>().page = "Graphics";
    w.step();
    EXPECT_EQ(textAt(w, "Panel/Vsync/Switch/Text"), "On");  // what was asked; nothing says otherwise
    EXPECT_EQ(w.findPath("Panel/MaxFrameRate"), nullptr);
    EXPECT_EQ(w.findPath("Panel/RenderScale"), nullptr);
}
