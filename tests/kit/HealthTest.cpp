// Kit health: whole-point damage after armour and difficulty, events on every hit, increments,
// percentages, regeneration restarting with each hit, hit zones, and the death spawns.
#include <gtest/gtest.h>

#include "kit/DamagePoint.h"
#include "kit/Health.h"
#include "kit/PlayerCharacter.h"
#include "platform/core/TypeRegistry.h"
#include "shooter/GameSettings.h"
#include "shooter/Pickup.h"
#include "tests/kit/KitWorld.h"

using namespace Fieldcraft;

namespace {

/// Answers the death-spawn messages; registered so that messages reach it.
class SpawnProbe : public Component {
public:
    // Messages reach a component by handler name, and templates name it by the type name given
    // here, so both strings must match what the health sends and what the corpse template says.
    static void describe(TypeBuilder<SpawnProbe>& t) {
        t.name("SpawnProbe").handler("SetOwner", &SpawnProbe::SetOwner).handler("OnSpawn", &SpawnProbe::OnSpawn);
    }
    Ref<DamageHandler> owner;
    // Kept apart from the reference, because an empty owner could not be told from a message that
    // never came.
    bool ownerSet = false;
    // A count instead of a flag, so that a second OnSpawn for the same corpse would fail the test.
    int spawns = 0;
    void SetOwner(Ref<DamageHandler> o) {
        owner = o;
        ownerSet = true;
    }
    void OnSpawn() { ++spawns; }
};

// The listeners made in makeHealth hold a reference to this object, so it must stay alive and in
// place for as long as hits can land.
struct Counts {
    int damaged = 0;
    int dead = 0;
};

// Creates a health with both counters attached and does not step, so the caller can still set
// fields before the first frame runs.
Health& makeHealth(KitWorld& w, Counts& counts, int current = 100, int max = 100, const char* name = "Target") {
    auto& h = w.create(name).add<Health>();
    h.currentHealth = current;
    h.maxHealth = max;
    h.OnDamage.addListener([&counts] { ++counts.damaged; });
    h.OnDead.addListener([&counts] { ++counts.dead; });
    return h;
}

}  // namespace

// Factors apply first, then one rounding with halves going to the even number. Heavy armour
// halves: 5 becomes 2.5 and removes 2, while 7 becomes 3.5 and removes 4. Level 9 has no factor of
// its own and removes the full 10, as level 1 does.
TEST(KitHealth, DamageRoundsToWholePointsHalvesToEvenAfterTheFactors) {
    struct Case {
        float raw;
        ArmorClass armor;
        int difficulty;  // -1: a plain health (factor 1)
        int removed;
    } cases[] = {
        {0.4f, ArmorClass::None, -1, 0},   {2.5f, ArmorClass::None, -1, 2},  {3.5f, ArmorClass::None, -1, 4},
        {5.0f, ArmorClass::Heavy, -1, 2},  {7.0f, ArmorClass::Heavy, -1, 4}, {10.0f, ArmorClass::Light, -1, 8},
        {20.0f, ArmorClass::Super, -1, 7}, {10.0f, ArmorClass::None, 0, 7},  {10.0f, ArmorClass::None, 1, 10},
        {10.0f, ArmorClass::None, 2, 12},  {10.0f, ArmorClass::None, 3, 14}, {10.0f, ArmorClass::None, 4, 15},
        {10.0f, ArmorClass::None, 9, 10},
    };
    for (const Case& c : cases) {
        KitWorld w;
        Health* h = nullptr;
        // Difficulty cases need a PlayerCharacter and the level set before it is created; the
        // others use a plain Health, which takes no difficulty factor.
        if (c.difficulty >= 0) {
            GameSettings::of(w).setDifficultyLevel(c.difficulty);
            h = &w.create("Player").add<PlayerCharacter>();
        } else {
            h = &w.create("Target").add<Health>();
        }
        h->currentHealth = 100;
        h->armorClass = c.armor;
        // Counts hits, not lost points: the 0.4 case rounds to 0 removed and must still raise the
        // event once.
        int damaged = 0;
        h->OnDamage.addListener([&] { ++damaged; });
        w.step();
        h->TakeDamage(makeDamage(c.raw));
        EXPECT_EQ(100 - h->currentHealth, c.removed) << c.raw << " armour " << int(c.armor) << " difficulty " << c.difficulty;
        EXPECT_EQ(damaged, 1) << "OnDamage on every hit";
    }
}

TEST(KitHealth, ImmortalAndDeadHealthsStillRaiseOnDamage) {
    KitWorld w;
    Counts immortalCounts, deadCounts;
    Health& immortal = makeHealth(w, immortalCounts, 50, 100, "Immortal");
    immortal.immortal = true;
    Health& dying = makeHealth(w, deadCounts, 10, 100, "Dying");
    // The only frame in this test. None follows the fatal hit, because a step could destroy the
    // body and leave nothing for the second hit to strike.
    w.step();
    immortal.TakeDamage(makeDamage(500));
    EXPECT_EQ(immortal.currentHealth, 50);
    EXPECT_EQ(immortalCounts.damaged, 1);
    EXPECT_EQ(immortalCounts.dead, 0);

    // 10 - 30 stops at 0 and raises OnDead. The next hit on the dead health still raises OnDamage,
    // giving 2, but leaves OnDead at 1, and DecrementHealth reports false.
    dying.TakeDamage(makeDamage(30));
    EXPECT_EQ(dying.currentHealth, 0) << "not below 0";
    EXPECT_FALSE(dying.isAlive());
    dying.TakeDamage(makeDamage(30));
    EXPECT_EQ(deadCounts.damaged, 2);
    EXPECT_EQ(deadCounts.dead, 1) << "no second death";
    EXPECT_FALSE(dying.DecrementHealth(5));
}

TEST(KitHealth, IncrementHealthAddsUpToTheBound) {
    // The result is true only when points were added. 95 + 10 is cut to 100 and counts as added, a
    // full health refuses, and zero or negative amounts are refused instead of taking points away.
    // A health at 0 can be raised again.
    struct Case {
        int current, max, amount;
        bool added;
        int after;
    } cases[] = {
        {100, 100, 10, false, 100}, {95, 100, 10, true, 100}, {50, 100, 10, true, 60},
        {50, 100, 0, false, 50},    {50, 100, -5, false, 50}, {0, 100, 10, true, 10},
    };
    for (const Case& c : cases) {
        KitWorld w;
        Counts n;
        Health& h = makeHealth(w, n, c.current, c.max);
        EXPECT_EQ(h.IncrementHealth(c.amount), c.added) << c.current << "+" << c.amount;
        EXPECT_EQ(h.currentHealth, c.after);
    }
}

TEST(KitHealth, HealthInPercentRoundsHalvesToEven) {
    // 1 of 8 is 12.5 and gives 12; 3 of 8 is 37.5 and gives 38. A bound of zero or less gives 0,
    // so there is no division by it.
    struct Case {
        int current, max, percent;
    } cases[] = {{75, 100, 75}, {1, 8, 12}, {3, 8, 38}, {0, 100, 0}, {5, 0, 0}, {5, -3, 0}};
    for (const Case& c : cases) {
        KitWorld w;
        Counts n;
        Health& h = makeHealth(w, n, c.current, c.max);
        EXPECT_EQ(h.HealthInPercent(), c.percent) << c.current << "/" << c.max;
    }
}

TEST(KitHealth, EachHitRestartsTheRegenerationDelay) {
    KitWorld w;
    Counts n;
    Health& h = makeHealth(w, n, 50, 100);
    // All regeneration fields are set before the first frame, because the routine can begin at
    // start when the health is below its bound.
    h.regeneration = true;
    h.regDelay = 2;
    h.regInterval = 0.5f;
    h.regAmount = 5;
    w.simulate(1.5f);
    // The hit lands at 1.5 s, inside the first 2 s delay, and moves the earliest regeneration from
    // 2 s to 3.5 s. The check at 3 s therefore still finds 40.
    h.TakeDamage(makeDamage(10));
    EXPECT_EQ(h.currentHealth, 40);
    w.simulate(1.5f);  // 3 s from the start: the first delay would have run out
    EXPECT_EQ(h.currentHealth, 40);
    w.simulate(1.2f);  // 2.7 s after the hit: two steps of 0.5 s after the 2 s delay... at least one
    EXPECT_GT(h.currentHealth, 40);
    // From 40 the full way is 60 points, 12 steps of 5 at 0.5 s each, so 30 s is ample even with
    // the delay.
    w.simulate(30.0f);
    EXPECT_EQ(h.currentHealth, 100) << "up to the bound, then the routine ends";
}

TEST(KitHealth, RegenerationStartsAtStartOnlyWhenBelowTheBound) {
    KitWorld w;
    Counts n;
    Health& h = makeHealth(w, n, 90, 100);
    h.regeneration = true;
    h.regDelay = 0;
    h.regInterval = 0.1f;
    // Steps of 3 do not divide the missing 10: 93, 96, 99, then a last step cut to 100. This shows
    // that the bound holds.
    h.regAmount = 3;
    w.simulate(2.0f);
    EXPECT_EQ(h.currentHealth, 100);
    // The starting value is remembered separately, and regeneration must not move it.
    EXPECT_EQ(h.nativeHealth, 90);
}

TEST(KitHealth, HitZoneScalesTheRecordBeforeTheArmour) {
    KitWorld w;
    Counts n;
    Health& h = makeHealth(w, n, 100, 100, "Body");
    h.armorClass = ArmorClass::Heavy;
    // The zone hangs below the object with the health; the step after this lets it find that
    // health before the hit.
    SceneObject& head = w.create("Head", &h.object());
    auto& zone = head.add<DamagePoint>();
    zone.damageModifier = 2;
    w.step();
    // The record is shared, not copied. The zone rewrites its damage from 5 to 10 in place, and
    // the armour then halves only what is taken off the health, so the record keeps 10 while the
    // health loses 5.
    auto record = makeDamage(5);
    zone.TakeDamage(record);
    EXPECT_EQ(h.currentHealth, 95) << "5 × 2 × 0.5";
    EXPECT_FLOAT_EQ(record->damage, 10.0f);
    ASSERT_TRUE(h.lastDamage());
    EXPECT_FLOAT_EQ(h.lastDamage()->damage, 10.0f) << "the health keeps the rewritten record";
    EXPECT_EQ(zone.lastDamage(), h.lastDamage());
    EXPECT_TRUE(zone.isAlive());
}

TEST(KitHealth, HitZoneWithoutHealthLogsAndIgnoresTheHit) {
    KitWorld w;
    LogCapture log;
    auto& zone = w.create("Loose").add<DamagePoint>();
    w.step();
    zone.TakeDamage(makeDamage(5));
    EXPECT_FALSE(zone.isAlive());
    EXPECT_FALSE(zone.isPlayer());
    // The logged text has to match word for word, spelling included, and ends with the object's
    // name. The total covers the step and the three calls after it.
    EXPECT_EQ(log.count(LogLevel::Error, "Health componenet is not setup. Error in: Loose"), 3);
}

TEST(KitHealth, DeathSpawnsAtTheDeathPointWithTheOwnerEvenWhenTheBodyIsGone) {
    KitWorld w;
    // The probe must be registered before the template is read, since the template refers to it by
    // type name.
    TypeRegistry::instance().add<SpawnProbe>();
    std::string error;
    auto corpse = Template::fromJson(w.assets, {{"name", "Corpse"}, {"components", {{{"type", "SpawnProbe"}}}}},
                                     "corpse", error);
    ASSERT_TRUE(corpse) << error;
    Counts n;
    Health& h = makeHealth(w, n, 10, 100, "Victim");
    h.transform().setPosition({3, 1, -2});
    // The empty first entry must be skipped without stopping the corpse behind it from spawning.
    h.deathObjects = {nullptr, corpse};
    h.spawnObjectsDelay = 0.5f;
    auto& shooter = w.create("Shooter").add<DamageHandler>();
    w.step();
    h.TakeDamage(makeDamage(20, Ref<DamageHandler>(shooter)));
    // Moving the body after the fatal hit shows that the spawn uses the point where death
    // happened, not where the body is later.
    h.transform().setPosition({50, 50, 50});
    w.step();
    EXPECT_EQ(w.findPath("Victim"), nullptr) << "no respawner: destroyed after destroyBodyDelay 0";
    EXPECT_EQ(w.find("Corpse"), nullptr) << "spawns wait spawnObjectsDelay";
    // By now the body has been gone for most of the 0.5 s delay, so the pending spawn must not
    // depend on it.
    w.simulate(0.6f);
    SceneObject* c = w.find("LevelCache/Corpse");
    ASSERT_NE(c, nullptr);
    Vec3 p = c->transform().position();
    EXPECT_NEAR(p.x, 3, 1e-4);
    // The corpse appears 0.15 above the death point: 1 + 0.15.
    EXPECT_NEAR(p.y, 1.15f, 1e-4);
    EXPECT_NEAR(p.z, -2, 1e-4);
    auto* probe = c->getComponent<SpawnProbe>();
    EXPECT_TRUE(probe->ownerSet);
    EXPECT_EQ(probe->owner.get(), &shooter);
    EXPECT_EQ(probe->spawns, 1);
}

TEST(KitHealth, DropsLandAroundTheBodyAndOnlyOneWhenAsked) {
    KitWorld w;
    std::string error;
    auto a = Template::fromJson(w.assets, {{"name", "DropA"}, {"components", {{{"type", "Pickup"}, {"lifetime", 0}}}}}, "a", error);
    auto b = Template::fromJson(w.assets, {{"name", "DropB"}, {"components", {{{"type", "Pickup"}, {"lifetime", 0}}}}}, "b", error);
    ASSERT_TRUE(a && b) << error;
    for (bool onlyOne : {false, true}) {
        // A fresh world for each round, so drops from the first cannot be found in the second. The
        // templates are shared by both.
        KitWorld wk;
        Counts n;
        Health& h = makeHealth(wk, n, 1, 100, "Crate");
        h.deathDrops = {nullptr, a, b};
        h.dropOnlyOnePickup = onlyOne;
        wk.step();
        h.TakeDamage(makeDamage(5));
        // No step is needed here: the drops are created within TakeDamage itself.
        SceneObject* da = wk.find("LevelCache/DropA");
        ASSERT_NE(da, nullptr) << "the first non-empty entry";
        EXPECT_EQ(wk.find("LevelCache/DropB") != nullptr, !onlyOne);
        // Taking off the 0.15 lift leaves the scatter around the crate at the origin: up to 1
        // either way in x and z, and 0 to 1 upwards.
        const Vec3 d = da->transform().position() - Vec3{0, 0.15f, 0};
        EXPECT_TRUE(d.x >= -1 && d.x <= 1 && d.y >= 0 && d.y <= 1 && d.z >= -1 && d.z <= 1);
        EXPECT_TRUE(da->getComponent<Pickup>()->spawned);
    }
}
