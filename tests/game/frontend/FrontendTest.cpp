// The countdown, scene changers, the intro timing, the pause menu, the help text, the minimap and
// the store link.
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "game/frontend/ControlsHelper.h"
#include "game/frontend/Minimap.h"
#include "game/frontend/OpenLink.h"
#include "game/frontend/PauseMenu.h"
#include "game/frontend/SceneChangerScript.h"
#include "game/frontend/StartupText.h"
#include "game/frontend/VideoManagerScript.h"
#include "game/services/SoundManager.h"
#include "platform/app/AppServices.h"
#include "platform/app/Application.h"
#include "platform/app/DeploymentSettings.h"
#include "platform/app/PlayerOptions.h"
#include "platform/app/StoredSettings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace {

// A test world with the game's real assets, its component types registered and the build list
// handed to the SceneManager, so that scene indices lead to actual scenes. The types come first
// because scene data names its components by type.
struct GameWorld : TestWorld {
    Assets assets{{Application::defaultDataDir(), Application::defaultGeneratedDir()}};
    GameWorld() {
        registerGameTypes(TypeRegistry::instance());
        std::string error;
        auto list = BuildList::load(assets, "build.json", error);
        EXPECT_TRUE(list) << error;
        // If the list cannot be read, the failure is reported and the scene manager stays without
        // one; tests that load no scene can still run.
        if (list) system<SceneManager>().setup(*list, assets);
    }
    std::shared_ptr<AudioClip> clip(const char* name) {
        std::string error;
        auto c = assets.load<AudioClip>(name, error);
        EXPECT_TRUE(c) << error;
        return c;
    }
    // Counts over the whole life of the world, not since the last call, so expected numbers only
    // grow within a test. The name may be any part of the clip's path: "countdown_beep" finds
    // "sounds/countdown_beep.wav".
    int played(const std::string& name) {
        int n = 0;
        for (auto& e : system<AudioSystem>().silent()->journal())
            if (e.clip.find(name) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace

TEST(StartupText, CountsDownBeepsOnTheLastFiveAndGoes) {
    GameWorld w;
    // The countdown's sounds go through this object; the next test leaves it out and hears
    // nothing.
    w.create("GlobalSoundManager").add<GlobalSoundManager>();
    auto& o = w.create("Countdown");
    auto& label = o.add<TextLabel>();
    auto& st = o.add<StartupText>();
    st.prepare = w.clip("sounds/prepare_cue.wav");
    st.beep = w.clip("sounds/countdown_beep.wav");
    st.gameBegins = w.clip("sounds/fight_cue.wav");
    // The plain reference o would dangle once the countdown destroys its object. The Ref turns
    // false instead, which is what the last check reads.
    Ref<SceneObject> ref = o;
    w.step();
    EXPECT_EQ(label.text, "Prepare to fight...\nBegins at 10 seconds.");
    EXPECT_EQ(w.played("prepare_cue"), 1);
    w.simulate(4.5f);
    // The seconds left are rounded up: after 4.5 s about 5.5 remain and the label says 6. The
    // beeps start when it changes to 5, so there are none yet.
    EXPECT_EQ(label.text, "Prepare to fight...\nBegins at 6 seconds.");
    EXPECT_EQ(w.played("countdown_beep"), 0);
    w.setTimeScale(0);
    w.simulate(3.0f);  // paused: the label stands still
    EXPECT_EQ(label.text, "Prepare to fight...\nBegins at 6 seconds.");
    w.setTimeScale(1);
    w.simulate(5.0f);
    EXPECT_EQ(label.text, "Prepare to fight...\nBegins at 1 seconds.");
    // 9.5 s of unpaused time have passed, so 5, 4, 3, 2 and 1 have each been shown and beeped
    // once. The three paused seconds add nothing.
    EXPECT_EQ(w.played("countdown_beep"), 5);
    w.simulate(1.0f);
    EXPECT_EQ(label.text, "FIGHT!");
    EXPECT_EQ(w.played("fight_cue"), 1);
    // Still five: reaching zero plays the fight cue in place of a beep.
    EXPECT_EQ(w.played("countdown_beep"), 5);
    w.simulate(3.1f);
    EXPECT_FALSE(ref);  // the whole object, not only the label
}

TEST(StartupText, RunsSilentWithoutTheSceneWideSoundPlayer) {
    GameWorld w;
    auto& o = w.create("Countdown");
    auto& label = o.add<TextLabel>();
    auto& st = o.add<StartupText>();
    st.beep = w.clip("sounds/countdown_beep.wav");
    // Captures only from here on, so messages from loading the clip do not count.
    LogCapture log;
    // Passes all five beeps and the end of the countdown, so each place that would play a sound is
    // reached without a player.
    w.simulate(10.5f);
    EXPECT_EQ(label.text, "FIGHT!");
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_EQ(w.played("countdown_beep"), 0);
}

TEST(SceneChanger, HintByIndexDrawnRedThenGoneAndOnlyThePlayerChangesScene) {
    struct Case {
        int index;
        const char* hint;
    };
    for (Case c : {Case{1, "Go to the door! You have to escape"}, Case{2, "Look for the helicopter now, you must go!"},
                   Case{3, ""}}) {
        GameWorld w;
        w.system<UiSystem>();
        auto& zone = w.create("Exit");
        zone.add<BoxCollider>().isTrigger = true;
        auto& changer = zone.add<SceneChangerScript>();
        // One number selects both the hint and the scene that is loaded.
        changer.index = c.index;
        w.simulate(1.0f);
        const auto& rec = w.system<UiSystem>().gui().lastFrameRecord();
        // Holds for index 3 as well: an index without a hint draws one empty text rather than
        // nothing.
        ASSERT_EQ(rec.size(), 1u);
        EXPECT_EQ(rec[0].text, c.hint);
        EXPECT_EQ(rec[0].style.fontSize, 25);
        EXPECT_EQ(rec[0].color, (Color{1, 0, 0, 1}));
        // The rectangle starts 100 left of the middle and 100 above the bottom of a 1280 by 720
        // screen, that is at 540, 620.
        EXPECT_FLOAT_EQ(rec[0].rect.x, 1280 / 2 - 100);
        EXPECT_FLOAT_EQ(rec[0].rect.y, 720 - 100);
        w.simulate(4.2f);
        EXPECT_TRUE(w.system<UiSystem>().gui().lastFrameRecord().empty());  // the hint had its time
        // Switching the zone off and on would restart the hint if its timing began anew with each
        // activation.
        zone.setActive(false);
        zone.setActive(true);
        w.simulate(1.0f);
        EXPECT_TRUE(w.system<UiSystem>().gui().lastFrameRecord().empty());  // and never comes back
        // A zombie walking in does nothing; the player loads the zone's scene.
        auto& zombie = w.create("Zombie").add<BoxCollider>();
        // Calls the trigger handler directly, so no overlap has to be arranged in the physics.
        ComponentHooks::triggerEnter(changer, zombie);
        // The step gives a requested load the chance to happen; without it a count of zero would
        // prove nothing.
        w.step();
        EXPECT_EQ(w.system<SceneManager>().loadCount(), 0);
        if (c.index != 1) continue;  // loading is the same for every index; index 1 is Demogame
        auto& player = w.create("Player");
        player.tag = "Player";
        ComponentHooks::triggerEnter(changer, player.add<BoxCollider>());
        w.step();
        EXPECT_EQ(w.system<SceneManager>().activeIndex(), c.index);
    }
}

TEST(SceneChanger, LightFlickersEveryFrameAfterTheDelay) {
    GameWorld w;
    auto& light = w.create("Lamp").add<Light>();
    auto& changer = w.create("Exit").add<SceneChangerScript>();
    changer.pointLight = light;
    // Equal bounds take the chance out of the random delay, so 0.4 s is surely before it and 0.6 s
    // surely after.
    changer.minTime = changer.maxTime = 0.5f;
    w.simulate(0.4f);
    EXPECT_TRUE(light.enabled);
    w.simulate(0.2f);
    // Which state the light is in depends on how many frames have passed since the delay, so the
    // test only requires that the next frame shows the opposite one.
    const bool a = light.enabled;
    w.step();
    EXPECT_NE(bool(light.enabled), a);
}

TEST(Intro, SkipWorksBeforeThePromptAndThePromptShowsFromFiveToTenSeconds) {
    {
        GameWorld w;
        auto& v = w.create("Intro").add<VideoManagerScript>();
        // Needed for the timed exit: the last block sets no object here, and its intro stays
        // however long it runs.
        v.videoCam = w.create("TitleCard");
        v.videoDuration = 12;
        v.sceneToJumpIndex = 1;
        // The checks fall at 4.9, 5.1 and 10.1 s, a tenth of a second from the edges of the
        // prompt's span. The run then ends at 12.1 s, just past the video's duration, when the
        // jump is due.
        w.simulate(4.9f);
        EXPECT_FALSE(v.displayMessage());
        w.simulate(0.2f);
        EXPECT_TRUE(v.displayMessage());
        w.simulate(5.0f);
        EXPECT_FALSE(v.displayMessage());
        w.simulate(2.0f);
        EXPECT_EQ(w.system<SceneManager>().activeIndex(), 1);
    }
    {
        GameWorld w;
        auto& v = w.create("Intro").add<VideoManagerScript>();
        v.videoCam = w.create("TitleCard");
        v.videoDuration = 12;
        v.sceneToJumpIndex = 0;
        // Well before the prompt and the video's end, so only the key can cause the change of
        // scene.
        w.simulate(1.0f);
        LogCapture log;
        w.input().tapButton("Enter");
        w.step();
        EXPECT_EQ(log.count(LogLevel::Debug, "Enter"), 1);
        EXPECT_EQ(w.system<SceneManager>().activeIndex(), 0);
    }
    {
        GameWorld w;  // without a video object the intro never leaves by itself
        auto& v = w.create("Intro").add<VideoManagerScript>();
        v.videoDuration = 1;
        // Far beyond the one-second duration, and past the prompt's span too, so neither a jump
        // nor a message may remain.
        w.simulate(12.0f);
        EXPECT_EQ(w.system<SceneManager>().loadCount(), 0);
        EXPECT_FALSE(v.displayMessage());
    }
}

TEST(PauseMenu, CancelTogglesPauseAndReturnQuits) {
    GameWorld w;
    auto& canvas = w.create("PauseCanvas").add<Canvas>();
    auto& pm = w.create("PauseMenu").add<PauseMenu>();
    pm.canvas = canvas;
    // The menu hides its canvas on its first frame, not when it is added.
    w.step();
    EXPECT_FALSE(canvas.enabled);
    w.input().tapButton("Cancel");
    w.step();
    EXPECT_TRUE(pm.isPaused);
    EXPECT_EQ(w.clock().timeScale(), 0.0f);
    EXPECT_TRUE(canvas.enabled);
    EXPECT_EQ(w.input().cursorLockState(), CursorLockMode::Locked);
    // A step between the taps lets the first one pass, so the second counts as a new press. It
    // also runs at time scale zero: the menu must keep reading input while the game stands still,
    // or nothing could end the pause.
    w.step();
    w.input().tapButton("Cancel");
    w.step();
    EXPECT_FALSE(pm.isPaused);
    EXPECT_EQ(w.clock().timeScale(), 1.0f);
    EXPECT_EQ(w.input().cursorLockState(), CursorLockMode::None);
    pm.Return();
    // Quitting is only a request noted by the world, so the test can read it and carry on.
    EXPECT_TRUE(w.quitRequested());
}

// The help names the keys bound now: a rebind shows in the open help, unknown placeholders and
// plain text stay as written.
TEST(InterfaceHelpers, HelpTextNamesTheBoundKeys) {
    GameWorld w;
    // The rebind below is stored: keep it out of the settings every other test reads.
    TempDir dir;
    // Done before the options are first asked for below, so they work with the temporary store
    // from the start.
    w.system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(dir.path() / "settings.json"));
    auto& help = w.create("Help");
    auto& label = help.add<TextLabel>();
    // Covers the three cases together: placeholders for known actions, one for an action that does
    // not exist, and a brace that is never closed.
    label.text = "Reload: {Reload}  Jump: {Jump}  {Nope} {unclosed";
    help.add<ControlsHelper>();
    EXPECT_EQ(ControlsHelper::expand(label.text, w), "Reload: R  Jump: Space  {Nope} {unclosed");

    auto& options = w.system<PlayerOptions>();
    // The key is never released in this test, yet the help stays open through both steps: holding
    // it counts as a single press.
    w.input().setKey(Key::F1, true);
    w.step();
    ASSERT_TRUE(label.enabled);
    EXPECT_EQ(label.text, "Reload: R  Jump: Space  {Nope} {unclosed");
    options.setBinding(*PlayerOptions::actionIndex("Reload"), InputBinding::key(Key::T));
    w.step();
    // By now the label reads "Reload: R" and has no placeholder left to fill. The new key can only
    // appear because the helper keeps the original text and expands it again.
    EXPECT_EQ(label.text, "Reload: T  Jump: Space  {Nope} {unclosed");
}

TEST(InterfaceHelpers, HelpTextMinimapAndStoreLink) {
    GameWorld w;
    auto& help = w.create("Help");
    auto& label = help.add<TextLabel>();
    help.add<ControlsHelper>();
    // Adding the helper is enough to hide the label, with no step taken.
    EXPECT_FALSE(label.enabled);
    w.input().setKey(Key::F1, true);
    w.step();
    EXPECT_TRUE(label.enabled);
    w.input().setKey(Key::F1, false);
    w.step();
    // Letting go of the key does not close the help: it toggles on a press and is not tied to the
    // key being held.
    EXPECT_TRUE(label.enabled);

    auto& player = w.create("Player");
    player.tag = "Player";
    player.transform().setPosition({3, 7, -4});
    player.transform().setEulerAngles({0, 30, 0});
    auto& map = w.create("MinimapCamera");
    map.transform().setPosition({0, 50, 0});
    map.add<Minimap>();
    w.step();
    Vec3 p = map.transform().position();
    EXPECT_NEAR(p.x, 3, 1e-5);
    // The map takes over the player's x and z but keeps its own height of 50; the player's 7 must
    // not reach it.
    EXPECT_NEAR(p.y, 50, 1e-5);
    EXPECT_NEAR(p.z, -4, 1e-5);
    Vec3 e = map.transform().eulerAngles();
    // Only the pitch is compared. Looking straight down, yaw and roll turn about the same axis, so
    // how the angles divide between them is not fixed.
    EXPECT_NEAR(e.x, 90, 1e-2);

    auto& services = w.system<AppServices>();
    services.setDeployment(std::make_shared<DeploymentSettings>(std::filesystem::path(Application::defaultDataDir())));
    LogCapture log;
    w.create("StoreButton").add<OpenLink>().Openchannel();
    ASSERT_EQ(services.openedUrls().size(), 1u);
    // A search that may only match at position 0, in other words a test that the address starts
    // with https.
    EXPECT_EQ(services.openedUrls()[0].rfind("https://", 0), 0u);
    EXPECT_EQ(log.count(LogLevel::Debug, "open url: https://"), 1);
    // Another scheme and an address containing a space are both turned down: each returns false
    // and logs one error, which makes the two counted below.
    EXPECT_FALSE(services.openUrl("file:///etc/passwd"));
    EXPECT_FALSE(services.openUrl("https://x y"));
    EXPECT_EQ(log.count(LogLevel::Error, "open url: refused"), 2);
}
