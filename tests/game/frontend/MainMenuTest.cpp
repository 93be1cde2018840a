// MainMenuController in a small built world: which panels each operation switches, the animator
// states it plays, the two game buttons and their guard, the stored quick-save slot, quitting, and
// the transitions that slide the panels in and out.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "game/GameTypes.h"
#include "game/frontend/MainMenuController.h"
#include "platform/app/AppServices.h"
#include "platform/app/Application.h"
#include "platform/app/StoredSettings.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace {

// Builds a menu by hand, with a canvas, an animator, the controller and six panels, so that tests
// can call the controller's operations directly instead of clicking. The constructor fills in
// every reference while the root is inactive, then activates it and steps once, so a test starts
// with a running menu. Panel flags and animator states are checked straight after a call, while
// scene loads need a step and slides need simulated time. All panels share one parent, and their
// indices tie the fixture's helpers to the test tables.
struct MenuWorld : TestWorld {
    Assets assets{{Application::defaultDataDir(), Application::defaultGeneratedDir()}};
    TempDir home{"zs-menu"};
    MainMenuController* menu = nullptr;
    // The order is relied on throughout: 0 and 1 are the main group, 2 to 5 the option sub-panels.
    // It must match names and the assignments to the controller below.
    std::array<SceneObject*, 6> panels{};  ///< main options, start game, game, controls, gfx, load game

    explicit MenuWorld(const std::string& sceneName = "Demogame", int slot = 0) {
        registerGameTypes(TypeRegistry::instance());
        std::string error;
        auto list = BuildList::load(assets, "build.json", error);
        EXPECT_TRUE(list) << error;
        if (list) system<SceneManager>().setup(*list, assets);
        // Settings go to a file under the temporary directory, so a test can read them back from
        // disk and each world has its own.
        system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(settingsFile()));

        SceneObject& root = create("Menu");
        root.setActive(false);  // filled in first, woken together as a scene's objects are
        root.add<Canvas>();
        auto& animator = root.add<Animator>();
        animator.controller = assets.load<AnimatorController>("animators/main_menu.json", error);
        EXPECT_TRUE(animator.controller) << error;
        menu = &root.add<MainMenuController>();
        menu->newGameSceneName = sceneName;
        menu->quickSaveSlotId = slot;
        const char* names[] = {"MainOptions", "StartGame", "Game", "Controls", "Gfx", "LoadGame"};
        for (int i = 0; i < 6; ++i) {
            panels[i] = &create(names[i], &root);
            // Every panel gets a different resting x, from 0 to 500 in steps of 100, so a check on
            // a slide shows which panel moved and whether it returned to its own place.
            panels[i]->add<UiRect>().position = {float(100 * i), 10};
            // Both main panels start on and the four sub-panels off, so opening either main panel
            // has to switch the other one off.
            panels[i]->setActive(i < 2);
        }
        menu->mainOptionsPanel = panels[0];
        menu->startGameOptionsPanel = panels[1];
        menu->gamePanel = panels[2];
        menu->controlsPanel = panels[3];
        menu->gfxPanel = panels[4];
        menu->loadGamePanel = panels[5];
        root.setActive(true);
        // This first step completes the start-up, so tests can rely on anim, the Idle state and
        // the stored slot right after construction.
        step();
    }
    std::filesystem::path settingsFile() const { return home.path() / "settings.json"; }
    std::array<bool, 6> active() const {
        std::array<bool, 6> a{};
        for (int i = 0; i < 6; ++i) a[i] = panels[i]->activeSelf();
        return a;
    }
    const std::string& state() { return menu->anim->currentStateName(); }
    float x(int panel) const { return panels[panel]->getComponent<UiRect>()->position.x; }
};

}  // namespace

TEST(MainMenu, OpeningAnOptionSubPanelLeavesExactlyThatOneActive) {
    struct Case {
        void (MainMenuController::*open)();
        int panel;  ///< index into MenuWorld::panels
    };
    const Case cases[] = {
        {&MainMenuController::openOptions_Game, 2},
        {&MainMenuController::openOptions_Controls, 3},
        {&MainMenuController::openOptions_Gfx, 4},
        {&MainMenuController::openContinue_Load, 5},
    };
    MenuWorld w;
    // All 16 ordered pairs are tried, including the same operation twice. With Game then Load, for
    // example, panel 2 must go off again and only panel 5 stay on. The world is shared between
    // pairs, which is why the sub-panels are switched on again each round.
    for (const Case& first : cases)
        for (const Case& then : cases) {
            SCOPED_TRACE(std::to_string(first.panel) + " then " + std::to_string(then.panel));
            for (int i = 2; i < 6; ++i) w.panels[i]->setActive(true);  // whatever was on before
            (w.menu->*first.open)();
            (w.menu->*then.open)();
            for (int i = 2; i < 6; ++i) EXPECT_EQ(w.panels[i]->activeSelf(), i == then.panel) << i;
            EXPECT_TRUE(w.panels[0]->activeSelf());  // the main panels are not touched
            EXPECT_EQ(w.state(), "OptTweenAnim_on");
        }
}

TEST(MainMenu, MainAndStartGamePanelsSwitchAndTheBackOperationsOnlyPlayTheirStates) {
    MenuWorld w;
    EXPECT_EQ(w.state(), "Idle");
    w.menu->openStartGameOptions();
    EXPECT_FALSE(w.panels[0]->activeSelf());
    EXPECT_TRUE(w.panels[1]->activeSelf());
    EXPECT_EQ(w.state(), "buttonTweenAnims_on");
    w.menu->openOptions();
    EXPECT_TRUE(w.panels[0]->activeSelf());
    EXPECT_FALSE(w.panels[1]->activeSelf());
    EXPECT_EQ(w.state(), "buttonTweenAnims_on");
    w.menu->openOptions_Gfx();
    // At this point panels 0 and 4 are on and the others off. The back operations must leave this
    // snapshot unchanged, since they only play a state.
    const auto before = w.active();
    w.menu->back_options();
    EXPECT_EQ(w.state(), "buttonTweenAnims_off");
    EXPECT_EQ(w.active(), before);
    w.menu->back_options_panels();
    EXPECT_EQ(w.state(), "OptTweenAnim_off");
    EXPECT_EQ(w.active(), before);
    // The fixture adds no audio component or clip, so this also covers both sound calls on a menu
    // that has none.
    w.menu->playHoverClip();
    w.menu->playClickSound();
    EXPECT_EQ(w.active(), before);
}

TEST(MainMenu, GameButtonsNeedASceneNameAndStartTheirOwnScene) {
    const char* const kLine =
        "Please write a scene name in the 'newGameSceneName' field of the Main Menu Script and don't forget to add "
        "that scene in the Build Settings!";
    struct Case {
        const char* field;
        void (MainMenuController::*button)();
        const char* loads;  ///< nullptr: nothing loads
    };
    // The field acts only as a guard: empty blocks both buttons, and any other text lets each
    // button load its own fixed scene, so "anything" with bonusGame still gives CityScene.
    const Case cases[] = {
        {"", &MainMenuController::newGame, nullptr},
        {"", &MainMenuController::bonusGame, nullptr},
        {"Demogame", &MainMenuController::newGame, "Demogame"},
        {"CityScene", &MainMenuController::newGame, "Demogame"},  // the field's text is not used
        {"anything", &MainMenuController::bonusGame, "CityScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        MenuWorld w(c.field);
        auto& scenes = w.system<SceneManager>();
        // Created after the world, so lines logged while the menu was built do not enter the exact
        // comparison below.
        LogCapture log;
        (w.menu->*c.button)();
        // The button call is followed by one step so that a requested scene load can take place
        // before it is checked.
        w.step();
        if (c.loads) {
            EXPECT_EQ(scenes.activeName(), c.loads);
            EXPECT_EQ(log.count(LogLevel::Debug, kLine), 0);
        } else {
            // Zero here, because the fixture builds its menu without loading a scene.
            EXPECT_EQ(scenes.loadCount(), 0);
            EXPECT_EQ(log.texts(LogLevel::Debug), std::vector<std::string>{kLine});
        }
    }
}

TEST(MainMenu, StartStoresTheQuickSaveSlotAndQuitEndsTheApplication) {
    MenuWorld w("Demogame", 3);
    EXPECT_TRUE(w.menu->anim);
    // A second StoredSettings reads the same file afresh. Slot 3 differs from both the fixture's
    // default of 0 and the fallback of -1, so a value that was never written cannot pass.
    EXPECT_EQ(StoredSettings(w.settingsFile()).getInt("quickSaveSlot", -1), 3);  // on disk, not only in memory
    EXPECT_FALSE(w.quitRequested());
    w.menu->Quit();
    EXPECT_TRUE(w.quitRequested());
}

TEST(MainMenu, TransitionsSlideThePanelsInAndOutAndEachGroupKeepsItsPose) {
    MenuWorld w;
    const float width = 1280;  // the interface's screen until a window says otherwise
    // Away at first: the main panels to the left, the option sub-panels to the right.
    EXPECT_FLOAT_EQ(w.x(1), 100 - width);
    // Away means one screen width from the resting place: panel 1 waits at 100 - 1280 = -1180 and
    // panel 3 at 300 + 1280 = 1580.
    EXPECT_FLOAT_EQ(w.x(3), 300 + width);

    w.menu->openStartGameOptions();
    // After 0.15 s the panel must be strictly between -1180 and 100, and 0.2 s later exactly at
    // rest. A slide shorter than 0.15 s or longer than 0.35 s would fail here.
    w.simulate(0.15f);
    EXPECT_GT(w.x(1), 100 - width);
    EXPECT_LT(w.x(1), 100);
    w.simulate(0.2f);
    EXPECT_FLOAT_EQ(w.x(1), 100);
    // Panel 0 was switched off by openStartGameOptions, yet it reaches its resting x of 0 too: the
    // transition moves the whole group, active or not.
    EXPECT_FLOAT_EQ(w.x(0), 0);

    w.menu->openOptions_Controls();
    w.simulate(0.35f);
    EXPECT_FLOAT_EQ(w.x(3), 300);
    EXPECT_FLOAT_EQ(w.x(1), 100);  // the other group holds its pose

    w.menu->back_options_panels();
    w.simulate(0.35f);
    EXPECT_FLOAT_EQ(w.x(3), 300 + width);
    EXPECT_TRUE(w.panels[3]->activeSelf());  // hidden by the motion, not switched off
    w.menu->back_options();
    w.simulate(0.35f);
    EXPECT_FLOAT_EQ(w.x(1), 100 - width);
    // The slides change x alone, so after a full trip in and out y is still the 10 set by the
    // fixture.
    EXPECT_FLOAT_EQ(w.panels[1]->getComponent<UiRect>()->position.y, 10);
}
