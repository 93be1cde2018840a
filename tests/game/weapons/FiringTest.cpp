// Firing: damage per pellet, pellets and rounds, paying kills (twice on a dead holder, only through
// the direct referer), hit effects by target kind, recoil, the fire animation, the dry pull and the
// fire interval.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "game/player/FirstPersonController.h"
#include "game/player/Player.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "tests/game/weapons/WeaponRig.h"

using weapontest::WeaponRig;

TEST(WeaponFiring, EachPelletDealsBaseDamagePlusUpgrades) {
    struct Case {
        float damage, factor;
        int level;
        float expected;
    };
    for (const Case c : {Case{17, 1, 3, 20}, Case{17, 1, 0, 17}, Case{30, 2.5f, 2, 35}, Case{10, 0, 10, 10}}) {
        WeaponRig r;
        r.gun->damage = c.damage;
        r.gun->upgradeDamageFactor = c.factor;
        r.gun->upgradeDamage = c.level;
        EXPECT_FLOAT_EQ(r.gun->GetWeaponDamage(), c.expected);
        auto& t = r.target(5, 100);
        r.ready();
        r.pull();
        EXPECT_FLOAT_EQ(t.getComponent<HealthManager>()->health(), 100 - c.expected) << c.damage << " " << c.level;
    }
}

TEST(WeaponFiring, PelletsAreIndependentRaysButOneShotTakesOneRound) {
    WeaponRig r;
    r.gun->pellets = 8;
    r.gun->damage = 20;
    r.gun->upgradeDamage = 0;
    auto& t = r.target(5, 1000);
    r.ready();
    const int loaded = r.gun->loadedBullets;
    r.pull();
    EXPECT_FLOAT_EQ(t.getComponent<HealthManager>()->health(), 1000 - 8 * 20);
    EXPECT_EQ(r.gun->loadedBullets, loaded - 1);
    EXPECT_EQ(r.played("akm_shot"), 1);
    EXPECT_EQ(r.ammoLabel->text, fmt::format("{} / {}", loaded - 1, r.gun->bulletsLeft));
    EXPECT_EQ(r.gun->FireTimer(), r.w.clock().deltaTime());  // reset, then this frame counted
}

TEST(WeaponFiring, KillPaysExperienceMoneyAndTheRewardLineAndIsLogged) {
    WeaponRig r;
    LogCapture log;
    auto& t = r.target(5, 17);
    r.ready();
    r.pull();
    EXPECT_TRUE(t.getComponent<HealthManager>()->IsDead());
    EXPECT_EQ(r.levels->exp, 3);
    EXPECT_EQ(r.funds->GetFund(), 5);
    EXPECT_EQ(r.reward->accumulatedExp, 3);
    EXPECT_EQ(r.gun->GetEnemiesKilled(), 1);
    EXPECT_EQ(log.texts(LogLevel::Debug), std::vector<std::string>{"Enemy killed 1"});
}

// A pellet that finds a holder already dead pays and counts again, unless the holder's death took
// its colliders away.
TEST(WeaponFiring, PelletsStrikingADeadHolderPayAgainUnlessItsCollidersWentWithDeath) {
    for (bool removeColliders : {false, true}) {
        WeaponRig r;
        LogCapture log;
        r.gun->pellets = 2;
        auto& t = r.target(5, 10);
        t.getComponent<HealthManager>()->removeColliderOnDeath = removeColliders;
        r.ready();
        r.pull();
        const int kills = removeColliders ? 1 : 2;
        EXPECT_EQ(r.gun->enemiesKilled, kills);
        EXPECT_EQ(r.funds->fund, 5 * kills);
        EXPECT_EQ(r.levels->exp, 3 * kills);
        EXPECT_EQ(r.reward->accumulatedFund, 5 * kills);
        EXPECT_EQ(log.count(LogLevel::Debug, "Enemy killed "), kills);
        EXPECT_EQ(r.gun->loadedBullets, r.gun->bulletsPerMag - 1);
    }
}

TEST(WeaponFiring, TheRewardIsReadFromTheDirectRefererOnly) {
    // head → body → core: the head's direct referer is the body.
    for (bool rewardOnBody : {true, false}) {
        WeaponRig r;
        auto& core = r.w.create("Core").add<HealthManager>();
        core.SetHealth(10);
        auto& body = r.w.create("Body").add<HealthManager>();
        body.referer = core;
        auto& head = r.target(5, 100, 0, 0);
        head.getComponent<HealthManager>()->referer = body;
        auto& reward = (rewardOnBody ? body.object() : core.object()).add<KillReward>();
        reward.exp = 4;
        reward.fund = 7;
        r.ready();
        r.pull();
        EXPECT_TRUE(core.IsDead());
        EXPECT_EQ(r.gun->enemiesKilled, rewardOnBody ? 1 : 0);
        EXPECT_EQ(r.funds->fund, rewardOnBody ? 7 : 0);
        EXPECT_EQ(r.levels->exp, rewardOnBody ? 4 : 0);
    }
}

TEST(WeaponFiring, MissingReceiversSkipOnlyTheirOwnPartOfTheKill) {
    WeaponRig r;
    r.gun->levelSystem.reset();
    r.gun->rewardText.reset();
    r.target(5, 10);
    r.ready();
    r.pull();
    EXPECT_EQ(r.funds->fund, 5);
    EXPECT_EQ(r.levels->exp, 0);
    EXPECT_EQ(r.gun->enemiesKilled, 1);
    // The shot itself went on to its end.
    EXPECT_EQ(r.gun->loadedBullets, r.gun->bulletsPerMag - 1);
    EXPECT_EQ(r.gun->FireTimer(), r.w.clock().deltaTime());
    EXPECT_EQ(r.played("akm_shot"), 1);
    EXPECT_EQ(r.count("GunSmoke"), 1);
}

TEST(WeaponFiring, HitEffectFollowsTheKindOfTarget) {
    enum Kind { Bio, Mech, NoKind, NoHealth };
    struct Case {
        Kind kind;
        int blood, ricochets, impacts;
    };
    for (const Case c : {Case{Bio, 1, 0, 0}, Case{Mech, 0, 0, 0}, Case{NoKind, 0, 1, 0}, Case{NoHealth, 0, 1, 1}}) {
        WeaponRig r;
        SceneObject* t;
        if (c.kind == NoHealth) {
            t = &r.w.create("Wall");
            t->transform().setPosition({0, 0, 5});
            t->add<BoxCollider>().size = {4, 4, 1};
        } else {
            t = &r.target(5, 100);
            if (c.kind != NoKind)
                t->add<EnemyType>().type = c.kind == Bio ? EnemyType::Type::BIO : EnemyType::Type::MECH;
        }
        r.ready();
        r.pull();
        EXPECT_EQ(r.count("Blood"), c.blood) << c.kind;
        EXPECT_EQ(r.count("HitParticle"), c.ricochets) << c.kind;
        EXPECT_EQ(r.count("BulletImpact"), c.impacts) << c.kind;
        if (c.kind == NoHealth) {
            // The mark sticks to the struck object, facing back along the surface normal, and goes
            // after 10 s; the ricochet after 1 s.
            SceneObject* mark = r.w.find("BulletImpact");
            ASSERT_TRUE(mark);
            EXPECT_EQ(mark->parent(), t);
            EXPECT_NEAR(mark->transform().position().z, 4.5f, 1e-4f);
            EXPECT_NEAR(mark->transform().forward().z, -1, 1e-4f);
            t->transform().setPosition({2, 0, 5});
            EXPECT_NEAR(mark->transform().position().x, 2, 1e-4f);
            r.w.simulate(1.1f);
            EXPECT_EQ(r.count("HitParticle"), 0);
            EXPECT_EQ(r.count("BulletImpact"), 1);
            r.w.simulate(9.0f);
            EXPECT_EQ(r.count("BulletImpact"), 0);
        }
    }
}

TEST(WeaponFiring, RecoilReplacesTheKickAndNeverGoesBelowZero) {
    struct Case {
        float recoil, factor;
        int level;
        float expected;
    };
    for (const Case c : {Case{2, 1, 3, 0}, Case{2, 1, 1, 1}, Case{0.5f, 0.1f, 2, 0.3f}, Case{1, 1, 1, 0}}) {
        WeaponRig r;
        auto& controller = r.w.create("Controller").add<FirstPersonController>();
        controller.enabled = false;  // only its look record is used
        r.gun->controller = controller;
        r.gun->recoil = c.recoil;
        r.gun->upgradeRecoilFactor = c.factor;
        r.gun->upgradeRecoil = c.level;
        controller.mouseLook.recoil = 5;
        r.gun->GiveRecoil();
        EXPECT_FLOAT_EQ(controller.mouseLook.recoil, c.expected);
    }
}

TEST(WeaponFiring, TheLastRoundPlaysFireLastOnlyOnWeaponsThatHaveIt) {
    struct Case {
        bool hasLastFire;
        int loaded;
        const char* state;
    };
    for (const Case c : {Case{true, 1, "FPSHand|FireLast"}, Case{true, 2, "FPSHand|Fire"},
                         Case{false, 1, "FPSHand|Fire"}}) {
        WeaponRig r("animators/glock.json");
        r.gun->hasLastFire = c.hasLastFire;
        r.gun->loadedBullets = c.loaded;
        r.ready();
        r.pull();
        EXPECT_EQ(r.state(), c.state) << c.hasLastFire << " " << c.loaded;
        EXPECT_EQ(r.gun->loadedBullets, c.loaded - 1);
    }
}

TEST(WeaponFiring, ADryPullClicksOnceAndRefusesEveryPullForPointThreeSeconds) {
    WeaponRig r;
    r.gun->loadedBullets = 0;
    r.ready();
    const std::string before = r.state();
    r.pull();
    EXPECT_EQ(r.played("dry_fire"), 1);
    EXPECT_EQ(r.played("akm_shot"), 0);
    EXPECT_FALSE(r.gun->IsEnabled());
    EXPECT_EQ(r.state(), before);                       // no animation
    EXPECT_GE(r.gun->FireTimer(), r.gun->fireRate);     // no timer reset
    // Pulls inside the pause are refused: no click, not even with a round loaded.
    r.w.simulate(0.1f);
    r.pull();
    r.gun->loadedBullets = 5;
    r.w.simulate(0.1f);
    r.pull();
    EXPECT_EQ(r.played("dry_fire"), 1);
    EXPECT_EQ(r.gun->loadedBullets, 5);
    r.w.simulate(0.1f);  // past 0.3 s
    EXPECT_TRUE(r.gun->IsEnabled());
    r.pull();
    EXPECT_EQ(r.gun->loadedBullets, 4);
}

TEST(WeaponFiring, HoldingFiresOnceAndAPressBeforeTheFireRateIsLostInEitherMode) {
    for (FireMode mode : {FireMode::AUTO, FireMode::SEMI}) {
        WeaponRig r;
        r.gun->fireMode = mode;
        r.gun->fireRate = 0.5f;
        r.ready();
        const int loaded = r.gun->loadedBullets;
        r.w.input().pressButton("Shoot");
        r.w.simulate(1.0f);  // held: one shot only
        r.w.input().releaseButton("Shoot");
        r.w.step();
        EXPECT_EQ(r.gun->loadedBullets, loaded - 1) << enumName(mode);
        r.pull();  // about 1 s after the first shot: fires
        EXPECT_EQ(r.gun->loadedBullets, loaded - 2);
        r.w.simulate(0.2f);
        r.pull();  // too early: lost
        r.w.simulate(0.5f);  // the interval passes with no press: nothing is queued
        EXPECT_EQ(r.gun->loadedBullets, loaded - 2) << enumName(mode);
        r.pull();
        EXPECT_EQ(r.gun->loadedBullets, loaded - 3);
    }
}

TEST(WeaponFiring, AimingHalvesTheInaccuracyOnlyOnTheFrameFire2WentDown) {
    // With inaccuracy 1 the direction is the random unit vector itself; with it halved it is the
    // midpoint between that vector and the 100 m aim vector.
    WeaponRig r;
    auto& sp = *r.gun->shootPoint;
    Random copy = r.w.random();
    const Vec3 full = r.gun->CalculateSpread(1, sp);
    EXPECT_NEAR(full.magnitude(), 1, 1e-4f);
    EXPECT_NEAR(distance(full, copy.onUnitSphere()), 0, 1e-4f);
    r.w.input().tapButton("Fire2");
    r.w.step();
    copy = r.w.random();
    const Vec3 half = r.gun->CalculateSpread(1, sp);
    const Vec3 b = copy.onUnitSphere();
    const Vec3 a = sp.forward() * r.gun->range;
    EXPECT_NEAR(distance(half, a + (b - a) * 0.5f), 0, 1e-4f);
    r.w.step();  // Fire2 no longer down
    copy = r.w.random();
    EXPECT_NEAR(distance(r.gun->CalculateSpread(2, sp), copy.onUnitSphere()), 0, 1e-4f);  // clamped to 1
}

// A dead player never fires again: his death also ends a dry-pull pause or a draw under way,
// either of which would otherwise enable the weapon after it.
TEST(WeaponFiring, ADeadPlayerNeverFiresAgain) {
    for (bool drawing : {false, true}) {
        WeaponRig r;
        auto& dead = r.w.create("DeadScreen", r.w.findPath("UI/InGameUI"));
        dead.add<Image>();
        dead.setActive(false);
        auto& root = r.w.create("Hero");
        auto& health = root.add<HealthManager>();
        root.add<Player>();
        r.gunObject->setParent(&root);
        r.ready();
        if (drawing) {
            r.gun->setIsEnabled(false);
            r.gun->Draw();  // enables the weapon at the end of the next frame
        } else {
            r.gun->loadedBullets = 0;
            r.pull();  // dry: the pause starts
        }
        ASSERT_FALSE(r.gun->IsEnabled());
        health.ApplyDamage(1000);
        r.w.step();  // the death block runs
        r.gun->loadedBullets = 10;
        r.w.simulate(0.5f);
        EXPECT_FALSE(r.gun->IsEnabled()) << drawing;
        r.pull();
        EXPECT_EQ(r.gun->loadedBullets, 10) << drawing;
        EXPECT_EQ(r.played("akm_shot"), 0);
    }
}

TEST(WeaponFiring, EjectedCasesFlyRightAndUpAndGoAfterTenSeconds) {
    WeaponRig r;
    r.gun->bulletEjectingSpeed = 5;
    r.gun->OnCaseOut();
    SceneObject* shell = r.w.find("BulletCase");
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->tag, "BulletCase");
    r.w.step();
    RigidBody* body = shell->getComponent<RigidBody>();
    ASSERT_TRUE(body);
    EXPECT_NEAR(body->velocity().x, 5, 0.3f);
    EXPECT_GT(body->velocity().y, 1.5f);
    r.w.simulate(10.1f);
    EXPECT_EQ(r.count("BulletCase"), 0);
}
