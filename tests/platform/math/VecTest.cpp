// tests/platform/math/VecTest.cpp — the vector helpers whose edge cases the game leans on.
#include "platform/math/Vec.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Vec3, NormalizedKeepsZeroAndTinyVectorsAtZero) {
    EXPECT_EQ(Vec3::zero().normalized(), Vec3::zero());
    // Too short to give a reliable direction, so it counts as zero. The vector of length 3e-3
    // below must still normalise, which puts the cut-off somewhere between the two.
    EXPECT_EQ((Vec3{1e-7f, 0, 0}).normalized(), Vec3::zero());
    EXPECT_EQ(Vec2::zero().normalized(), Vec2::zero());
    expectNear((Vec3{3, 0, 4}).normalized(), {0.6f, 0, 0.8f});
    EXPECT_NEAR((Vec3{1e-3f, 2e-3f, -2e-3f}).normalized().magnitude(), 1.0f, 1e-6f);
}

TEST(Vec3, CrossFollowsTheLeftHandedFrame) {
    EXPECT_EQ(cross(Vec3::right(), Vec3::up()), Vec3::forward());
    EXPECT_EQ(cross(Vec3::up(), Vec3::forward()), Vec3::right());
    EXPECT_EQ(cross(Vec3::forward(), Vec3::right()), Vec3::up());
}

TEST(Vec3, Angles) {
    struct Case {
        Vec3 from, to, axis;
        float unsignedDeg, signedDeg;
    };
    // A positive sign means the turn from the first to the second vector goes about the axis in
    // the same sense as a yaw about up. For exact opposites the cross product is zero and picks no
    // side; the result must then be +180.
    const Case cases[] = {
        {Vec3::forward(), Vec3::right(), Vec3::up(), 90, 90},
        {Vec3::forward(), Vec3::left(), Vec3::up(), 90, -90},
        {Vec3::forward(), Vec3::back(), Vec3::up(), 180, 180},
        {{1, 0, 0}, {1, 1, 0}, Vec3::forward(), 45, 45},   // right turns towards up about forward
        {{2, 0, 0}, {5, 0, 0}, Vec3::up(), 0, 0},
        {Vec3::zero(), Vec3::right(), Vec3::up(), 0, 0},   // no direction: no angle, no NaN
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(angle(c.from, c.to), c.unsignedDeg, 1e-3f);
        EXPECT_NEAR(signedAngle(c.from, c.to, c.axis), c.signedDeg, 1e-3f);
    }
    EXPECT_NEAR(signedAngle(Vec2{1, 0}, Vec2{0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(signedAngle(Vec2{1, 0}, Vec2{0, -1}), -90.0f, 1e-4f);
}

TEST(Vec3, MoveTowardsReachesTheTargetExactly) {
    const Vec3 target{0.1f, 0.2f, 0.3f};
    Vec3 p{5, -3, 2};
    int steps = 0;
    // The comparison is exact, so a result that only came close to the target would keep the loop
    // going; the limit of 100 turns that into a failed test instead of an endless run.
    while (p != target && steps < 100) {
        const Vec3 before = p;
        p = moveTowards(p, target, 0.5f);
        EXPECT_LE(distance(before, p), 0.5f + 1e-5f);
        ++steps;
    }
    EXPECT_EQ(p, target);
    // The distance is about 6.09, or 12.19 steps of 0.5, so the thirteenth step is the short one
    // that lands on the target.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(distance({5, -3, 2}, target) / 0.5f)));
    EXPECT_EQ(moveTowards(Vec3::zero(), Vec3::zero(), 1.0f), Vec3::zero());
}

TEST(Vec3, ProjectionsAndClamping) {
    const Vec3 v{3, 4, 5};
    // The direction has length 2, so the projection must divide by its squared length: 8 / 4 * 2 =
    // 4.
    expectNear(project(v, {0, 2, 0}), {0, 4, 0});
    expectNear(projectOnPlane(v, {0, 2, 0}), {3, 0, 5});
    EXPECT_EQ(project(v, Vec3::zero()), Vec3::zero());
    expectNear(reflect({1, -1, 0}, Vec3::up()), {1, 1, 0});
    EXPECT_NEAR(clampMagnitude(v, 2).magnitude(), 2.0f, 1e-5f);
    // A vector already within the limit, here about 7.07 long, must come back exactly, without
    // being rescaled.
    EXPECT_EQ(clampMagnitude(v, 100), v);
    EXPECT_EQ(Vec3::min({1, 5, -2}, {3, 0, -1}), (Vec3{1, 0, -2}));
    EXPECT_EQ(Vec3::max({1, 5, -2}, {3, 0, -1}), (Vec3{3, 5, -1}));
}

TEST(Vec3, LerpClampsAndUnclampedExtrapolates) {
    const Vec3 a{0, 0, 0}, b{2, 4, -2};
    // Clamped ends are compared exactly, so rounding must not leave the result beside the
    // endpoint.
    EXPECT_EQ(lerp(a, b, 1.5f), b);
    EXPECT_EQ(lerp(a, b, -1.0f), a);
    EXPECT_EQ(lerpUnclamped(a, b, 1.5f), (Vec3{3, 6, -3}));
    EXPECT_EQ(lerp(Color::black(), Color::white(), 2.0f), Color::white());
}

}  // namespace
