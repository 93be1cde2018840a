// The shipped KitRange scene boots and plays by itself: targets are hit (heads harder), die, drop
// pickups, leave corpses and debris, and come back; no error line.
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "kit/KitTypes.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

TEST(KitRange, BootsAndRunsTheRangeWithoutErrors) {
    RunOptions o;
    o.headless = true;
    o.scene = "KitRange";
    o.frames = 60 * 40;
    Application app(o);
    app.typeRegistrations.push_back(registerGameTypes);
    app.typeRegistrations.push_back(registerKitTypes);
    LogCapture log;
    std::string error;
    ASSERT_TRUE(app.setup(error)) << error;
    testing::internal::CaptureStdout();
    app.runHeadless();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.count(LogLevel::Error), 0) << (log.texts(LogLevel::Error).empty() ? "" : log.texts(LogLevel::Error)[0]);
    EXPECT_GT(log.count(LogLevel::Debug, "(DamagePoint)"), 0) << "head hits";
    EXPECT_GT(log.count(LogLevel::Debug, "DummyA died"), 0);
    EXPECT_GT(log.count(LogLevel::Debug, "DummyA respawned at (0.00, 1.00, 10.00) with health 100"), 0);
    EXPECT_GT(log.count(LogLevel::Debug, "DummyB respawned"), 0);
    EXPECT_GT(log.count(LogLevel::Debug, "Pickup dropped: "), 0);
    EXPECT_GT(log.count(LogLevel::Debug, "KitCorpse spawned"), 0);
    EXPECT_EQ(log.count(LogLevel::Debug, "KitDebris spawned"), 1) << "the crate has no respawner";
    EXPECT_EQ(app.world().findPath("Crate"), nullptr);
}
