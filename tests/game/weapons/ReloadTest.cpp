// Reloading through the shipped animator controllers: magazine and shell-by-shell cycles and their
// numbers, ignored requests, the insertion gap, drawing and putting away, the reload speed, and the
// model components' sounds.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "game/weapons/AKM.h"
#include "game/weapons/Glock.h"
#include "game/weapons/M870.h"
#include "game/weapons/MP5K.h"
#include "tests/game/weapons/WeaponRig.h"

using weapontest::WeaponRig;

namespace {

// Sets the counts directly, so it has to run after the rig's constructor, whose first step gives
// the weapon a fresh load and would overwrite them.
void makeShotgun(WeaponRig& r, int perMag, int loaded, int reserve) {
    r.gun->reloadType = ReloadType::INSERTION;
    r.gun->bulletsPerMag = perMag;
    r.gun->loadedBullets = loaded;
    r.gun->bulletsLeft = reserve;
}

/// Presses "Reload" and steps for `seconds`, noting every state the animator passes through.
std::vector<std::string> reload(WeaponRig& r, float seconds) {
    // Holds one entry per change of state, so a state entered again after another one appears
    // twice. States are sampled once per frame after the step, and one that starts and ends within
    // a single step is not seen.
    std::vector<std::string> states;
    r.w.input().tapButton("Reload");
    for (float t = 0; t < seconds; t += r.w.frameTime) {
        r.w.step();
        std::string s = r.state();
        if (states.empty() || states.back() != s) states.push_back(s);
    }
    return states;
}

bool visited(const std::vector<std::string>& states, const char* state) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

}  // namespace

// The magazine has room for 30 - 12 = 18 rounds but the reserve holds only 10, so the reload ends
// at 12 + 10 = 22 with nothing left.
TEST(WeaponReload, AMagazineReloadTopsUpFromTheReserveAndBothComponentsHearTheEvents) {
    WeaponRig r("animators/akm.json");
    // Added to the gun's own object, next to WeaponBase, so that the animator's events reach both:
    // one moves the rounds, the other plays the sounds.
    auto& akm = r.gunObject->add<AKM>();
    akm.soundManager = *r.sounds;
    akm.magOutSound = r.load<AudioClip>("sounds/mag_out.wav");
    akm.magInSound = r.load<AudioClip>("sounds/mag_in.wav");
    akm.boltSound = r.load<AudioClip>("sounds/bolt_pull.wav");
    r.gun->bulletsPerMag = 30;
    r.gun->loadedBullets = 12;
    r.gun->bulletsLeft = 10;
    r.w.input().tapButton("Reload");
    r.w.step();
    EXPECT_TRUE(r.gun->IsReloading());
    // `state()` names the state being faded to, so the reload shows here even while the blend from
    // the previous pose is still running.
    EXPECT_EQ(r.state(), "FPSHand|Reload");
    r.pull();  // no firing while the magazine is out
    EXPECT_EQ(r.gun->loadedBullets, 12);
    r.w.simulate(3);
    EXPECT_EQ(r.gun->loadedBullets, 22);
    EXPECT_EQ(r.gun->bulletsLeft, 0);
    EXPECT_EQ(r.ammoLabel->text, "22 / 0");
    EXPECT_FALSE(r.gun->IsReloading());
    // Exactly one voice each: a clip event raised twice, or heard by two players of the same
    // sound, would show here.
    EXPECT_EQ(r.played("mag_out"), 1);
    EXPECT_EQ(r.played("mag_in"), 1);
    EXPECT_EQ(r.played("bolt_pull"), 1);
}

TEST(WeaponReload, RequestsThatCannotDoAnythingAreIgnored) {
    struct Case {
        int loaded, reserve;
    };
    // A full magazine, an empty reserve, and a magazine already holding one more than the 30 it is
    // meant for. The last must neither start a reload nor hand the extra round back.
    for (const Case c : {Case{30, 10}, Case{12, 0}, Case{31, 5}}) {
        WeaponRig r;
        r.gun->loadedBullets = c.loaded;
        r.gun->bulletsLeft = c.reserve;
        const auto states = reload(r, 0.5f);
        EXPECT_FALSE(r.gun->IsReloading());
        // A single entry means the animator never left Stand, not even for a fade that was broken
        // off.
        EXPECT_EQ(states, std::vector<std::string>{"FPSHand|Stand"}) << c.loaded << " " << c.reserve;
        EXPECT_EQ(r.gun->loadedBullets, c.loaded);
        EXPECT_EQ(r.played("mag_in"), 0);
    }
}

TEST(WeaponReload, ShellByShellInsertsWhatFitsAndWhatTheReserveHolds) {
    struct Case {
        int loaded, reserve;
        int endLoaded, endReserve;
        const char* lastState;
    };
    // With six places in the tube, 2 loaded and 10 in reserve, four shells fit: 6 loaded, 6 left.
    // With only 3 in reserve the reserve runs out first: 5 loaded, 0 left. Both limits are tried
    // again from an empty tube.
    for (const Case c : {Case{2, 10, 6, 6, "FPSHand|Stand"}, Case{2, 3, 5, 0, "FPSHand|Stand"},
                         Case{0, 10, 6, 4, "FPSHand|Stand"}, Case{0, 1, 1, 0, "FPSHand|Stand"}}) {
        WeaponRig r("animators/m870.json");
        makeShotgun(r, 6, c.loaded, c.reserve);
        // Eight seconds must cover the start, up to six shells and the end, since the checks below
        // expect the whole cycle to be over.
        const auto states = reload(r, 8);
        EXPECT_EQ(r.gun->loadedBullets, c.endLoaded) << c.loaded << " " << c.reserve;
        EXPECT_EQ(r.gun->bulletsLeft, c.endReserve) << c.loaded << " " << c.reserve;
        EXPECT_FALSE(r.gun->IsReloading());
        EXPECT_EQ(states.back(), c.lastState);
        // The first entry is taken one frame after the key press and shows which start the
        // animator chose: an empty tube has its own opening state.
        EXPECT_EQ(states[0], c.loaded ? "FPSHand|ReloadStart" : "FPSHand|ReloadStartEmpty");
        EXPECT_EQ(r.ammoLabel->text, fmt::format("{} / {}", c.endLoaded, c.endReserve));
    }
}

// Neither ReloadInsert nor ReloadEnd may appear, so the one shell has to go in during
// ReloadStartEmpty itself. With the reserve then spent, the animator returns straight to Stand.
TEST(WeaponReload, AnEmptyShellReloadWithOneShellLeftGoesBackToStand) {
    WeaponRig r("animators/m870.json");
    makeShotgun(r, 6, 0, 1);
    const auto states = reload(r, 3);
    EXPECT_EQ(states, (std::vector<std::string>{"FPSHand|ReloadStartEmpty", "FPSHand|Stand"}));
    EXPECT_EQ(r.gun->loadedBullets, 1);
    EXPECT_FALSE(r.gun->IsReloading());
}

// A tube the first shell fills ends the reload there instead of pushing more shells in.
TEST(WeaponReload, AOneRoundTubeIsNeverOverfilled) {
    WeaponRig r("animators/m870.json");
    makeShotgun(r, 1, 0, 5);
    const auto states = reload(r, 4);
    EXPECT_EQ(r.gun->loadedBullets, 1);
    // One shell moved, 5 - 1 = 4. Shells remain in reserve, so it is the full tube that stops the
    // cycle, and it leaves through ReloadEnd rather than directly to Stand.
    EXPECT_EQ(r.gun->bulletsLeft, 4);
    EXPECT_TRUE(visited(states, "FPSHand|ReloadEnd"));
    EXPECT_FALSE(visited(states, "FPSHand|ReloadInsert"));
    EXPECT_EQ(states.back(), "FPSHand|Stand");
    EXPECT_FALSE(r.gun->IsReloading());
}

TEST(WeaponReload, AShotBetweenTwoInsertionsCutsTheReloadShort) {
    WeaponRig r("animators/m870.json");
    makeShotgun(r, 6, 2, 10);
    // The fire timer is run up first, so that the later shot depends on the reload's state and not
    // on the time since the last shot.
    r.ready();
    r.w.input().tapButton("Reload");
    // Stops on the very frame the third shell is counted, which is where the gap begins. The limit
    // of 300 steps keeps a reload that never inserts from hanging the test; the assertion below
    // then fails.
    for (int i = 0; i < 300 && r.gun->loadedBullets < 3; ++i) r.w.step();
    ASSERT_EQ(r.gun->loadedBullets, 3);
    EXPECT_FALSE(r.gun->IsReloading());  // the gap after a shell went in
    r.pull();
    EXPECT_EQ(r.gun->loadedBullets, 2);
    // Time enough for more shells to go in if the reload were still alive. One shell came out of
    // the reserve (10 - 1 = 9) and one was fired (3 - 1 = 2), and neither number may move again.
    r.w.simulate(3);
    EXPECT_EQ(r.gun->loadedBullets, 2);
    EXPECT_EQ(r.gun->bulletsLeft, 9);
    EXPECT_FALSE(r.gun->IsReloading());
    EXPECT_EQ(r.state(), "FPSHand|Stand");
}

TEST(WeaponReload, DrawingShowsTheNameAndAmmoAndEnablesAtTheEndOfTheFrame) {
    WeaponRig r("animators/akm.json");
    r.gun->weaponName = "AKM";
    r.gun->weaponType = WeaponType::ASSAULT_RIFLE;
    // Disabled by hand first, so that the enabling seen after the step can only come from `Draw`.
    r.gun->setIsEnabled(false);
    r.gun->Draw();
    // `Draw` leaves its visible work to the coming frame: right after the call the weapon is still
    // disabled and the label still empty.
    EXPECT_FALSE(r.gun->IsEnabled());
    EXPECT_EQ(r.nameLabel->text, "");
    r.w.step();
    EXPECT_TRUE(r.gun->IsEnabled());
    EXPECT_EQ(r.nameLabel->text, "AKM(ASSAULT_RIFLE)");
    EXPECT_EQ(r.ammoLabel->text, "30 / 45");
    EXPECT_EQ(r.animator->currentStateName(), "FPSHand|Draw");
}

TEST(WeaponReload, AWeaponWithAnEmptyPoseShowsItWhenDrawnEmptyUntilRefilled) {
    // The same empty pistol with and without the empty pose. Only `hasLastFire` differs, and the
    // animator's "IsEmpty" flag has to follow it.
    for (bool hasLastFire : {true, false}) {
        WeaponRig r("animators/glock.json");
        r.gun->hasLastFire = hasLastFire;
        r.gun->bulletsPerMag = 12;
        r.gun->loadedBullets = 0;
        r.gun->bulletsLeft = 20;
        r.gun->Draw();
        r.w.simulate(1);
        EXPECT_EQ(r.animator->getBool("IsEmpty"), hasLastFire);
        EXPECT_EQ(r.state(), hasLastFire ? "FPSHand|StandEmpty" : "FPSHand|Stand");
        // The refill has to clear the flag and return to Stand from either pose, so both runs
        // share the checks that follow.
        reload(r, 2.5f);
        EXPECT_FALSE(r.animator->getBool("IsEmpty"));
        EXPECT_EQ(r.gun->loadedBullets, 12);
        EXPECT_EQ(r.state(), "FPSHand|Stand");
    }
}

TEST(WeaponReload, PutAwayMidReloadAndDrawnAgainTheWeaponIsReady) {
    WeaponRig r("animators/akm.json");
    r.gun->loadedBullets = 5;
    r.gun->bulletsLeft = 40;
    reload(r, 0.5f);
    ASSERT_TRUE(r.gun->IsReloading());
    // `Unload` switches the whole object off and clears the reloading and enabled flags at once,
    // with no frame in between.
    r.gun->Unload();
    EXPECT_FALSE(r.gunObject->activeSelf());
    EXPECT_FALSE(r.gun->IsReloading());
    EXPECT_FALSE(r.gun->IsEnabled());
    r.w.simulate(2);  // the abandoned clip raises nothing while away
    EXPECT_EQ(r.gun->loadedBullets, 5);
    r.gunObject->setActive(true);
    r.gun->Draw();
    r.w.simulate(0.7f);
    EXPECT_TRUE(r.gun->IsEnabled());
    EXPECT_FALSE(r.gun->IsReloading());
    EXPECT_EQ(r.gun->loadedBullets, 5);
    // Firing proves that the weapon really works again and is not merely flagged as enabled. It
    // also takes the magazine to 4, so the last reload moves 26 rounds and leaves 40 - 26 = 14.
    r.ready();
    r.pull();
    EXPECT_EQ(r.gun->loadedBullets, 4);
    reload(r, 3);
    EXPECT_EQ(r.gun->loadedBullets, 30);
    EXPECT_EQ(r.gun->bulletsLeft, 14);
}

TEST(WeaponReload, ReloadSpeedIsOnePlusTheUpgradeAndSpeedsTheCycleUp) {
    struct Case {
        float factor;
        int level;
        float speed;
    };
    // The speed is 1 + factor × level: a factor of 0.5 at level 3 gives 1 + 1.5 = 2.5, and level 0
    // leaves the normal speed whatever the factor.
    for (const Case c : {Case{1, 0, 1}, Case{0.5f, 3, 2.5f}, Case{1, 1, 2}}) {
        WeaponRig r("animators/akm.json");
        r.gun->upgradeReloadFactor = c.factor;
        r.gun->upgradeReload = c.level;
        r.gun->loadedBullets = 0;
        // The animator parameter is read only after a frame has run with the new upgrade values.
        r.w.step();
        EXPECT_EQ(r.animator->getFloat("ReloadSpeed"), c.speed);
        // The clip raises OnMagIn at 1.35 s of clip time.
        reload(r, 1.35f / c.speed - 0.05f);
        EXPECT_EQ(r.gun->loadedBullets, 0);
        // Looks 0.05 s to either side of the event. At speed 2.5 it falls at 1.35 / 2.5 = 0.54 s,
        // so the magazine is still empty at about 0.49 s and full at about 0.59 s.
        r.w.simulate(0.1f);
        EXPECT_EQ(r.gun->loadedBullets, 30);
    }
}

TEST(WeaponReload, ModelComponentsPlayTheirClipForEachEventTheyAnswer) {
    struct Case {
        const char* type;
        const char* event;
        const char* clip;  ///< empty: the component does not answer the event
    };
    const Case cases[] = {
        {"AKM", "OnDraw", "bolt_pull"},       {"AKM", "OnMagOut", "mag_out"},     {"AKM", "OnMagIn", "mag_in"},
        {"AKM", "OnBoltPulled", "bolt_pull"}, {"AKM", "OnPump", ""},              {"MP5K", "OnDraw", "bolt_pull"},
        {"MP5K", "OnMagIn", "mag_in"},        {"MP5K", "OnAmmoInsertion", ""},    {"Glock", "OnDraw", "slide_draw"},
        {"Glock", "OnBoltPulled", "slide_pull"}, {"Glock", "OnMagOut", "mag_out"}, {"M870", "OnAmmoInsertion", "shell_insert"},
        {"M870", "OnPump", "pump"},           {"M870", "OnMagIn", ""},            {"M870", "OnDraw", ""},
    };
    for (const Case& c : cases) {
        WeaponRig r;
        // A separate object carrying nothing but the model component, so the number of receivers
        // is not raised by the components on the gun.
        auto& o = r.w.create("Model");
        auto clip = [&](const char* file) { return r.load<AudioClip>(fmt::format("sounds/{}.wav", file)); };
        const std::string type = c.type;
        if (type == "AKM" || type == "MP5K") {
            // Generic because the two types are set up through members of the same names; one body
            // serves both.
            auto set = [&](auto& m) {
                m.soundManager = *r.sounds;
                m.magOutSound = clip("mag_out");
                m.magInSound = clip("mag_in");
                m.boltSound = clip("bolt_pull");
            };
            if (type == "AKM") {
                set(o.add<AKM>());
            } else {
                set(o.add<MP5K>());
            }
        } else if (type == "Glock") {
            auto& m = o.add<Glock>();
            m.soundManager = *r.sounds;
            m.magOutSound = clip("mag_out");
            m.magInSound = clip("mag_in");
            m.slideReleasedSound = clip("slide_pull");
            m.slideDrawSound = r.load<AudioClip>("sounds/case_drop.wav");
        } else {
            auto& m = o.add<M870>();
            m.soundManager = *r.sounds;
            m.insertSound = clip("shell_insert");
            m.pumpSound = clip("pump");
        }
        // The Glock's draw sound stands in as case_drop so that it differs from the slide release.
        const std::string expected = std::string(c.clip) == "slide_draw" ? "case_drop" : c.clip;
        // The event is sent by hand, without an animator, and the return value tells how many
        // components answered it.
        const int receivers = o.sendMessage(c.event);
        EXPECT_EQ(receivers, expected.empty() ? 0 : 1) << c.type << " " << c.event;
        // The journal is read after a frame has passed, so that a sound requested by the event has
        // been started.
        r.w.step();
        const auto& journal = r.w.system<AudioSystem>().silent()->journal();
        // Has to be an ASSERT: `journal[0]` below would read past the end of an empty journal.
        // Each case builds a new rig, so nothing played by an earlier case is counted.
        ASSERT_EQ(journal.size(), expected.empty() ? 0u : 1u) << c.type << " " << c.event;
        if (!expected.empty()) {
            EXPECT_NE(journal[0].clip.find(expected), std::string::npos) << c.type << " " << c.event;
        }
    }
}
