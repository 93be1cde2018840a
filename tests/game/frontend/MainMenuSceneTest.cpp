// The shipped home scene, run as `zsiege --headless --scene 0` runs it: the advertising start-up in
// order without an error line, the banner in the top-right corner, and input scripts that click
// the menu's buttons by path to start the two games, open a sub-panel and show an interstitial.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "game/frontend/MainMenuController.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/LevelRun.h"
#include "tests/support/TempDir.h"

namespace {

// Boots the home scene for a fixed time and lets the tests judge it from outside, through the log,
// the active scene, the object tree and the draw list. A test constructs the run, calls setup()
// and stops if that fails, may then change the loaded world, calls run(), and only afterwards
// checks results. Scripted clicks are timed in seconds, so a run must last past its last event
// with time left for the effect to show.
struct HomeRun {
    // Declared before level because members are destroyed in reverse order: the run goes first,
    // and the directory holding its input script outlives it.
    TempDir dir{"zs-home"};
    std::unique_ptr<LevelRun> level;

    /// Boots build index 0 for `seconds`, replaying `events` (a JSON array) when given.
    explicit HomeRun(double seconds, const std::string& events = {}) {
        Level home(std::string(1, '0'));  // not "0": GCC 12 warns falsely (-Wrestrict) at -O3
        home.seconds(seconds).layers({registerGameTypes});
        if (!events.empty()) {
            // Only the array is passed in, so [{"t": 1.0}] is stored as {"events": [{"t": 1.0}]}.
            // The text is inserted as it stands and must already be valid JSON.
            dir.write("input.json", R"({"events": )" + events + "}");
            home.input((dir.path() / "input.json").string());
        }
        // home is moved from here, so the duration, the type layer and the input path must all be
        // set before this line.
        level = std::make_unique<LevelRun>(std::move(home));
    }
    // The EXPECT records the error text but does not end the test; the returned flag lets the
    // caller's ASSERT_TRUE stop before run().
    bool setup() {
        const bool ok = level->setup();
        EXPECT_TRUE(ok) << level->error();
        return ok;
    }
    void run() { level->run(); }
    World& world() { return level->world(); }
    const LogCapture& log() const { return level->log(); }
    std::string scene() { return world().system<SceneManager>().activeName(); }
    std::string firstError() const { return level->firstError(); }
};

}  // namespace

TEST(HomeScene, BootsTheMenuAndTheAdsInOrderWithoutAnErrorLine) {
    HomeRun r(10);
    ASSERT_TRUE(r.setup());
    r.run();
    EXPECT_EQ(r.log().count(LogLevel::Error), 0) << r.firstError();
    EXPECT_EQ(r.log().count(LogLevel::Warning), 0);
    EXPECT_EQ(r.scene(), "Home");

    // These are prefixes: the entries ending in a space are followed by response text that the
    // test leaves open.
    const std::vector<std::string> expected = {
        "Mobile ads SDK initialized: ",     "Creating banner view",
        "Loading banner ad.",               "Loading the interstitial ad.",
        "Banner view loaded an ad with response : ", "Interstitial ad loaded with response : ",
    };
    // next moves on only when a line begins with the prefix it is waiting for, so unrelated lines
    // may lie between. If "Loading banner ad." came before "Creating banner view", it would be
    // skipped while next is 1, next would stop at 2, and the message would name the banner load.
    std::size_t next = 0;
    for (const auto& line : r.log().lines())
        if (next < expected.size() && line.text.rfind(expected[next], 0) == 0) ++next;
    EXPECT_EQ(next, expected.size()) << "missing or out of order: " << (next < expected.size() ? expected[next] : "");
    EXPECT_EQ(r.log().count(LogLevel::Debug, "Placement Ads initialization complete."), 1);

    // The banner sits in the top-right corner; the menu shows its main buttons and hides the rest.
    World& w = r.world();
    auto& ui = w.system<UiSystem>();
    bool banner = false;
    // Items without a source are passed over before the path is read. The expected rectangle
    // starts at x 960, y 670 and measures 320 by 50, so it touches the right and top edges of a
    // 1280 by 720 screen with y counted upwards.
    for (const auto& item : ui.drawList())
        if (item.source && item.source->object().path() == "AdsOverlay/Banner")
            banner = item.rect == Rect{1280 - 320, 720 - 50, 320, 50};
    EXPECT_TRUE(banner);
    EXPECT_TRUE(w.findPath("Menu/MainButtons")->activeInHierarchy());
    for (const char* hidden : {"Menu/MainOptionsPanel", "Menu/StartGameOptionsPanel", "Menu/GamePanel",
                               "Menu/ControlsPanel", "Menu/GfxPanel", "Menu/LoadGamePanel"})
        EXPECT_FALSE(w.findPath(hidden)->activeInHierarchy()) << hidden;
}

TEST(HomeScene, ScriptedClicksStartTheTwoGames) {
    struct Case {
        const char* button;
        const char* scene;
    };
    // Each case boots its own run, so the second game is also started from a freshly loaded menu.
    for (const Case& c : {Case{"NewGame", "Demogame"}, Case{"BonusGame", "CityScene"}}) {
        SCOPED_TRACE(c.button);
        // The button name is spliced into the click path, giving for example
        // Menu/StartGameOptionsPanel/NewGame. The first click opens the panel holding that button,
        // and the last second of the run is left for the scene change.
        HomeRun r(2.5, std::string(R"([{"t": 1.0, "click": "Menu/MainButtons/StartGame"},
                                      {"t": 1.5, "click": "Menu/StartGameOptionsPanel/)") +
                           c.button + R"("}])");
        ASSERT_TRUE(r.setup());
        r.run();
        EXPECT_EQ(r.scene(), c.scene);
        EXPECT_EQ(r.log().count(LogLevel::Error), 0) << r.firstError();
    }
}

TEST(HomeScene, WithoutASceneNameBothGameButtonsOnlyLogTheirLine) {
    HomeRun r(2.5, R"([{"t": 1.0, "click": "Menu/MainButtons/StartGame"},
                       {"t": 1.5, "click": "Menu/StartGameOptionsPanel/NewGame"},
                       {"t": 1.6, "click": "Menu/StartGameOptionsPanel/BonusGame"}])");
    ASSERT_TRUE(r.setup());
    // The field has to be cleared between setup() and run(): the component exists only once the
    // scene is set up, and the clicks are replayed during the run.
    r.world().findPath("Menu")->getComponent<MainMenuController>()->newGameSceneName.clear();
    r.run();
    EXPECT_EQ(r.scene(), "Home");
    EXPECT_EQ(r.world().system<SceneManager>().loadCount(), 1);  // only the home scene itself
    // One line for each of the two game buttons. The text is just the beginning of the full
    // message.
    EXPECT_EQ(r.log().count(LogLevel::Debug, "Please write a scene name in the 'newGameSceneName' field"), 2);
}

TEST(HomeScene, OptionsOpenTheirSubPanelAndShowAdCoversTheScreenUntilClicked) {
    // The order matters: Options comes before the sub-panel button, LoadAd 0.7 s before ShowAd,
    // and the click on the full-screen ad at 3.5 s leaves half a second for closing and reloading.
    HomeRun r(4, R"([{"t": 1.0, "click": "Menu/MainButtons/Options"},
                     {"t": 1.2, "click": "Menu/MainOptionsPanel/Controls"},
                     {"t": 1.8, "click": "Menu/MainButtons/LoadAd"},
                     {"t": 2.5, "click": "Menu/MainButtons/ShowAd"},
                     {"t": 3.5, "click": "AdsOverlay/FullScreen"}])");
    ASSERT_TRUE(r.setup());
    r.run();
    World& w = r.world();
    EXPECT_TRUE(w.findPath("Menu/ControlsPanel")->activeInHierarchy());
    for (const char* other : {"Menu/GamePanel", "Menu/GfxPanel", "Menu/LoadGamePanel"})
        EXPECT_FALSE(w.findPath(other)->activeInHierarchy()) << other;
    EXPECT_FLOAT_EQ(w.findPath("Menu/ControlsPanel")->getComponent<UiRect>()->position.x, -60);  // slid in
    EXPECT_EQ(r.log().count(LogLevel::Error), 0) << r.firstError();
    for (const char* line : {"Loading Ad: Interstitial_Android", "Showing Ad: Interstitial_Android",
                             "Showing interstitial ad.", "Interstitial ad full screen content opened.",
                             "Interstitial ad paid 1200 USD.", "Interstitial ad full screen content closed."})
        EXPECT_EQ(r.log().count(LogLevel::Debug, line), 1) << line;
    // The LoadAd button logs "Loading Ad: Interstitial_Android" instead, so it does not add to
    // this count. Without the closing click the count would stay at 1.
    EXPECT_EQ(r.log().count(LogLevel::Debug, "Loading the interstitial ad."), 2);  // at start, and after closing
}
