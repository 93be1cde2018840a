// The frame rate limit's waits: a steady cadence of deadlines that slow frames are made up against,
// restarted after a stall, and nothing at all without a limit.
#include "platform/app/FramePacer.h"

#include <gtest/gtest.h>

TEST(FramePacer, WaitsKeepACadenceOfOneFrameEachAndStartAgainAfterAStall) {
    struct Step {
        double now;   ///< seconds when the frame was shown
        int fps;
        double wait;  ///< expected seconds to wait
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"quick frames at 50 fps wait out the rest of 20 ms",
         {{0.000, 50, 0.020}, {0.025, 50, 0.015}, {0.045, 50, 0.015}}},
        {"a slow frame is made up by the next wait, the cadence holds",
         {{0.000, 50, 0.020}, {0.050, 50, 0.000}, {0.052, 50, 0.008}}},
        {"after a stall of more than a frame the next frame starts at once, the cadence from then",
         {{0.000, 50, 0.020}, {0.500, 50, 0.000}, {0.505, 50, 0.015}}},
        {"no limit: no wait, and a limit later starts afresh",
         {{0.000, 0, 0.0}, {0.010, 0, 0.0}, {0.020, 100, 0.010}, {0.031, 100, 0.009}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FramePacer pacer;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.now);
            EXPECT_NEAR(pacer.wait(s.now, s.fps), s.wait, 1e-9);
        }
    }
}
