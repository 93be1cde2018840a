// The autopilot plays KitRange through the shooter framework's input: it shoots, reloads, changes
// weapons, and the targets are hit (heads too), die, drop pickups, leave corpses and come back.
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "kit/KitTypes.h"
#include "shooter/ShooterTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/LevelRun.h"
#include "zsiege/Autopilot.h"

TEST(KitAutopilot, PlaysTheRange) {
    Autopilot bot;
    auto run = runLevel(Level("KitRange").seconds(60).autopilot().layers({registerGameTypes, registerShooterTypes, registerKitTypes})
                            .everyFrame([&](World& w) { bot.beforeFrame(w); }));
    ASSERT_TRUE(run->ok()) << run->error();
    const LogCapture& log = run->log();
    EXPECT_EQ(log.count(LogLevel::Error), 0) << run->firstError();
    EXPECT_GT(log.count(LogLevel::Debug, "Shot: Rifle of KitPlayer"), 20);
    EXPECT_GT(log.count(LogLevel::Debug, "Reload: Rifle finished"), 0);
    EXPECT_GT(log.count(LogLevel::Debug, "(DamagePoint)"), 0) << "head hits";
    EXPECT_GT(log.count(LogLevel::Debug, " died"), 3);
    EXPECT_GT(log.count(LogLevel::Debug, "Pickup dropped: "), 0);
    EXPECT_GT(log.count(LogLevel::Debug, "KitCorpse spawned"), 0);
    EXPECT_GT(log.count(LogLevel::Debug, " respawned at "), 0);
    EXPECT_NE(bot.summary().find("kit autopilot: shots="), std::string::npos);
}
