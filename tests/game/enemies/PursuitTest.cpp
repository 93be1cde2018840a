// The two zombie pursuers on the shipped templates: destination refresh bands, the strike cone and
// range, the recovery, death at any moment, idle pursuers without a target, and Chase's hurt
// flashes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemies/Chase.h"
#include "game/enemies/Chasing.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/Collider.h"
#include "tests/game/enemies/EnemyArena.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// One zombie from a shipped template, settled on the floor at the origin facing +z.
struct Pursuit : EnemyArena {
    SceneObject* zombie = nullptr;
    Pursuer* pursuer = nullptr;
    NavAgent* nav = nullptr;
    Vec3 own;

    explicit Pursuit(const char* templatePath = "templates/zombie.json", bool stopped = true) {
        zombie = &spawn(templatePath, {0, 0.9f, 0});
        pursuer = zombie->getComponent<Pursuer>();
        nav = zombie->getComponent<NavAgent>();
        // A stopped agent keeps its place and facing, so distances and angles stay as set.
        nav->isStopped = stopped;
        w.step();
        own = zombie->transform().position();
    }
    /// A point `d` units from the zombie, `degrees` off its facing (positive towards +x).
    Vec3 at(float d, float degrees) const {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        return own + Vec3{float(d * std::sin(r)), 0, float(d * std::cos(r))};
    }
};

}  // namespace

TEST(Chasing, RefreshPeriodFollowsTheDistanceBand) {
    struct Case {
        float distance;
        float period;  ///< 0: the destination follows the target every frame
    };
    for (Case k : {Case{20, 0}, Case{40, 2}, Case{60, 3}, Case{80, 4}, Case{80.5f, 5}, Case{150, 5}}) {
        SCOPED_TRACE(k.distance);
        Pursuit p;
        auto& target = p.player(p.at(k.distance, 0));
        p.pursuer->target = target;
        ASSERT_EQ(p.pursuer->GetActualDistanceFromTarget(), k.distance);
        p.w.step();
        EXPECT_EQ(p.nav->destination(), target.transform().position());
        EXPECT_EQ(p.pursuer->isInLateUpdate, k.period > 0);
        // The same distance on the other side: only the next refresh notices the move.
        target.transform().setPosition(p.at(k.distance, 90));
        ASSERT_EQ(p.pursuer->GetActualDistanceFromTarget(), k.distance);
        const Vec3 moved = target.transform().position();
        const float waited = p.stepUntil([&] { return p.nav->destination() == moved; }, 8);
        if (k.period == 0) {
            EXPECT_FLOAT_EQ(waited, kFrame);
        } else {
            EXPECT_GE(waited, k.period);
            EXPECT_LE(waited, k.period + 3 * kFrame);
        }
    }
}

TEST(Chasing, EnteringTheNearRangeCancelsTheWaitingRefreshAndLeavingStartsANewOne) {
    Pursuit p;
    auto& target = p.player(p.at(70, 0));
    p.pursuer->target = target;
    p.w.step();
    ASSERT_TRUE(p.pursuer->isInLateUpdate);  // a 4 s wait
    target.transform().setPosition(p.at(10, 0));
    p.w.step();
    EXPECT_EQ(p.nav->destination(), target.transform().position());
    EXPECT_FALSE(p.pursuer->isInLateUpdate);
    EXPECT_FALSE(p.pursuer->distanceRefresh);
    target.transform().setPosition(p.at(50, 0));
    p.w.step();
    EXPECT_EQ(p.nav->destination(), target.transform().position());
    EXPECT_TRUE(p.pursuer->isInLateUpdate);
    target.transform().setPosition(p.at(50, -90));
    const Vec3 moved = target.transform().position();
    const float waited = p.stepUntil([&] { return p.nav->destination() == moved; }, 8);
    EXPECT_GE(waited, 3.0f);  // the band of the new distance, not the old 4 s
    EXPECT_LE(waited, 3.0f + 3 * kFrame);
}

TEST(Chasing, StrikesOnlyWithinTwoUnitsAndSixtyDegrees) {
    struct Case {
        float distance;
        float degrees;
        bool strikes;
    };
    for (Case k : {Case{2.0f, 0, true}, Case{2.01f, 0, false}, Case{1.5f, 60, true}, Case{1.5f, -60, true},
                   Case{1.5f, 60.1f, false}, Case{1.0f, 180, false}, Case{1.0f, -45, true}}) {
        SCOPED_TRACE(testing::Message() << k.distance << " units, " << k.degrees << " degrees");
        Pursuit p;
        auto& target = p.player(p.at(k.distance, k.degrees));
        const Vec3 offset = target.transform().position() - p.own;
        if (k.degrees == 0) {
            ASSERT_EQ(offset.magnitude(), k.distance);
        }
        if (std::abs(k.degrees) == 60) {
            ASSERT_EQ(angle(offset, p.zombie->transform().forward()), 60.0f);
        }
        p.pursuer->target = target;
        p.w.simulate(0.5f);
        auto* health = target.getComponent<HealthManager>();
        EXPECT_EQ(health->health(), k.strikes ? 85.0f : 100.0f);
        EXPECT_EQ(p.sounds("zombie_attack"), k.strikes ? 1 : 0);
        EXPECT_EQ(p.pursuer->isAttacking, k.strikes);
    }
}

TEST(Chasing, StandsStillForTheRecoveryThenStrikesAgain) {
    Pursuit p("templates/zombie.json", /*stopped=*/false);
    p.nav->speed = 1;
    auto& target = p.player(p.at(1.5f, 0));
    p.pursuer->target = target;
    auto* health = target.getComponent<HealthManager>();
    auto* animator = p.zombie->getComponent<Animator>();
    std::vector<float> strikes;
    bool sawRecovered = false;
    float last = health->health(), t = 0;
    while (t < 4.3f) {
        p.w.step();
        t += kFrame;
        if (health->health() != last) {
            last = health->health();
            strikes.push_back(t);
            EXPECT_EQ(p.nav->speed, 0.0f);
            EXPECT_EQ(p.pursuer->origSpeed, 1.0f);
        } else if (!strikes.empty() && p.pursuer->isAttacking) {
            // The animator hears of the halt from the frame after the strike on.
            EXPECT_EQ(animator->getFloat("SpeedMultiplier"), 0.0f);
        }
        if (!strikes.empty() && !p.pursuer->isAttacking) {
            sawRecovered = true;  // the frame between the recovery's end and the next strike
            EXPECT_EQ(p.nav->speed, 1.0f);
        }
    }
    ASSERT_EQ(strikes.size(), 3u);
    EXPECT_LE(strikes[0], 3 * kFrame);
    for (std::size_t i = 1; i < strikes.size(); ++i) {
        EXPECT_GE(strikes[i] - strikes[i - 1], 1.4f - 1e-4f);
        EXPECT_LE(strikes[i] - strikes[i - 1], 1.4f + 2 * kFrame);
    }
    EXPECT_TRUE(sawRecovered);
    EXPECT_EQ(health->health(), 100.0f - 3 * 15.0f);
}

TEST(Chasing, DeathDuringTheRecoveryStopsItForGoodAndRemovesTheBodyFiveSecondsLater) {
    LogCapture log;
    Pursuit p;
    auto& target = p.player(p.at(1.5f, 0));
    p.pursuer->target = target;
    p.w.simulate(0.2f);
    ASSERT_TRUE(p.pursuer->isAttacking);
    Ref<SceneObject> body = *p.zombie;
    // A head shot: the head's holder forwards its doubled damage to the body's.
    p.zombie->find("Head")->getComponent<HealthManager>()->ApplyDamage(50);
    ASSERT_TRUE(p.zombie->getComponent<HealthManager>()->IsDead());
    p.w.step();
    EXPECT_EQ(p.sounds("zombie_death"), 1);
    EXPECT_FALSE(p.pursuer->shouldUpdate);
    EXPECT_FALSE(p.pursuer->shouldChase);
    EXPECT_FALSE(p.pursuer->agent);
    EXPECT_EQ(p.zombie->getComponent<NavAgent>(), nullptr);
    for (Collider* c : p.zombie->getComponentsInChildren<Collider>()) EXPECT_FALSE(c->enabled);
    const Vec3 fell = p.zombie->transform().position();
    p.w.simulate(4.8f);  // the recovery ends meanwhile, with no agent to give the speed back to
    ASSERT_TRUE(body);
    EXPECT_EQ(p.zombie->transform().position(), fell);
    EXPECT_EQ(target.getComponent<HealthManager>()->health(), 85.0f);
    EXPECT_EQ(p.sounds("zombie_death"), 1);
    EXPECT_EQ(p.sounds("zombie_attack"), 1);
    p.w.simulate(0.3f);
    EXPECT_FALSE(body);
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.texts(LogLevel::Error).front();
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
}

TEST(Chasing, KilledWhileWalkingStopsWhereItStands) {
    Pursuit p("templates/zombie.json", /*stopped=*/false);
    p.nav->speed = 2;
    auto& target = p.player(p.at(15, 0));
    p.pursuer->target = target;
    p.w.simulate(1.0f);
    ASSERT_GT(p.zombie->transform().position().z, p.own.z + 0.5f);
    p.zombie->getComponent<HealthManager>()->ApplyDamage(100);
    p.w.step();
    const Vec3 fell = p.zombie->transform().position();
    p.w.simulate(2.0f);
    EXPECT_EQ(p.zombie->transform().position(), fell);
    EXPECT_EQ(p.sounds("zombie_death"), 1);
}

TEST(Chasing, WithoutATargetOrGameManagerItStaysIdle) {
    LogCapture log;
    Pursuit p("templates/zombie.json", /*stopped=*/false);
    p.w.simulate(3.0f);
    EXPECT_FALSE(p.pursuer->networkManager);
    EXPECT_FALSE(p.nav->hasPath());
    EXPECT_EQ(p.zombie->transform().position(), p.own);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    // A target destroyed under it leaves it idle too.
    auto& target = p.player(p.at(5, 0));
    p.pursuer->target = target;
    p.w.simulate(0.5f);
    EXPECT_TRUE(p.nav->hasPath());
    p.w.destroy(target);
    p.w.simulate(1.0f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(Chase, FindsThePlayerByTagEachFrameAndIdlesWithoutOne) {
    LogCapture log;
    Pursuit p("templates/zombie_chase.json", /*stopped=*/false);
    p.w.simulate(1.0f);
    EXPECT_FALSE(p.pursuer->target);
    EXPECT_FALSE(p.nav->hasPath());
    auto& first = p.player(p.at(10, 0));
    p.w.step();
    EXPECT_EQ(p.pursuer->target.get(), &first);
    EXPECT_EQ(p.nav->destination(), first.transform().position());
    // Another player object: the pursuer takes whichever carries the tag now.
    first.tag = "Untagged";
    auto& second = p.player(p.at(12, -30));
    p.w.step();
    EXPECT_EQ(p.pursuer->target.get(), &second);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(Chase, KeepsThePlayerItFoundOnlyWhileTheLookUpWouldStillReturnIt) {
    // Two tagged objects: the first made is the one found, until it stops qualifying.
    enum class Change { None, Deactivated, Destroyed, Untagged, TargetOverwritten };
    struct Case {
        Change change;
        bool secondTaken;
    };
    for (Case k : {Case{Change::None, false}, Case{Change::Deactivated, true}, Case{Change::Destroyed, true},
                   Case{Change::Untagged, true}, Case{Change::TargetOverwritten, false}}) {
        SCOPED_TRACE(int(k.change));
        LogCapture log;
        Pursuit p("templates/zombie_chase.json", /*stopped=*/false);
        auto& first = p.player(p.at(10, 0));
        auto& second = p.player(p.at(12, -30));
        p.w.step();
        ASSERT_EQ(p.pursuer->target.get(), &first);
        auto& stranger = p.w.create("Stranger");
        switch (k.change) {
            case Change::None: break;
            case Change::Deactivated: first.setActive(false); break;
            case Change::Destroyed: p.w.destroy(first); break;
            case Change::Untagged: first.tag = "Untagged"; break;
            // The look-up overrides whatever else wrote the field: back to the first player.
            case Change::TargetOverwritten: p.pursuer->target = stranger; break;
        }
        p.w.step();
        p.w.step();
        EXPECT_EQ(p.pursuer->target.get(), k.secondTaken ? &second : &first);
        EXPECT_EQ(p.nav->destination(), p.pursuer->target->transform().position());
        EXPECT_EQ(log.count(LogLevel::Error), 0);
    }
}

TEST(Chase, EachStrikeFlashesTheOverlayAndTheFirstFlashToEndHidesIt) {
    Pursuit p("templates/zombie_chase.json");
    auto& ui = p.w.create("UI");
    auto& inGame = p.w.create("InGameUI", &ui);
    auto& overlay = p.w.create("Image", &inGame);
    overlay.setActive(false);
    // Chase looks the overlay up when it starts, so a second zombie made now finds it.
    auto& z = p.spawn("templates/zombie_chase.json", p.own);
    p.w.destroy(*p.zombie);
    auto* chase = z.getComponent<Chase>();
    z.getComponent<NavAgent>()->isStopped = true;
    auto& target = p.player(p.own + Vec3{0, 0, 1.5f});
    auto* health = target.getComponent<HealthManager>();
    health->SetHealth(0);  // a dead target is struck all the same, and the overlay still flashes
    p.w.step();
    ASSERT_EQ(chase->imageHurt.get(), &overlay);
    std::vector<float> strikes, shown, hidden;
    int attacks = 0;
    bool wasOn = false;
    for (float t = 0; t < 4.5f; t += kFrame) {
        p.w.step();
        if (p.sounds("zombie_attack") != attacks) {
            attacks = p.sounds("zombie_attack");
            strikes.push_back(t);
        }
        if (overlay.activeSelf() != wasOn) {
            wasOn = overlay.activeSelf();
            (wasOn ? shown : hidden).push_back(t);
        }
    }
    EXPECT_EQ(health->health(), 0.0f);
    ASSERT_EQ(strikes.size(), 4u);  // about 0, 1.4, 2.8, 4.2
    ASSERT_GE(shown.size(), 2u);
    ASSERT_GE(hidden.size(), 1u);
    EXPECT_EQ(shown[0], strikes[0]);
    // Hidden 2.5 s after the first strike although the second strike's flash still runs...
    EXPECT_NEAR(hidden[0] - strikes[0], 2.5f, 2 * kFrame);
    EXPECT_LT(strikes[1], hidden[0]);
    // ...and shown again by the third strike.
    EXPECT_EQ(shown[1], strikes[2]);
}

TEST(Chase, WithoutAnOverlayOrATargetHealthItStillStrikes) {
    LogCapture log;
    Pursuit p("templates/zombie_chase.json");
    auto& withHealth = p.player(p.at(1.5f, 0));
    p.w.simulate(0.3f);
    EXPECT_EQ(withHealth.getComponent<HealthManager>()->health(), 85.0f);  // no overlay: no flash, no error
    p.w.destroy(withHealth);
    p.w.simulate(1.5f);
    const int before = p.sounds("zombie_attack");
    p.player(p.at(1.5f, 0), /*withHealth=*/false);
    p.w.simulate(0.3f);
    EXPECT_EQ(p.sounds("zombie_attack"), before + 1);  // struck: the sound plays, nothing is damaged
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}
