// tests/platform/math/RandomTest.cpp — determinism and the bounds of every draw.
#include "platform/math/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace {

TEST(Random, SequenceIsPinnedForASeed) {
    // Replays and logs depend on these exact numbers: a change here changes every recorded run.
    Random random(7);
    const std::vector<uint32_t> expected = {1801096769u, 1554325924u, 2992800842u, 3588980540u, 2077056966u, 1036808551u};
    for (uint32_t e : expected) EXPECT_EQ(random.next(), e);
    Random ranges(7);
    const std::vector<int> expectedRanges = {41, 36, 69, 83, 48, 24, 77, 7, 10, 38};
    for (int e : expectedRanges) EXPECT_EQ(ranges.range(0, 100), e);
    Random values(7);
    const std::vector<float> expectedValues = {0.419350535f, 0.361894697f, 0.696815789f, 0.835624695f};
    for (float e : expectedValues) EXPECT_EQ(values.value(), e);
}

TEST(Random, SameSeedSameSequenceAndReseedRestarts) {
    Random a(42), b(42), c(43);
    std::vector<uint32_t> first;
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.next();
        first.push_back(x);
        EXPECT_EQ(x, b.next());
        differs = differs || x != c.next();
    }
    EXPECT_TRUE(differs);
    a.seed(42);
    for (uint32_t x : first) EXPECT_EQ(a.next(), x);
    // Seed 0 is a seed like any other, not a stuck generator.
    Random zero(0);
    std::set<uint32_t> seen;
    for (int i = 0; i < 50; ++i) seen.insert(zero.next());
    EXPECT_EQ(seen.size(), 50u);
}

TEST(Random, IntRangeIncludesTheFirstBoundOnly) {
    struct Case {
        int a, b;
        int low, high;  // every result must lie in [low, high]
        bool exhaustive;
    };
    const Case cases[] = {
        {0, 5, 0, 4, true},
        {5, 0, 1, 5, true},        // a > b: (b, a]
        {-3, 2, -3, 1, true},
        {2, -3, -2, 2, true},
        {7, 7, 7, 7, true},
        {INT_MIN, INT_MIN + 3, INT_MIN, INT_MIN + 2, true},
        {INT_MAX, INT_MAX - 3, INT_MAX - 2, INT_MAX, true},
        {INT_MAX - 2, INT_MAX, INT_MAX - 2, INT_MAX - 1, true},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1, false},
        {INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX, false},
    };
    Random random(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range(" << c.a << ", " << c.b << ")");
        std::set<int> seen;
        bool negative = false, positive = false;
        for (int i = 0; i < 2000; ++i) {
            const int r = random.range(c.a, c.b);
            ASSERT_GE(r, c.low);
            ASSERT_LE(r, c.high);
            seen.insert(r);
            negative = negative || r < 0;
            positive = positive || r > 0;
        }
        if (c.exhaustive) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(static_cast<int64_t>(c.high) - c.low + 1));
        } else {
            EXPECT_TRUE(negative && positive);  // the full span is used, not a wrapped part of it
        }
    }
}

TEST(Random, IntRangeIsUnbiased) {
    // A span of 3·2^30 makes the usual shortcuts visibly biased: 2^32 raw values cannot spread
    // evenly over it, so a plain modulo gives the lowest third half of all draws and an
    // unrejected multiply-shift gives every third value half of them. Uniform is 1/3 each.
    Random random(9);
    const int64_t span = 3ll << 30;
    const int a = INT_MIN;
    const int b = static_cast<int>(INT_MIN + span);
    const int draws = 30000;
    int lowThird = 0, multiplesOfThree = 0;
    for (int i = 0; i < draws; ++i) {
        const int64_t offset = static_cast<int64_t>(random.range(a, b)) - a;
        lowThird += offset < span / 3;
        multiplesOfThree += offset % 3 == 0;
    }
    EXPECT_NEAR(double(lowThird) / draws, 1.0 / 3.0, 0.02);
    EXPECT_NEAR(double(multiplesOfThree) / draws, 1.0 / 3.0, 0.02);
}

TEST(Random, FloatDrawsStayInsideTheirBounds) {
    Random random(1);
    float lowest = 2, highest = -1;
    for (int i = 0; i < 20000; ++i) {
        const float v = random.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        const float r = random.range(2.5f, -1.5f);
        ASSERT_GE(r, -1.5f);
        ASSERT_LE(r, 2.5f);
        const float tiny = random.range(0.1f, 0.3f);
        ASSERT_GE(tiny, 0.1f);
        ASSERT_LE(tiny, 0.3f);
        const float huge = random.range(-3.4e38f, 3.4e38f);
        ASSERT_TRUE(std::isfinite(huge));
    }
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
    EXPECT_EQ(random.range(4.0f, 4.0f), 4.0f);
}

TEST(Random, GeometricDraws) {
    Random random(2);
    Vec3 sum;
    for (int i = 0; i < 5000; ++i) {
        ASSERT_LE(random.insideUnitCircle().sqrMagnitude(), 1.0f);
        ASSERT_LE(random.insideUnitSphere().sqrMagnitude(), 1.0f);
        const Vec3 d = random.onUnitSphere();
        ASSERT_NEAR(d.magnitude(), 1.0f, 1e-5f);
        sum += d;
        const Quat q = random.rotation();
        ASSERT_NEAR(std::sqrt(dot(q, q)), 1.0f, 1e-5f);
    }
    // Directions cover the sphere evenly: their mean is near the centre.
    EXPECT_LT((sum / 5000.0f).magnitude(), 0.05f);
}

}  // namespace
