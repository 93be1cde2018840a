// The shipped levels with zombies, run headless with nobody at the controls: in Demogame the waves
// come every 30 s, the zombies walk up to the idle player and strike him only within 2 units and
// 60 degrees until he dies and the home scene loads; CityScene runs with its drop spawners.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/GameTypes.h"
#include "game/enemies/EnemySpawner.h"
#include "game/enemies/Pursuer.h"
#include "game/services/HealthManager.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/LevelRun.h"

namespace {

Level zombieLevel(const char* scene, double seconds) {
    return Level(scene).seconds(seconds).seed(3).layers({registerGameTypes});
}

}  // namespace

TEST(Levels, DemogameZombiesHuntDownTheIdlePlayerAndTheHomeSceneLoads) {
    Level level = zombieLevel("Demogame", 200);
    struct Strike {
        double time;
        float distance, degrees;  ///< of the nearest pursuer facing him
    };
    std::vector<Strike> strikes;
    bool spawnerGotThePlayer = false;
    float lastHealth = -1;
    level.everyFrame([&](World& w) {
        SceneObject* player = w.findWithTag("Player");
        if (!player) return;
        if (auto* spawner = w.findComponent<EnemySpawner>())
            spawnerGotThePlayer = spawnerGotThePlayer || spawner->target.get() == player;
        const float health = player->getComponent<HealthManager>()->health();
        if (lastHealth >= 0 && health < lastHealth) {
            // Struck last frame: by a zombie standing near him and turned his way.
            Strike s{w.clock().time(), 1e9f, 180};
            const Vec3 at = player->transform().position();
            for (Pursuer* z : w.findComponents<Pursuer>()) {
                const Vec3 own = z->transform().position();
                if (z->isAttacking && distance(at, own) < s.distance)
                    s = {s.time, distance(at, own), angle(at - own, z->transform().forward())};
            }
            strikes.push_back(s);
        }
        lastHealth = health;
    });
    auto r = runLevel(std::move(level));
    ASSERT_TRUE(r->ok()) << r->error();
    const auto clock = [&] {
        std::vector<std::string> out;
        for (auto& t : r->log().texts(LogLevel::Debug))
            if (t == "0" || t == "3" || t == "6" || t == "9") out.push_back(t);
        return out;
    }();
    ASSERT_GE(clock.size(), 2u);
    EXPECT_EQ(clock[0], "0");
    EXPECT_EQ(clock[1], "3");
    EXPECT_EQ(r->log().count(LogLevel::Debug, "ENEMY SPAWNED"), 3 * int(clock.size()));
    EXPECT_GE(r->log().count(LogLevel::Debug, "ENEMY UPGRADED"), 1);
    EXPECT_TRUE(spawnerGotThePlayer);
    ASSERT_GE(strikes.size(), 7u);  // 100 health, 15 and more a strike
    for (const Strike& s : strikes) {
        EXPECT_LE(s.distance, 2.05f) << s.time;  // he may have settled a little since
        EXPECT_LE(s.degrees, 60.0f) << s.time;
    }
    EXPECT_EQ(r->world().system<SceneManager>().activeName(), "Home");
    EXPECT_EQ(r->log().count(LogLevel::Error), 0) << r->firstError();
}

TEST(Levels, CitySceneRunsWithItsDropSpawners) {
    int mostPursuers = 0;
    auto r = runLevel(zombieLevel("CityScene", 60).everyFrame(
        [&](World& w) { mostPursuers = std::max(mostPursuers, int(w.findComponents<Pursuer>().size())); }));
    ASSERT_TRUE(r->ok()) << r->error();
    EXPECT_GE(mostPursuers, 7);  // one from each zombie dropper at once
    EXPECT_EQ(r->log().count(LogLevel::Error), 0) << r->firstError();
}
