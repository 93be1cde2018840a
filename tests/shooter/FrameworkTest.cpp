// The shooter framework's firing pipeline and services: the fire-rate lock and bursts, projectiles
// (mask, damage through the damage base, surface effects), the weapons manager's busy rule, weapon
// changes and reset, the controller's published speed factor, the aim point and the backpack.
#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "shooter/AmmoBackpack.h"
#include "shooter/FPSController.h"
#include "shooter/IWeaponView.h"
#include "shooter/PlayerCamera.h"
#include "shooter/Projectile.h"
#include "shooter/ShooterInput.h"
#include "shooter/ShooterTypes.h"
#include "shooter/ShooterWeapon.h"
#include "shooter/WeaponHolder.h"
#include "tests/support/TestWorld.h"

namespace {

// Fires the framework's weapons, projectiles, cameras and controllers in headless worlds and
// checks the results by counters and positions. For the weapon tests a fixture builds a player
// with two counting weapons under one manager, each with a view that only counts its calls. Shots
// start either by a direct call on the weapon or by a held button that the manager turns into
// calls. The remaining tests build just the objects they need. Input is set before a step, because
// it takes effect when the world's frames run.
class Shooter : public DamageHandler {
public:
    bool isPlayer() const override { return true; }
};

/// A weapon that counts its shots (second stages) instead of spawning anything.
class CountingWeapon : public ShooterWeapon {
public:
    // Raised in the second stage, so it counts shots really fired, each one of a burst included.
    int shots = 0;
    bool reloading = false;
    // Raised on each call, even one the weapon then refuses, so zero proves that nobody asked it
    // to fire.
    int starts = 0;
    void SecondStageShooting() override {
        ++shots;
        ShooterWeapon::SecondStageShooting();
    }
    void StartShooting() override {
        ++starts;
        ShooterWeapon::StartShooting();
    }
    bool isReloadingNow() const override { return reloading; }
};

// Nothing hands this view to its weapon: it sits on a child object, and the weapon has to find it
// there through the interface. It never reports itself busy, so it cannot hold up firing or a
// weapon change.
class FakeView : public Component, public IWeaponView {
public:
    int fires = 0, dropins = 0, dropouts = 0, resets = 0;
    void PlayFireAnimation() override { ++fires; }
    void DropinAnimation() override { ++dropins; }
    void DropoutAnimation() override { ++dropouts; }
    bool viewBusy() const override { return false; }
    void unzoomActive() override {}
    void resetAll() override { ++resets; }
};

// The tree is Player, then Holder with the manager, then weapons A and B, each with a Muzzle and a
// View child. The raw pointers refer to objects owned by the world, so they are good only while
// the fixture lives.
struct Armed {
    TestWorld w;
    SceneObject* player;
    CountingWeapon* weapons[2];
    FakeView* views[2];
    WeaponHolder* manager = nullptr;

    explicit Armed(FiringMode mode = FiringMode::Automatic, float rate = 600) {
        // Everything is staged and wired first and made live together by commitStaged, so the
        // manager already has its weapon list, and the weapons their settings, when they come
        // alive.
        player = &w.createStaged("Player");
        player->add<Shooter>();
        SceneObject& holder = w.createStaged("Holder", player);
        for (int i = 0; i < 2; ++i) {
            SceneObject& g = w.createStaged(i == 0 ? "A" : "B", &holder);
            auto& weapon = g.add<CountingWeapon>();
            weapon.weaponName = g.name;
            weapon.firingModes = {mode};
            weapon.rateOfFire = rate;
            weapon.projectileOuter = Ref<Transform>(w.createStaged("Muzzle", &g).transform());
            views[i] = &w.createStaged("View", &g).add<FakeView>();
            weapons[i] = &weapon;
        }
        manager = &holder.add<WeaponHolder>();
        // The order sets the slots: A is index 0 and B is index 1, the one the Weapon2 button
        // picks.
        manager->weapons = {Ref<ShooterWeapon>(weapons[0]), Ref<ShooterWeapon>(weapons[1])};
        w.commitStaged();
        w.step();
    }
};

}  // namespace

TEST(ShooterFramework, FireRateLockAndBursts) {
    struct Case {
        FiringMode mode;
        int shotsOfOnePull;
    } cases[] = {{FiringMode::Single, 1}, {FiringMode::Double, 2}, {FiringMode::Triple, 3}};
    for (const Case& c : cases) {
        Armed a(c.mode, 600);  // 0.1 s lock
        CountingWeapon& g = *a.weapons[0];
        g.StartShooting();
        EXPECT_FALSE(g.weaponReady);
        // One second is ten lock periods of 60 / 600 = 0.1 s, enough for a whole burst to finish
        // and for an unwanted repeat to show.
        a.w.simulate(1.0f);
        EXPECT_EQ(g.shots, c.shotsOfOnePull) << int(c.mode);
        // The lock has long run out, so what refuses this call is singleShotReady, which stays
        // false until the trigger is made ready again.
        g.StartShooting();
        EXPECT_EQ(g.shots, c.shotsOfOnePull) << "a new pull is needed";
        g.singleShotReady = true;
        g.StartShooting();
        // No time passes after the call, so just the first shot of the new burst is counted: a
        // triple stands at 3 + 1 = 4.
        EXPECT_EQ(g.shots, c.shotsOfOnePull + 1);
        EXPECT_EQ(a.views[0]->fires, c.shotsOfOnePull + 1) << "the view's fire animation on each shot";
    }
    Armed a(FiringMode::Automatic, 600);
    CountingWeapon& g = *a.weapons[0];
    // This time the shots come through the manager, which reads the held button. The tolerance of
    // one covers a shot falling on either side of the last frame.
    a.w.input().setButton(ShooterInput::kFire, true);
    a.w.simulate(1.0f);
    EXPECT_NEAR(g.shots, 10, 1) << "600 per minute";
}

TEST(ShooterFramework, ManagerHoldsFireWhileBusyAndChangesWeapons) {
    Armed a;
    // The manager must not even call the weapon while it reloads, which is why starts is checked
    // and not shots.
    a.weapons[0]->reloading = true;
    a.w.input().setButton(ShooterInput::kFire, true);
    a.w.simulate(0.3f);
    EXPECT_EQ(a.weapons[0]->starts, 0) << "busy while reloading";
    a.weapons[0]->reloading = false;
    a.w.simulate(0.3f);
    EXPECT_GT(a.weapons[0]->starts, 0);
    // Fire is released before the change, so the drop-out and drop-in are tested without shooting
    // in between.
    a.w.input().setButton(ShooterInput::kFire, false);
    a.w.input().tapButton("Weapon2");
    a.w.simulate(0.2f);
    EXPECT_EQ(a.manager->currentIndex, 1);
    EXPECT_FALSE(a.weapons[0]->object().activeSelf());
    EXPECT_TRUE(a.weapons[1]->object().activeSelf());
    EXPECT_EQ(a.views[0]->dropouts, 1);
    EXPECT_EQ(a.views[1]->dropins, 1);
    // The reset must come from the assignment itself, as no frame is run before the check. The sum
    // asks for exactly one reset and leaves open which view gets it.
    a.manager->enabled = false;
    EXPECT_EQ(a.views[0]->resets + a.views[1]->resets, 1) << "a full reset when the manager is disabled";
}

TEST(ShooterFramework, ProjectilesHitThroughTheMaskAndLeaveTheSurfacesEffect) {
    // The mask has one bit per layer. Mask 1 has bit 0 alone, so it takes layer 0 and passes
    // through layer 3, whose bit is 8; ~0 has every bit set.
    struct Case {
        int targetLayer;
        int mask;
        bool hit;
    } cases[] = {{0, 1, true}, {3, 1, false}, {3, ~0, true}};
    for (const Case& c : cases) {
        TestWorld w;
        // Has to come before the templates are read, since the bullet's JSON names its component
        // by type.
        registerShooterTypes(TypeRegistry::instance());
        Assets assets;
        std::string error;
        auto spark = Template::fromJson(assets, {{"name", "Spark"}}, "spark", error);
        auto dust = Template::fromJson(assets, {{"name", "Dust"}}, "dust", error);
        auto bullet = Template::fromJson(assets, {{"name", "Bullet"}, {"components", {{{"type", "Projectile"}, {"damage", 7}, {"speed", 60}}}}},
                                         "bullet", error);
        ASSERT_TRUE(bullet) << error;
        // Set on the template's own component, so the spawned copy carries them. Stone has an
        // entry, so dust must win over the default spark.
        bullet->root().getComponent<Projectile>()->hitEffects = {{"stone", dust}};
        bullet->root().getComponent<Projectile>()->defaultHitEffect = spark;
        Projectile::surfaceOf = [](const RaycastHit&) { return std::string("stone"); };
        SceneObject& target = w.create("Target");
        target.layer = c.targetLayer;
        target.transform().setPosition({0, 0, 10});
        target.add<BoxCollider>();
        auto& victim = target.add<DamageHandler>();
        SceneObject& gunObj = w.createStaged("Gun");
        auto& gun = gunObj.add<ShooterWeapon>();
        gun.hitMask = c.mask;
        gun.projectileOuter = Ref<Transform>(gunObj.transform());
        w.commitStaged();
        // The bullet's own 7 plus the extra 3 passed here gives the 10 that must reach the victim.
        Projectile* p = Projectile::SpawnFromWeapon(gun, bullet, 3, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->damage, 10.0f) << "the weapon's extra damage";
        // At speed 60 the bullet covers 30 units in this time, well past the target at 10, so a
        // missing hit is due to the mask and not to a short flight.
        w.simulate(0.5f);
        EXPECT_EQ(victim.lastDamage() != nullptr, c.hit) << c.targetLayer << " " << c.mask;
        if (c.hit) {
            EXPECT_FLOAT_EQ(victim.lastDamage()->damage, 10.0f);
            EXPECT_NE(w.find("LevelCache/Dust"), nullptr) << "the effect of the surface";
        }
        // The hook is static and would otherwise stay set for whatever runs later in this process.
        Projectile::surfaceOf = nullptr;
    }
}

TEST(ShooterFramework, ControllerSpeedIsScaledByThePublishedFactor) {
    // Distance is walk speed times factor times time: 4 x 0.5 x 1 s = 2 m.
    struct Case {
        float factor, metres;
    } cases[] = {{1, 4}, {0.5f, 2}, {0, 0}};
    for (const Case& c : cases) {
        TestWorld w;
        SceneObject& p = w.create("Player");
        auto& fps = p.add<FPSController>();
        fps.walkSpeed = 4;
        FPSController::motion(w).moveSpeed = c.factor;
        w.input().setAxis(ShooterInput::kMoveY, 1);
        w.simulate(1.0f);
        EXPECT_NEAR(p.transform().position().z, c.metres, 0.1f) << c.factor;
        // Holds for factor 0 too: moving follows the input, not the distance covered.
        EXPECT_EQ(FPSController::motion(w).moving, true);
    }
}

TEST(ShooterFramework, AimPointIsUnderTheCrosshairUnlessNearerThanTheMuzzle) {
    // The muzzle is 0.5 in front of the camera. A wall at 0.3 lies behind it, and aiming there
    // would turn the shot backwards, so the result is the same 25 as with no wall at all.
    struct Case {
        float wallZ;  // 0: no wall
        float aimZ;
    } cases[] = {{10, 10}, {0.3f, 25}, {0, 25}};
    for (const Case& c : cases) {
        TestWorld w;
        if (c.wallZ > 0) {
            SceneObject& wall = w.create("Wall");
            wall.transform().setPosition({0, 0, c.wallZ + 0.5f});  // its face at wallZ
            wall.add<BoxCollider>();
        }
        auto& cam = w.create("Camera").add<PlayerCamera>();
        w.step();
        const Vec3 aim = cam.aimPoint({0.2f, -0.2f, 0.5f});
        EXPECT_NEAR(aim.z, c.aimZ, 1e-3f) << c.wallZ;
    }
}

TEST(ShooterFramework, BackpackReserves) {
    TestWorld w;
    auto& b = w.create("Pack").add<AmmoBackpack>();
    b.ammo = {5, 0};
    EXPECT_FALSE(b.isEmpty(0));
    EXPECT_TRUE(b.isEmpty(1));
    // An index past the end counts as empty, and a negative one as zero rounds, so callers need no
    // range check of their own.
    EXPECT_TRUE(b.isEmpty(7));
    EXPECT_EQ(b.count(-1), 0);
    // The list holds two entries, so setting index 3 has to lengthen it; the skipped index 2 reads
    // as zero.
    b.setCount(3, 9);
    EXPECT_EQ(b.count(3), 9);
    EXPECT_EQ(b.count(2), 0);
}

TEST(ShooterFramework, PlayerCameraTurnsByItsTwoSensitivitiesAndHoldsTheCursorInPlay) {
    TestWorld w;
    SceneObject& body = w.create("Body");
    // The camera hangs under the body because the two turns are split: yaw goes to the parent,
    // pitch to the camera itself.
    auto& cam = w.create("Camera", &body).add<PlayerCamera>();
    cam.sensitivity = 200;
    cam.pitchSensitivity = 100;
    Input& in = w.input();
    w.step();
    EXPECT_EQ(in.cursorLockState(), CursorLockMode::Locked) << "locked from the start";
    EXPECT_FALSE(in.cursorVisible());
    in.setAxis(ShooterInput::kLookX, 0.1f);
    in.setAxis(ShooterInput::kLookY, 0.1f);
    w.step();
    // The axes keep their value until changed, so without this the next step would turn the view a
    // second time.
    in.setAxis(ShooterInput::kLookX, 0);
    in.setAxis(ShooterInput::kLookY, 0);
    w.step();
    EXPECT_NEAR(body.transform().eulerAngles().y, 20, 1e-3f) << "200 degrees per unit of yaw";
    EXPECT_NEAR(cam.transform().localEulerAngles().x, 360 - 10, 1e-3f) << "100 per unit of pitch, upwards";
    // Escape let go frees it; the primary button let go takes it again.
    in.setKey(Key::Escape, true);
    w.step();
    in.setKey(Key::Escape, false);
    w.step();
    EXPECT_EQ(in.cursorLockState(), CursorLockMode::None);
    EXPECT_TRUE(in.cursorVisible());
    in.setMouseButton(0, true);
    w.step();
    EXPECT_EQ(in.cursorLockState(), CursorLockMode::None) << "a press is not yet a click";
    in.setMouseButton(0, false);
    w.step();
    EXPECT_EQ(in.cursorLockState(), CursorLockMode::Locked);
    // Without the lock update the camera leaves the cursor alone; one sensitivity turns both ways.
    cam.lockCursor = false;
    cam.pitchSensitivity = 0;
    // Confined is neither of the modes the camera sets itself, so any write by it would show.
    in.setCursorLockState(CursorLockMode::Confined);
    // With a pitch sensitivity of 0 the general 200 applies: -0.05 x 200 takes back the 10
    // degrees. At the former 100 the camera would still be 5 degrees up.
    in.setAxis(ShooterInput::kLookY, -0.05f);
    w.step();
    EXPECT_EQ(in.cursorLockState(), CursorLockMode::Confined);
    EXPECT_NEAR(cam.transform().localEulerAngles().x, 0, 1e-3f) << "10 degrees back down at 200 per unit";
}

TEST(ShooterFramework, KeyboardKeysPickWeaponsSwitchAmmunitionRunAndCrouch) {
    TestWorld w;
    Input& in = w.input();
    struct Case {
        Key key;
        int slot;        // the weapon slot its press picks, or -1
        bool switches;   // switches the ammunition type
        bool runs, crouches;
    } cases[] = {
        {Key::Alpha1, 0, false, false, false}, {Key::Alpha3, 2, false, false, false},
        {Key::Alpha4, -1, false, false, false},  // only three slots
        {Key::Q, -1, true, false, false},        {Key::LeftShift, -1, false, true, false},
        {Key::C, -1, false, false, true},        {Key::R, -1, false, false, false},
    };
    // All cases share one world, so each key is released before the next is pressed.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(keyName(c.key)));
        in.setKey(c.key, true);
        w.step();
        // The second argument is the number of slots: Alpha3 gives index 2, while Alpha4 lies
        // beyond the three and gives -1.
        EXPECT_EQ(ShooterInput::weaponSlotPressed(w, 3), c.slot);
        EXPECT_EQ(ShooterInput::switchAmmoPressed(w), c.switches);
        EXPECT_EQ(ShooterInput::runHeld(w), c.runs);
        EXPECT_EQ(ShooterInput::crouchHeld(w), c.crouches);
        in.setKey(c.key, false);
        w.step();
        EXPECT_EQ(ShooterInput::weaponSlotPressed(w, 3), -1) << "a press, not a hold";
    }
}
