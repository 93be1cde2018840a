// The autopilot: what it picks to shoot, that it walks away from zombies that close in, that it
// reloads, and a whole Demogame run played through the input alone.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "game/GameTypes.h"
#include "game/enemies/KillReward.h"
#include "game/frontend/SceneChangerScript.h"
#include "game/services/HealthManager.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/scene/SceneManager.h"
#include "tests/game/weapons/PlayerRig.h"
#include "zsiege/Autopilot.h"
#include "tests/support/LevelRun.h"

using weapontest::PlayerRig;

namespace {

/// The player template on a navigable floor, and dummies standing in for zombies.
struct Arena : PlayerRig {
    Autopilot bot;

    Arena() {
        w.find("Floor")->getComponent<BoxCollider>()->navigationStatic = true;
        w.simulate(0.5f);  // the pistol is drawn
    }
    HealthManager& dummy(Vec3 at, float health) {
        auto& z = w.create("Dummy");
        z.transform().setPosition(at);
        auto& c = z.add<CapsuleCollider>();
        c.radius = 0.35f;
        c.height = 1.8f;
        auto& h = z.add<HealthManager>();
        h.SetHealth(health);
        z.add<KillReward>().exp = 3;
        return h;
    }
    void wall(Vec3 at, Vec3 size) {
        auto& o = w.create("Wall");
        o.transform().setPosition(at);
        auto& b = o.add<BoxCollider>();
        b.size = size;
        b.navigationStatic = true;
    }
    void play(float seconds) {
        for (float t = 0; t < seconds; t += w.frameTime) {
            bot.beforeFrame(w);
            w.step();
        }
    }
};

}  // namespace

TEST(Autopilot, ShootsTheNearestZombieItCanSeeNotTheNearerOneBehindAWall) {
    Arena a;
    ASSERT_TRUE(a.player);
    a.wall({4, 1.5f, 0}, {0.5f, 4, 4});
    HealthManager& hidden = a.dummy({8, 1, 0}, 50);
    HealthManager& seen = a.dummy({-9, 1, 6}, 50);
    a.play(4);
    EXPECT_TRUE(seen.IsDead());
    EXPECT_EQ(hidden.health(), 50.0f);
    EXPECT_EQ(a.bot.kills(), 1);
    EXPECT_GE(a.bot.shots(), 2);
}

TEST(Autopilot, WalksAwayFromAZombieThatClosesIn) {
    Arena a;
    ASSERT_TRUE(a.player);
    HealthManager& z = a.dummy({0, 1, 5}, 1e9f);
    const Vec3 start = a.player->transform().position();
    float closest = 1e9f;
    for (int frame = 0; frame < 600; ++frame) {
        // The dummy walks straight at the player at 1.5 m/s.
        Transform& zt = z.transform();
        Vec3 to = a.player->transform().position() - zt.position();
        to.y = 0;
        if (to.magnitude() > 0.5f) zt.setPosition(zt.position() + to.normalized() * (1.5f * a.w.frameTime));
        closest = std::min(closest, distance(a.player->transform().position(), zt.position()));
        a.bot.beforeFrame(a.w);
        a.w.step();
    }
    EXPECT_GT(distance(a.player->transform().position(), start), 5.0f);
    EXPECT_GT(closest, 3.0f);
    EXPECT_GT(a.bot.shots(), 0);  // and it kept shooting while it went
}

TEST(Autopilot, ReloadsAnEmptyMagazineEvenWithAZombieInSight) {
    Arena a;
    ASSERT_TRUE(a.player);
    WeaponBase& glock = a.weapon("Glock");
    glock.loadedBullets = 0;
    const int reserve = glock.bulletsLeft;
    a.dummy({0, 1, 30}, 1e9f);
    a.play(3);
    EXPECT_EQ(a.bot.reloads(), 1);
    EXPECT_EQ(glock.bulletsLeft, reserve - glock.bulletsPerMag);
    EXPECT_GT(a.bot.shots(), 0);
}

TEST(Autopilot, OutOfAmmunitionItRunsForTheOpenExitInsteadOfBackingAway) {
    // A level without a shop: backing away from zombies it cannot shoot would lead them round the
    // level for ever while more keep coming.
    Arena a;
    ASSERT_TRUE(a.player);
    WeaponBase& glock = a.weapon("Glock");
    glock.loadedBullets = 0;
    glock.bulletsLeft = 0;
    auto& exit = a.w.create("Exit");
    exit.transform().setPosition({0, 0.5f, 12});
    exit.add<SceneChangerScript>();
    a.dummy({2, 1, 4}, 1e9f);  // close enough that an armed bot walks away
    a.play(8);
    Vec3 feet = a.player->transform().position();
    EXPECT_LT(std::hypot(feet.x - 0, feet.z - 12), 1.0f);
}

TEST(Autopilot, PlaysDemogameKillingShoppingAndLeavingThroughTheOpenedExit) {
    Autopilot bot;
    auto run = runLevel(Level("Demogame").seconds(250).seed(11).layers({registerGameTypes}).everyFrame([&](World& w) {
        bot.beforeFrame(w);
    }));
    ASSERT_TRUE(run->ok()) << run->error();
    const LogCapture& log = run->log();
    EXPECT_EQ(log.count(LogLevel::Error), 0) << run->firstError();
    // "Enemy killed N" counts each weapon's kills: afresh for a bought weapon and in each level.
    int kills = 0, levels = 0;
    // Every purchase shows on the fund label as the offer's price taken off.
    int purchases = 0;
    std::optional<int> fundBefore;
    const std::regex buying("autopilot: buying (\\w+) with Fund: (-?\\d+) \\$");
    const std::regex fundLine("autopilot: Fund: (-?\\d+) \\$ .*");
    std::smatch m;
    for (const std::string& line : log.texts(LogLevel::Debug)) {
        if (line.rfind("KILL TO MAKE IS: ", 0) == 0) {
            ++levels;
        } else if (line.rfind("Enemy killed ", 0) == 0) {
            ++kills;
        } else if (std::regex_match(line, m, buying)) {
            fundBefore = std::stoi(m[2]);
            ++purchases;
        } else if (fundBefore && std::regex_match(line, m, fundLine)) {
            EXPECT_LT(std::stoi(m[1]), *fundBefore) << line;
            fundBefore.reset();
        }
    }
    EXPECT_GE(purchases, 1);
    EXPECT_EQ(bot.purchases(), purchases);
    EXPECT_EQ(bot.kills(), kills);
    EXPECT_GE(bot.reloads(), 1);
    EXPECT_TRUE(log.contains("autopilot: level up: Level: 2"));
    // The kill target of Demogame opened the helicopter's changer and the bot walked into it.
    EXPECT_TRUE(log.contains("autopilot: heading for SceneChanger"));
    // CityScene started (the bot may well have left it through its door again since).
    EXPECT_GE(levels, 2);
    EXPECT_GE(run->world().system<SceneManager>().loadCount(), 2);
}
