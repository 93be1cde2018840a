// The weapon controllers of data/animators driven the way the weapons drive them: their clips'
// events must carry a magazine reload and a shell-by-shell reload through to the end.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "tests/support/TestWorld.h"

namespace {

// Runs whole reloads on the real weapon controllers, with a small component standing in for the
// weapon. A reload starts as a crossfade; the clips' events then call handlers by name, and these
// move rounds out of the reserve and pick the next clip. The tests step a world until the cycle is
// over, then check the counts, the reload flag, the final state and the log. Controllers come from
// ZS_DATA_DIR, or from the relative data folder when that is unset or empty.
std::shared_ptr<AnimatorController> load(const std::string& file) {
    const char* d = std::getenv("ZS_DATA_DIR");
    Assets assets({d && *d ? std::filesystem::path(d) : std::filesystem::path("data")});
    std::string error;
    auto c = assets.load<AnimatorController>(file, error);
    EXPECT_TRUE(c) << error;
    return c;
}

// Ammunition moved by the reload events, as a weapon does it.
class Reloader : public Component {
public:
    int bulletsPerMag = 6;
    int loadedBullets = 0;
    int bulletsLeft = 0;
    // When false, the insertion handlers leave the IsEmpty parameter alone.
    bool hasLastFire = false;
    // Drops at each inserted shell and rises again at OnBeforeInsert, so false alone does not mean
    // that a shell-by-shell reload is over.
    bool isReloading = false;
    bool shellByShell = false;
    int sounds = 0;
    Ref<Animator> animator;

    // The names must match the events in the controller files: an event without a handler is
    // logged as a warning, and the reload tests expect none.
    static void describe(TypeBuilder<Reloader>& t) {
        t.name("Reloader")
            .handler("OnMagIn", &Reloader::OnMagIn)
            .handler("OnAmmoInsertion", &Reloader::OnAmmoInsertion)
            .handler("OnBeforeInsert", &Reloader::OnBeforeInsert)
            .handler("OnAfterInsert", &Reloader::OnAfterInsert)
            .handler("OnFirstAmmoInsert", &Reloader::OnFirstAmmoInsert)
            .handler("OnReloadEnd", &Reloader::OnReloadEnd)
            .handler("OnCaseOut", &Reloader::Sound)
            .handler("OnMagOut", &Reloader::Sound)
            .handler("OnBoltPulled", &Reloader::Sound)
            .handler("OnDraw", &Reloader::Sound)
            .handler("OnPump", &Reloader::Sound);
    }

    // Refused while a reload runs, when the weapon is full or when the reserve is empty.
    void startReload() {
        if (isReloading || loadedBullets >= bulletsPerMag || bulletsLeft <= 0) return;
        isReloading = true;
        if (!shellByShell)
            animator->crossFade("FPSHand|Reload", 0.01f);
        else
            animator->crossFade(loadedBullets <= 0 ? "FPSHand|ReloadStartEmpty" : "FPSHand|ReloadStart", 0.01f);
    }
    // Moves the smaller of reserve and free room: with 12 of 30 loaded and 10 left, room is 18, so
    // 10 move, giving 22 and 0.
    void OnMagIn() {
        const int n = std::min(bulletsLeft, bulletsPerMag - loadedBullets);
        bulletsLeft -= n;
        loadedBullets += n;
        if (hasLastFire) animator->setBool("IsEmpty", false);
    }
    // Moves one round without testing either count; the code that chooses the clips has to make
    // sure there is reserve and room.
    void OnAmmoInsertion() {
        isReloading = false;
        --bulletsLeft;
        ++loadedBullets;
        if (hasLastFire) animator->setBool("IsEmpty", false);
    }
    void OnBeforeInsert() { isReloading = true; }
    // Continues the cycle one shell at a time. Crossfading to a state that is already playing
    // restarts it and its events, so insertions can repeat until the weapon is full or the reserve
    // is gone.
    void OnAfterInsert() {
        if (loadedBullets >= bulletsPerMag)
            animator->crossFade("FPSHand|ReloadEnd", 0.01f);
        else if (bulletsLeft > 0)
            animator->crossFade("FPSHand|ReloadInsert", 0.01f);
        else
            animator->crossFade("FPSHand|ReloadEnd", 0.01f);
    }
    // With 0 loaded and 1 in reserve, nothing is left after the first shell, so this goes straight
    // to standing.
    void OnFirstAmmoInsert() { animator->crossFade(bulletsLeft > 0 ? "FPSHand|ReloadStart" : "FPSHand|Stand", 0.01f); }
    void OnReloadEnd() { isReloading = false; }
    void Sound() { ++sounds; }
};

// The world owns the returned component, so the reference must not outlive it.
Reloader& rig(TestWorld& w, const std::string& file) {
    registerAnimationTypes(TypeRegistry::instance());
    TypeRegistry::instance().add<Reloader>();
    auto& o = w.create("Weapon");
    auto& a = o.add<Animator>();
    a.controller = load(file);
    auto& r = o.add<Reloader>();
    r.animator = a;
    return r;
}

}  // namespace

TEST(WeaponControllers, ShellByShellReloadsInsertWhatFitsAndEndStanding) {
    struct Case {
        int loaded, reserve;
        float reloadSpeed;
        int loadedAfter, reserveAfter;
    };
    const Case cases[] = {
        {2, 10, 1, 6, 6},  // room for four
        {2, 3, 1, 5, 0},   // the reserve runs out first
        {0, 1, 1, 1, 0},   // empty with one shell: back to standing after it
        {0, 10, 1, 6, 4},  // empty start, then insertions
        {2, 10, 2, 6, 6},  // upgraded reload speed: the same cycle, faster
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loaded << " loaded, " << c.reserve << " in reserve");
        LogCapture log;
        TestWorld w;
        Reloader& r = rig(w, "animators/m870.json");
        r.shellByShell = true;
        r.loadedBullets = c.loaded;
        r.bulletsLeft = c.reserve;
        w.step();
        r.animator->setFloat("ReloadSpeed", c.reloadSpeed);
        r.startReload();
        float waited = 0;
        // Both conditions are needed because the flag falls between shells. The 20 second cap
        // stops a stuck cycle from hanging the test; the 10 second check below then fails.
        while ((r.isReloading || r.animator->currentStateName() != "FPSHand|Stand") && waited < 20) {
            w.step();
            waited += w.frameTime;
        }
        EXPECT_EQ(r.loadedBullets, c.loadedAfter);
        EXPECT_EQ(r.bulletsLeft, c.reserveAfter);
        EXPECT_FALSE(r.isReloading);
        EXPECT_EQ(r.animator->currentStateName(), "FPSHand|Stand");
        EXPECT_LT(waited, 10.0f);
        EXPECT_EQ(log.count(LogLevel::Warning), 0);
    }
}

TEST(WeaponControllers, MagazineReloadsTopUpAndFreeTheWeapon) {
    for (const char* file : {"animators/akm.json", "animators/mp5k.json", "animators/glock.json"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        TestWorld w;
        Reloader& r = rig(w, file);
        r.bulletsPerMag = 30;
        r.loadedBullets = 12;
        r.bulletsLeft = 10;
        r.hasLastFire = true;
        // Set beforehand so that the check below shows OnMagIn clearing it.
        r.animator->setBool("IsEmpty", true);
        r.startReload();
        w.simulate(3.0f);
        EXPECT_EQ(r.loadedBullets, 22);
        EXPECT_EQ(r.bulletsLeft, 0);
        EXPECT_FALSE(r.isReloading);
        EXPECT_FALSE(r.animator->getBool("IsEmpty"));
        EXPECT_EQ(r.animator->currentStateName(), "FPSHand|Stand");
        EXPECT_GE(r.sounds, 2);  // magazine out, bolt or slide
        EXPECT_EQ(log.count(LogLevel::Warning), 0);
    }
}

TEST(WeaponControllers, TheEmptyPoseFollowsIsEmptyOnThePistol) {
    TestWorld w;
    Reloader& r = rig(w, "animators/glock.json");
    w.step();
    r.animator->setBool("IsEmpty", true);
    w.simulate(0.2f);
    EXPECT_EQ(r.animator->currentStateName(), "FPSHand|StandEmpty");
    r.animator->crossFade("FPSHand|FireLast", 0.01f);
    // Cleared while the last shot is still fading in, so the clip must lead back to the loaded
    // pose.
    r.animator->setBool("IsEmpty", false);
    w.simulate(0.5f);
    EXPECT_EQ(r.animator->currentStateName(), "FPSHand|Stand");
}
