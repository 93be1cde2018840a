/*
 * Prints how one agent slows and stops on a straight 16 m run across the bare floor.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "tests/platform/navigation/NavTestSupport.h"
TEST(ZDebug, Tail) {
    NavTestWorld w;
    ASSERT_TRUE(w.buildBoxes({kFloor}));
    NavAgent& b = w.agent({3, 0, -8});
    ASSERT_TRUE(b.setDestination({3, 0, 8}));
    // Samples every 20th step, so 600 steps print 30 lines, f = 0 to 580.
    for (int f = 0; f < 600; ++f) { w.step(); if (f % 20 == 0) { auto p = b.transform().position(); std::printf("%d z=%.3f v=%.3f rem=%.3f x=%.3f\n", f, p.z, b.velocity().magnitude(), b.remainingDistance(), p.x); } }
}
