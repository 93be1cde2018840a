// Kit firearms: rounds and reserves, the automatic reload, dry fire and the change away, slot
// switching, several deflected projectiles per shot, infinite ammunition, non-player owners, the
// muzzle flash of overlapping shots, and firearms set up wrong.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "tests/kit/GunRig.h"

using Fieldcraft::Firearms;
using Fieldcraft::FirstPersonWeaponSway;

namespace {

/// Steps until the gun is ready to shoot again (or a second passed).
void untilReady(GunRig& r) {
    // Waits for the lock between shots and for a running reload, since either can hold the gun
    // back. After 120 steps it returns even if the gun is still not ready.
    for (int i = 0; i < 120 && (!r.gun->weaponReady || r.gun->isReloading); ++i) r.w.step();
}

// Maps angles from 0 to 360 onto -180 to 180. A deflection of -2 degrees is reported as 358 and
// would otherwise count as an enormous one.
float signedAngle(float a) { return a > 180 ? a - 360 : a; }

}  // namespace

// The magazine is empty after the shot, so the reload asks for 32: 100 - 32 leaves 68, 40 - 32
// leaves 8, and a reserve of 10 gives all it has.
TEST(KitFirearms, LastRoundStartsTheAutomaticReload) {
    struct Case {
        int reserve;
        int magazineAfter;
        int reserveAfter;
    } cases[] = {{100, 32, 68}, {10, 10, 0}, {40, 32, 8}};
    for (const Case& c : cases) {
        GunRigOptions o;
        o.reserves = {c.reserve};
        GunRig r(o);
        r.gun->projectiles[0].currentAmmo = 1;
        r.gun->StartShooting();
        EXPECT_EQ(r.gun->currentSlot().currentAmmo, 0);
        EXPECT_TRUE(r.gun->isReloading) << "at once";
        r.w.simulate(1.5f);
        EXPECT_FALSE(r.gun->isReloading);
        EXPECT_EQ(r.gun->currentSlot().currentAmmo, c.magazineAfter) << c.reserve;
        EXPECT_EQ(r.pack->count(0), c.reserveAfter);
        EXPECT_EQ(r.hud->shownAmmo, c.magazineAfter);
        EXPECT_EQ(r.hud->shownReserve, c.reserveAfter);
    }
}

// With room for 12 and only 5 in reserve, all 5 move: 20 + 5 = 25. A magazine of 15 where 10 are
// allowed is refused, and the surplus does not flow back into the reserve. Full magazines and
// empty reserves are refused too.
TEST(KitFirearms, ReloadMovesWhatFitsAndRefusesAFullerMagazine) {
    struct Case {
        int maxAmmo, magazine, reserve;
        bool starts;
        int magazineAfter, reserveAfter;
    } cases[] = {
        {32, 20, 5, true, 25, 0},
        {10, 15, 50, false, 15, 50},
        {32, 32, 50, false, 32, 50},
        {32, 20, 0, false, 20, 0},
    };
    for (const Case& c : cases) {
        GunRigOptions o;
        o.reserves = {c.reserve};
        GunRig r(o);
        r.gun->maxAmmo = c.maxAmmo;
        r.gun->projectiles[0].currentAmmo = c.magazine;
        r.gun->StartReloading();
        EXPECT_EQ(r.gun->isReloading, c.starts) << c.magazine << " of " << c.maxAmmo;
        r.w.simulate(1.0f);
        EXPECT_EQ(r.gun->currentSlot().currentAmmo, c.magazineAfter);
        EXPECT_EQ(r.pack->count(0), c.reserveAfter);
    }
}

// A missing clip or sound is left out of the comparison instead of counting as zero seconds; with
// only a 0.4 s sound the reload takes 0.4 s. With neither, a short fixed time of 0.15 s remains.
TEST(KitFirearms, ReloadTakesTheShorterOfClipAndSound) {
    struct Case {
        float clip;      // 0: no reload clip
        float sound;     // 0: no reload sound
        float seconds;
    } cases[] = {{0.5f, 0, 0.5f}, {0.5f, 0.3f, 0.3f}, {0.2f, 0.8f, 0.2f}, {0, 0.4f, 0.4f}, {0, 0, 0.15f}};
    for (const Case& c : cases) {
        GunRigOptions o;
        // An empty clip name is how the view is told that it has no reload animation.
        if (c.clip == 0) o.view["reloadClip"] = {{"name", ""}};
        GunRig r(o);
        if (c.clip > 0) r.view->reloadClip.length = c.clip;
        // The sound is silence of the wanted length: at 10000 samples a second, 0.3 s takes 3000
        // samples.
        if (c.sound > 0)
            r.gun->reloadSFX = AudioClip::fromSamples(std::vector<std::int16_t>(std::size_t(c.sound * 10000)), 1, 10000, "r");
        r.gun->projectiles[0].currentAmmo = 0;
        r.gun->StartReloading();
        // Checked 0.05 s before and 0.05 s after the expected end, so a reload of 0.3 s must still
        // run at 0.25 s and be over at 0.35 s.
        r.w.simulate(c.seconds - 0.05f);
        EXPECT_TRUE(r.gun->isReloading) << c.clip << " " << c.sound;
        r.w.simulate(0.1f);
        EXPECT_FALSE(r.gun->isReloading) << c.clip << " " << c.sound;
    }
}

// Magazine and reserve are both empty, so no reload can help. The lock must end between 0.7 s and
// 0.8 s, and the manager still holds the first weapon while it lasts.
TEST(KitFirearms, DryFireClicksLocksForThreeQuartersThenChangesAway) {
    GunRigOptions o;
    o.reserves = {0};
    o.spare = true;
    GunRig r(o);
    r.gun->projectiles[0].currentAmmo = 0;
    r.gun->StartShooting();
    EXPECT_FALSE(r.gun->weaponReady);
    EXPECT_TRUE(r.projectiles().empty());
    r.w.simulate(0.7f);
    EXPECT_FALSE(r.gun->weaponReady);
    EXPECT_EQ(r.manager->currentIndex, 0);
    r.w.simulate(0.1f);
    EXPECT_TRUE(r.gun->weaponReady);
    r.w.simulate(2.0f);
    EXPECT_EQ(r.manager->currentIndex, 1) << "changed to the spare, which still has rounds";
    EXPECT_TRUE(r.spare->object().activeSelf());
    EXPECT_FALSE(r.gun->object().activeSelf());
}

// The rounds are moved when the reload finishes, into whichever slot is current by then. The
// second slot draws on its own reserve, 3 + 7 = 10, and the first slot and its reserve of 100 stay
// as they were.
TEST(KitFirearms, SlotSwitchDuringAReloadFillsTheNewSlot) {
    GunRigOptions o;
    o.reserves = {100, 7};
    o.gun["projectiles"] = {{{"ammoIndex", 0}, {"currentAmmo", 0}}, {{"ammoIndex", 1}, {"currentAmmo", 3}}};
    GunRig r(o);
    r.gun->StartReloading();
    ASSERT_TRUE(r.gun->isReloading);
    EXPECT_TRUE(r.gun->SwitchProjectileType());
    r.w.simulate(1.0f);
    EXPECT_EQ(r.gun->projectiles[0].currentAmmo, 0);
    EXPECT_EQ(r.gun->projectiles[1].currentAmmo, 10);
    EXPECT_EQ(r.pack->count(0), 100);
    EXPECT_EQ(r.pack->count(1), 0);
}

TEST(KitFirearms, SlotsCycleAndASingleSlotStays) {
    GunRigOptions o;
    o.gun["projectiles"] = {{{"currentAmmo", 1}}, {{"currentAmmo", 2}}, {{"currentAmmo", 3}}};
    GunRig r(o);
    std::vector<int> order{r.gun->projectileIndex};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(r.gun->SwitchProjectileType());
        order.push_back(r.gun->projectileIndex);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
    // The slot is the array element itself: a change through it is the slot's.
    r.gun->currentSlot().currentAmmo = 9;
    EXPECT_EQ(r.gun->projectiles[0].currentAmmo, 9);
    // The last switch came back to slot 0 while it held 1 round. Writing 9 straight into the slot
    // does not tell the HUD.
    EXPECT_EQ(r.hud->shownAmmo, 1) << "the HUD refreshed on the switch";

    GunRig single;
    EXPECT_FALSE(single.gun->SwitchProjectileType());
    EXPECT_EQ(single.gun->projectileIndex, 0);
}

TEST(KitFirearms, EightProjectilesEachDeflectedAndTheMuzzleBackAtItsAngles) {
    GunRigOptions o;
    o.gun["projectilesPerShot"] = 8;
    GunRig r(o);
    const int before = r.gun->currentSlot().currentAmmo;
    Transform& muzzle = *r.gun->projectileOuter;
    // Taken before the shot, because each projectile turns the muzzle for a moment; if it were not
    // turned back, the deflections would add up from shot to shot.
    const Vec3 native = r.gun->nativeOuterAngles;
    r.gun->StartShooting();
    auto shots = r.projectiles();
    ASSERT_EQ(shots.size(), 8u);
    EXPECT_EQ(r.gun->currentSlot().currentAmmo, before - 1) << "one round per shot";
    // Compares every pair, so two pellets sharing one deflection are found even if they did not
    // leave one after the other.
    for (std::size_t i = 0; i < shots.size(); ++i)
        for (std::size_t j = i + 1; j < shots.size(); ++j)
            EXPECT_GT(angle(shots[i]->transform().rotation(), shots[j]->transform().rotation()), 1e-4f);
    const Vec3 after = muzzle.localEulerAngles();
    EXPECT_NEAR((after - native).magnitude(), 0, 1e-3f);
}

// A dispersion of 50 allows 50 / 25 = 2 degrees sideways and 1.2 times as much, 2.4 degrees, up
// and down.
TEST(KitFirearms, DeflectionStaysWithinDispersionOverTwentyFive) {
    // Every pellet is aimed at the point under the crosshair afresh, then deflected.
    GunRigOptions o;
    o.gun["projectilesPerShot"] = 8;
    // Shots per minute, so only 0.01 s lies between two of them and the 40 shots go quickly. The
    // magazine of 100 outlasts them, so no reload interrupts the series.
    o.gun["rateOfFire"] = 6000;
    o.gun["maxAmmo"] = 100;
    o.gun["minCameraShake"] = 0;  // the camera's kick would move the point under the crosshair
    o.gun["maxCameraShake"] = 0;
    GunRig r(o);
    r.gun->projectiles[0].currentAmmo = 100;
    r.gun->dispersion = 50;
    Transform& muzzle = *r.gun->projectileOuter;
    // Worked out once for all shots, which holds only because the camera does not move; that is
    // why its shake is set to zero above.
    const Quat aimed = Quat::lookRotation(r.cam->aimPoint(muzzle.position()) - muzzle.position());
    float maxYaw = 0, maxPitch = 0;
    for (int shot = 0; shot < 40; ++shot) {
        untilReady(r);
        // The view's spread update rewrites the dispersion every frame; hold it at 50.
        r.gun->dispersion = 50;
        r.gun->StartShooting();
    }
    for (Projectile* p : r.projectiles()) {
        // Removing the aimed rotation first leaves just the deflection, whatever direction the gun
        // points in.
        const Vec3 e = (aimed.inverse() * p->transform().rotation()).eulerAngles();
        maxPitch = std::max(maxPitch, std::abs(signedAngle(e.x)));
        maxYaw = std::max(maxYaw, std::abs(signedAngle(e.y)));
        EXPECT_LE(std::abs(signedAngle(e.x)), 2.4f + 1e-2f);
        EXPECT_LE(std::abs(signedAngle(e.y)), 2.0f + 1e-2f);
    }
    // The lower bounds keep the test from passing with a spread that is far too narrow. They rely
    // on 320 pellets coming close to the edges.
    EXPECT_GT(maxPitch, 2.0f) << "the vertical reach is 1.2 times the sideways one";
    EXPECT_GT(maxYaw, 1.6f);
}

// Shots cost nothing and work from an empty magazine, but a reload asked for still moves real
// rounds: 10 go in and the reserve drops from 30 to 20.
TEST(KitFirearms, InfiniteAmmunitionNeverEmpties) {
    GunRigOptions o;
    o.gun["infiniteAmmo"] = true;
    o.gun["maxAmmo"] = 10;
    o.reserves = {30};
    GunRig r(o);
    r.gun->projectiles[0].currentAmmo = 0;
    // A value the HUD would never show, so the 0 expected below proves that the shot refreshed the
    // display.
    r.hud->shownAmmo = -1;
    r.gun->StartShooting();
    EXPECT_EQ(r.projectiles().size(), 1u);
    EXPECT_EQ(r.gun->currentSlot().currentAmmo, 0);
    EXPECT_EQ(r.hud->shownAmmo, 0) << "still shown";
    EXPECT_FALSE(r.gun->isReloading) << "no automatic reload";
    EXPECT_FALSE(r.gun->isEmpty());
    untilReady(r);
    r.gun->StartReloading();
    EXPECT_TRUE(r.gun->isReloading) << "a requested reload still runs";
    r.w.simulate(1.0f);
    EXPECT_EQ(r.gun->currentSlot().currentAmmo, 10);
    EXPECT_EQ(r.pack->count(0), 20);
}

TEST(KitFirearms, NonPlayerOwnerFiresRegardless) {
    GunRigOptions o;
    o.npc = true;
    o.gun["firingModes"] = {"Single"};
    GunRig r(o);
    r.gun->projectiles[0].currentAmmo = 0;
    // Empty and marked as reloading: each of these alone would stop a player's gun. A non-player
    // owner must get past both.
    r.gun->isReloading = true;
    int fired = 0;
    for (int i = 0; i < 5; ++i) {
        untilReady(r);
        // The lock is lifted by hand before every shot, so five calls must give exactly five
        // projectiles.
        r.gun->weaponReady = true;
        r.gun->StartShooting();
        fired = int(r.projectiles().size());
    }
    EXPECT_EQ(fired, 5);
    EXPECT_EQ(r.gun->currentSlot().currentAmmo, 0);
    // The gun was given only "Single"; for a non-player owner it is changed to automatic fire all
    // the same.
    EXPECT_EQ(r.gun->firingMode, FiringMode::Automatic);
}

TEST(KitFirearms, MuzzleLightOfOverlappingShots) {
    GunRigOptions o;
    o.npc = true;
    o.gun["rateOfFire"] = 600;  // 0.1 s between shots
    GunRig r(o);
    SceneObject& muzzle = r.gun->projectileOuter->object();
    auto& particle = muzzle.add<ParticleSystem>();
    // The particle's lifetime is also how long the light stays on, here 0.2 s, twice the time
    // between two shots.
    particle.startLifetime = 0.2f;
    auto& light = muzzle.add<Light>();
    r.gun->shotParticle = Ref<ParticleSystem>(particle);
    r.gun->shotLight = Ref<Light>(light);
    light.enabled = false;
    r.gun->StartShooting();
    EXPECT_TRUE(light.enabled);
    untilReady(r);
    r.gun->StartShooting();  // about 0.1 s later
    EXPECT_TRUE(light.enabled);
    // The second shot falls at about 0.1 s, so this reaches about 0.23 s. The light is off
    // already: the first flash's end at 0.2 s switches it off, and the second shot does not extend
    // it to 0.3 s.
    r.w.simulate(0.13f);     // the first flash's time is up, in the middle of the second's
    EXPECT_FALSE(light.enabled);
    r.w.simulate(0.2f);
    EXPECT_FALSE(light.enabled);
}

TEST(KitFirearms, FirearmsSetUpWrongSayWhatIsMissing) {
    {
        // Created before the rig, so that messages written while the gun starts are counted as
        // well.
        LogCapture log;
        GunRig r;
        r.gun->projectiles[0].projectileObject.reset();
        const int before = r.gun->currentSlot().currentAmmo;
        r.gun->StartShooting();
        EXPECT_EQ(log.count(LogLevel::Error, "ERROR: Projectile is not setup! Error in: Gun"), 1);
        EXPECT_EQ(r.gun->currentSlot().currentAmmo, before - 1) << "the shot still costs a round";
        EXPECT_FALSE(r.gun->weaponReady) << "and starts its lock";
    }
    {
        LogCapture log;
        GunRigOptions o;
        o.gun["projectiles"] = nlohmann::json::array();
        GunRig r(o);
        // Firing and reloading are both tried in three separate frames; with no slot to work on,
        // each call has to return without touching one and without repeating the message.
        for (int i = 0; i < 3; ++i) {
            r.gun->StartShooting();
            r.gun->StartReloading();
            r.w.step();
        }
        EXPECT_TRUE(r.projectiles().empty());
        EXPECT_FALSE(r.gun->SwitchProjectileType());
        EXPECT_EQ(log.count(LogLevel::Error), 1) << "one line, however often it is asked to fire";
        // Together with the total of one above, this shows that the only error is the one naming
        // the missing slots.
        EXPECT_EQ(log.count(LogLevel::Error, "no projectile slots"), 1);
    }
}
