// The shipped Demogame level boots: one player at the spawn point, the in-game interface on, the
// lobby off, the health label filled, and no error line.
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/LevelRun.h"

TEST(Demogame, BootsWithOnePlayerAtTheSpawnPoint) {
    auto run = runLevel(Level("Demogame").frames(300).layers({registerGameTypes}));
    ASSERT_TRUE(run->ok()) << run->error();
    World& w = run->world();
    EXPECT_EQ(run->log().count(LogLevel::Error), 0) << run->firstError();
    auto players = w.findAllWithTag("Player");
    ASSERT_EQ(players.size(), 1u);
    Vec3 spawn = w.find("SpawnPoint")->transform().position();
    Vec3 p = players[0]->transform().position();
    EXPECT_NEAR(p.x, spawn.x, 0.05f);
    EXPECT_NEAR(p.z, spawn.z, 0.05f);
    EXPECT_LT(std::abs(p.y - spawn.y), 0.2f);
    EXPECT_FALSE(w.findPath("LobbyCamera")->activeInHierarchy());
    EXPECT_FALSE(w.findPath("UI/LobbyUI")->activeInHierarchy());
    EXPECT_TRUE(w.findPath("UI/InGameUI")->activeInHierarchy());
    EXPECT_EQ(w.findPath("UI/InGameUI/CharacterStatus/HealthText")->getComponent<TextLabel>()->text, "HP: 100");
}
