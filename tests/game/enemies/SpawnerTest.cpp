// The wave spawner: wave timing and the overshoot past the limit, the upgrade arithmetic in 32-bit
// floats, the values each copy is given (and the template keeps), pausing, and setups that are
// missing a part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "game/enemies/Chasing.h"
#include "game/enemies/EnemySpawner.h"
#include "game/enemies/KillReward.h"
#include "game/services/PrefabManager.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavAgent.h"
#include "tests/game/enemies/EnemyArena.h"

namespace {

// Nothing here hands this value to the world, so the loops that add it once per step measure true
// time only while the world's own step is also a sixtieth of a second.
constexpr float kFrame = 1.0f / 60.0f;

// Builds the zombie in code instead of loading a shipped one, so the expected numbers do not shift
// when the game's data is tuned. Passing false leaves out KillReward, which the test of incomplete
// setups needs.
TemplateRef zombieTemplate(Assets& assets, bool withReward = true) {
    nlohmann::json components = nlohmann::json::array(
        {{{"type", "Chasing"}}, {{"type", "NavAgent"}}, {{"type", "HealthManager"}}});
    if (withReward) components.push_back({{"type", "KillReward"}, {"exp", 3}, {"fund", 5}});
    std::string error;
    auto t = Template::fromJson(assets, {{"name", "Zombie"}, {"components", components}}, "zombie.json", error);
    // An ASSERT can only return from a void function, so a failed parse is reported here and the
    // caller still receives the empty reference.
    EXPECT_TRUE(t) << error;
    return t;
}

/// A registry holding "Zombie", three spawn points on the north side, the player on the south.
struct Waves : EnemyArena {
    // These references point at objects owned by the arena's world, and they are initialised in
    // the order written: spawnerObject has to come before spawner, which is added to it.
    PrefabManager& registry = w.create("PrefabManager").add<PrefabManager>();
    SceneObject& spawnerObject = w.create("EnemySpawner");
    EnemySpawner& spawner = spawnerObject.add<EnemySpawner>();
    SceneObject& target = player({0, 0.9f, -25});
    std::vector<SceneObject*> points;

    // The constructor takes no step, so a test can still change the limit, the registry or the
    // points before the spawner's first frame.
    Waves() {
        registry.prefabs = {{"Zombie", zombieTemplate(assets)}};
        for (float x : {-20.0f, 0.0f, 20.0f}) {
            auto& p = w.create("Point", &spawnerObject);
            p.transform().setPosition({x, 0.9f, 25});
            // A half turn rather than the identity, so the later check that copies take their
            // point's rotation cannot pass by accident.
            p.transform().setRotation(Quat::euler(0, 180, 0));
            points.push_back(&p);
            spawner.spawnPoints.emplace_back(p);
        }
        spawner.target = target;
    }
    std::vector<Chasing*> zombies() { return w.findComponents<Chasing>(); }
};

/// The wave clock's lines: the count released so far, alone on its line.
std::vector<std::string> clockLines(const LogCapture& log) {
    std::vector<std::string> out;
    // The empty check is needed because all_of is true for an empty range. The lambda takes
    // unsigned char because isdigit is undefined for negative values.
    for (const std::string& t : log.texts(LogLevel::Debug))
        if (!t.empty() && std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); }))
            out.push_back(t);
    return out;
}

}  // namespace

// The limit is compared before a wave and not inside it: with 10 allowed, the counts 0, 3, 6 and 9
// each still let a full wave of three out, and 12 stops the clock. The 200 s run leaves time for a
// fifth wave, which must not come.
TEST(EnemySpawner, TenWithThreePointsGivesTwelveZombiesInFourWaves) {
    LogCapture log;
    Waves s;
    s.spawner.enemiesToSpawn = 10;
    std::vector<std::pair<float, int>> waves;
    int seen = 0;
    for (float t = kFrame; t < 200; t += kFrame) {
        s.w.step();
        // The inner assignment also updates seen, so each wave is recorded once, with the total
        // after it.
        if (s.spawner.enemiesSpawned != seen) waves.emplace_back(t, seen = s.spawner.enemiesSpawned);
    }
    ASSERT_EQ(waves.size(), 4u);
    float previous = 0;
    for (std::size_t i = 0; i < waves.size(); ++i) {
        EXPECT_EQ(waves[i].second, int(3 * (i + 1)));
        // The frame that reaches the duration only adds; the wave comes on the next one.
        EXPECT_GE(waves[i].first - previous, 30.0f + kFrame - 1e-3f);
        // Thirty seconds is 1800 additions of a rounded sixtieth, so the timer may need a frame
        // more than exact arithmetic says; the upper bound leaves room for that.
        EXPECT_LE(waves[i].first - previous, 30.0f + 3 * kFrame);
        previous = waves[i].first;
    }
    EXPECT_EQ(s.zombies().size(), 12u);
    // Each line is written before its wave is released, hence 0 first and no 12.
    EXPECT_EQ(clockLines(log), (std::vector<std::string>{"0", "3", "6", "9"}));
    EXPECT_EQ(log.count(LogLevel::Debug, "ENEMY SPAWNED"), 12);
    EXPECT_EQ(log.count(LogLevel::Debug, "ENEMY UPGRADED"), 3);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(EnemySpawner, EachClockFiresOnTheFrameAfterItReachesItsDuration) {
    LogCapture log;
    Waves s;
    s.w.frameTime = 0.25f;  // sums exactly: the timers reach their durations on a known frame
    s.spawner.respawnDuration = 1;
    s.spawner.upgradeDuration = 2;
    // Four waves of three make 12 in these twenty frames, so the limit never interferes with the
    // timing.
    s.spawner.enemiesToSpawn = 100;
    std::vector<int> waveFrames, upgradeFrames;
    for (int frame = 1; frame <= 20; ++frame) {
        const int spawned = s.spawner.enemiesSpawned;
        const int upgrades = log.count(LogLevel::Debug, "ENEMY UPGRADED");
        s.w.step();
        if (s.spawner.enemiesSpawned != spawned) waveFrames.push_back(frame);
        if (log.count(LogLevel::Debug, "ENEMY UPGRADED") != upgrades) upgradeFrames.push_back(frame);
    }
    // 4 frames of 0.25 s reach 1 s; the fifth releases the wave and restarts the clock.
    EXPECT_EQ(waveFrames, (std::vector<int>{5, 10, 15, 20}));
    // Eight frames reach 2 s and the ninth upgrades. The clock then starts from zero, so the
    // period is nine frames and the second upgrade falls on 18, not 17.
    EXPECT_EQ(upgradeFrames, (std::vector<int>{9, 18}));
}

TEST(EnemySpawner, UpgradesInFloatArithmetic) {
    struct Case {
        int upgrades;
        float health, speed, damage;
        int exp, fund;
    };
    Waves s;
    s.w.step();
    // Carried over from case to case: each row applies only the upgrades still lacking, so the
    // rows must stay in rising order.
    int done = 0;
    // Health gains 5 an upgrade, and the two rewards 1 each, through the last row. Speed gains
    // about 0.2 until the 15th and then stands still. Damage gains 2, from 15 to 51 at the 18th,
    // and is still 51 at the 20th, where further steps would have made it 55.
    for (Case k : {Case{0, 100, 1.0f, 15, 3, 5}, Case{5, 125, 2.0000002f, 25, 8, 10},
                   Case{15, 175, 4.0000005f, 45, 18, 20}, Case{18, 190, 4.0000005f, 51, 21, 23},
                   Case{20, 200, 4.0000005f, 51, 23, 25}}) {
        SCOPED_TRACE(k.upgrades);
        for (; done < k.upgrades; ++done) s.spawner.UpgradeEnemy();
        EXPECT_EQ(s.spawner.currentHealth, k.health);
        // Compared exactly on purpose: the sum is built up step by step in floats, so five
        // upgrades give 2.0000002 and not 2. Computing it as start plus count times step could
        // round differently and fail here.
        EXPECT_EQ(s.spawner.currentMoveSpeed, k.speed);
        EXPECT_EQ(s.spawner.currentDamage, k.damage);
        EXPECT_EQ(s.spawner.currentEXP, k.exp);
        EXPECT_EQ(s.spawner.currentFund, k.fund);
        // The upgrade itself resets its timer. The row without upgrades is left out because the
        // step above has already run the clock.
        if (k.upgrades > 0) {
            EXPECT_EQ(s.spawner.upgradeTimer, 0.0f);
        }
    }
}

TEST(EnemySpawner, EachCopyGetsTheCurrentValuesAndKeepsThemTheTemplateIsUntouched) {
    Waves s;
    s.w.step();
    for (int i = 0; i < 5; ++i) s.spawner.UpgradeEnemy();
    // Set to a full timer so that the zero expected below can only come from SpawnEnemy.
    s.spawner.spawnTimer = s.spawner.respawnDuration;
    // Called directly, this releases a wave though no limit is set here, while the clock releases
    // none in that state. The limit is therefore tested outside SpawnEnemy.
    s.spawner.SpawnEnemy();
    EXPECT_EQ(s.spawner.spawnTimer, 0.0f);
    auto zombies = s.zombies();
    ASSERT_EQ(zombies.size(), 3u);
    // Run twice on the same zombies, right after release and after one more upgrade, to show that
    // they hold values of their own and do not read the spawner's.
    auto check = [&](Chasing& c) {
        EXPECT_EQ(c.target.get(), &s.target);
        EXPECT_EQ(c.damage, 25.0f);
        EXPECT_EQ(c.object().getComponent<HealthManager>()->health(), 125.0f);
        NavAgent& nav = *c.object().getComponent<NavAgent>();
        EXPECT_EQ(nav.speed, 2.0000002f);
        EXPECT_EQ(nav.angularSpeed, 200.0f);
        EXPECT_EQ(c.object().getComponent<KillReward>()->exp, 8);
        EXPECT_EQ(c.object().getComponent<KillReward>()->fund, 10);
    };
    for (std::size_t i = 0; i < zombies.size(); ++i) {
        SCOPED_TRACE(i);
        check(*zombies[i]);
        // Pairs zombie i with point i, which relies on findComponents listing the copies in the
        // order they were released.
        EXPECT_EQ(zombies[i]->transform().position(), s.points[i]->transform().position());
        EXPECT_EQ(zombies[i]->transform().rotation(), s.points[i]->transform().rotation());
    }
    // Later upgrades change only zombies released after them.
    s.spawner.UpgradeEnemy();
    for (Chasing* c : zombies) check(*c);
    // The model that copies are made from. A target or an upgraded value written here would leak
    // into later copies, so it must still hold what its JSON gave it.
    const SceneObject& model = s.spawner.enemies.front()->root();
    EXPECT_FALSE(model.getComponent<Chasing>()->target);
    EXPECT_EQ(model.getComponent<Chasing>()->damage, 15.0f);
    EXPECT_EQ(model.getComponent<HealthManager>()->health(), 100.0f);
    EXPECT_EQ(model.getComponent<KillReward>()->exp, 3);
    EXPECT_EQ(model.getComponent<NavAgent>()->speed, NavAgent().speed);
}

TEST(EnemySpawner, WithoutALimitNoZombieComesButUpgradesDo) {
    LogCapture log;
    Waves s;
    // Long enough for four waves at the default 30 s and two upgrades at the default 60 s, so the
    // missing waves are due to the limit alone.
    s.w.simulate(125);
    EXPECT_TRUE(s.zombies().empty());
    EXPECT_TRUE(clockLines(log).empty());
    EXPECT_EQ(log.count(LogLevel::Debug, "ENEMY UPGRADED"), 2);
}

TEST(EnemySpawner, PausingDelaysTheNextWaveAndUpgradeByThePause) {
    LogCapture log;
    Waves s;
    s.spawner.enemiesToSpawn = 3;
    float real = 0, wave = 0, upgrade = 0;
    // Steps taken while paused are counted too, so real is the time a player would experience, not
    // the time the game's clocks see. Zero in wave or upgrade means "not seen yet".
    auto run = [&](float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            s.w.step();
            real += kFrame;
            if (!wave && s.spawner.enemiesSpawned) wave = real;
            if (!upgrade && log.count(LogLevel::Debug, "ENEMY UPGRADED")) upgrade = real;
        }
    };
    run(10);
    s.w.setTimeScale(0);
    run(15);
    s.w.setTimeScale(1);
    run(60);
    // The wave is due at 30 s and the upgrade at 60 s of game time; the 15 s pause moves them to
    // 45 and 75. The run lasts 85 s in all, so both fall inside it.
    EXPECT_NEAR(wave, 45, 0.1f);
    EXPECT_NEAR(upgrade, 75, 0.1f);
}

TEST(EnemySpawner, ASetupMissingAPartSkipsThoseCopiesWithOneErrorEach) {
    struct Case {
        const char* what;
        int errorsPerWave;
        int releasedPerWave;
    };
    // Errors are counted per copy, not per wave: a fault in the template fails at each of the
    // three points, one empty point costs only its own copy, and an empty list has nothing to fail
    // on.
    for (Case k : {Case{"no Zombie in the registry", 3, 0}, Case{"a template without KillReward", 3, 0},
                   Case{"an empty spawn point", 1, 2}, Case{"no spawn points", 0, 0}}) {
        SCOPED_TRACE(k.what);
        LogCapture log;
        Waves s;
        s.spawner.enemiesToSpawn = 100;
        const std::string what = k.what;
        if (what == "no Zombie in the registry") s.registry.prefabs.clear();
        if (what == "a template without KillReward") s.registry.prefabs = {{"Zombie", zombieTemplate(s.assets, false)}};
        if (what == "an empty spawn point") s.spawner.spawnPoints[1] = nullptr;
        if (what == "no spawn points") s.spawner.spawnPoints.clear();
        s.w.simulate(61);  // two waves: the timer restarts after each, whatever it released
        EXPECT_EQ(clockLines(log).size(), 2u);
        EXPECT_EQ(log.count(LogLevel::Error), 2 * k.errorsPerWave);
        EXPECT_EQ(s.spawner.enemiesSpawned, 2 * k.releasedPerWave);
        // For the template without KillReward this also shows that no half-fitted zombie stays
        // behind in the world.
        EXPECT_EQ(int(s.zombies().size()), 2 * k.releasedPerWave);
        EXPECT_EQ(log.count(LogLevel::Debug, "ENEMY SPAWNED"), 2 * k.releasedPerWave);
    }
}
