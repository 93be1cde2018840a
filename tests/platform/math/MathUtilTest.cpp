// tests/platform/math/MathUtilTest.cpp — the spring, angle helpers, rounding and saturation.
#include "platform/math/MathUtil.h"
#include "platform/math/Vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The critically damped spring written out again from its definition, in double, as the check
// for the float implementation.
struct ReferenceSpring {
    // Carried from one step to the next, as smoothDamp does through its reference argument. Brace
    // initialisation with one value sets the starting speed, so this has to stay the first member.
    double velocity = 0;

    double step(double current, double target, double smoothTime, double maxSpeed, double dt) {
        // The floor keeps omega finite: a smoothTime of 0 or below becomes 0.0001, which gives
        // omega = 20000.
        smoothTime = smoothTime < 0.0001 ? 0.0001 : smoothTime;
        const double omega = 2.0 / smoothTime;
        const double x = omega * dt;
        // Rational approximation of exp(-x), the decay over one step. At x = 1 it gives 1 / 2.715
        // = 0.3683 against 0.3679.
        const double e = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * std::pow(x, 3));
        // The speed limit acts as a limit on distance: the spring sees at most this much of the
        // gap. In the "speed limited" row it is 5 * 1 = 5, so the first step from 0 chases a moved
        // target of 5 instead of 100.
        const double limit = maxSpeed * smoothTime;
        double change = current - target;
        if (change > limit) change = limit;
        if (change < -limit) change = -limit;
        const double movedTarget = current - change;
        const double temp = (velocity + omega * change) * dt;
        velocity = (velocity - omega * temp) * e;
        double out = movedTarget + (change + temp) * e;
        // Passing is judged against the real target, not the moved one. A spring that starts
        // exactly on the target satisfies neither half, so its velocity can still carry it away.
        const bool passed = (current < target && out > target) || (current > target && out < target);
        if (passed) {
            out = target;
            velocity = 0;
        }
        return out;
    }
};

// Both springs run on their own earlier output instead of being synchronised each step, so a small
// error in value or velocity builds up over the run and shows in the later steps.
TEST(SmoothDamp, FollowsTheReferenceSpring) {
    struct Case {
        const char* what;
        float current, target, velocity, smoothTime, maxSpeed, dt;
        int steps;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"plain approach", 0, 10, 0, 0.3f, kInfinity, 1.0f / 60.0f, 40},
        {"speed limited", 0, 100, 0, 1.0f, 5.0f, 0.1f, 20},
        {"downwards with a head start", 5, -3, 2, 0.5f, kInfinity, 0.05f, 30},
        {"long steps", 1, 2, 0, 0.2f, kInfinity, 0.25f, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReferenceSpring reference{c.velocity};
        float current = c.current;
        float velocity = c.velocity;
        double expected = c.current;
        for (int i = 0; i < c.steps; ++i) {
            current = smoothDamp(current, c.target, velocity, c.smoothTime, c.maxSpeed, c.dt);
            // The reference gets a double infinity in place of kInfinity, which makes its limit
            // infinite and keeps both clamps from acting.
            expected = reference.step(expected, c.target, c.smoothTime,
                                      c.maxSpeed == kInfinity ? inf : c.maxSpeed, c.dt);
            // The tolerance grows with the magnitude, since float error does too: 1e-4 near zero,
            // about 0.01 near 100. Velocity gets ten times more room on the next check.
            EXPECT_NEAR(current, expected, 1e-4 * (1.0 + std::fabs(expected))) << "step " << i;
            EXPECT_NEAR(velocity, reference.velocity, 1e-3 * (1.0 + std::fabs(reference.velocity))) << "step " << i;
        }
    }
}

TEST(SmoothDamp, OvershootGuardStopsAtTheTarget) {
    // A fast approach with a long step would pass the target: it lands on it and stops.
    float velocity = 50;
    // By the reference formula omega is 20, x is 10 and e is 1/294. With change = -1, temp is (50
    // - 20) * 0.5 = 15, so the unguarded result would be 1 + 14/294, about 1.048, just past the
    // target.
    const float out = smoothDamp(0, 1, velocity, 0.1f, kInfinity, 0.5f);
    EXPECT_EQ(out, 1.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(SmoothDamp, DegenerateArgumentsGiveNoNaN) {
    struct Case {
        const char* what;
        float current, target, velocity, smoothTime, maxSpeed, dt;
    };
    // These rows aim at 0/0 and at infinity times zero. A velocity derived by dividing by dt would
    // hit the first when dt is 0, and the enormous step gives x = 20000 * 1e9 = 2e13, whose cube
    // is beyond the float range.
    const Case cases[] = {
        {"zero step", 3, 7, 1, 0.3f, kInfinity, 0},
        {"zero step at the target", 7, 7, 0, 0.3f, kInfinity, 0},
        {"zero smooth time", 0, 10, 0, 0, kInfinity, 0.02f},
        {"negative smooth time", 0, 10, 0, -1, kInfinity, 0.02f},
        {"zero max speed", 0, 10, 0, 0.3f, 0, 0.02f},
        {"at the target, moving", 7, 7, -3, 0.3f, kInfinity, 0.02f},
        {"enormous step", 0, 10, 0, 0, kInfinity, 1e9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float velocity = c.velocity;
        const float out = smoothDamp(c.current, c.target, velocity, c.smoothTime, c.maxSpeed, c.dt);
        EXPECT_FALSE(std::isnan(out));
        EXPECT_FALSE(std::isnan(velocity));
        // When no time passes, value and velocity must come back exactly as given, even for a
        // spring that is moving or away from its target.
        if (c.dt == 0) {
            EXPECT_EQ(out, c.current);
            EXPECT_EQ(velocity, c.velocity);
        }
    }
    // A zero smooth time behaves as the smallest allowed one.
    float v1 = 0, v2 = 0;
    // The step is half the smallest smooth time, so x is 1 and the spring is still on its way, at
    // about 2.63. A longer step would settle both calls at 10 and hide a difference in the floor.
    EXPECT_EQ(smoothDamp(0, 10, v1, 0, kInfinity, 0.00005f), smoothDamp(0, 10, v2, 0.0001f, kInfinity, 0.00005f));
    EXPECT_EQ(v1, v2);
}

TEST(SmoothDamp, AngleTakesTheShortWayRound) {
    float velocity = 0;
    float referenceVelocity = 0;
    float angle = 350;
    float unwrapped = 350;
    for (int i = 0; i < 10; ++i) {
        angle = smoothDampAngle(angle, 10, velocity, 0.3f, kInfinity, 0.05f);
        // The plain spring heads for 370, which is 10 unwrapped to the near side of 350. The angle
        // passes 360 within these ten steps, so the comparison also requires that the result is
        // not wrapped back to 0.
        unwrapped = smoothDamp(unwrapped, 370, referenceVelocity, 0.3f, kInfinity, 0.05f);
        EXPECT_FLOAT_EQ(angle, unwrapped);
    }
    EXPECT_GT(angle, 350.0f);  // went up through 360, not down through 180
}

TEST(SmoothDamp, VectorSpringMatchesTheScalarOneAlongAnAxis) {
    Vec3 position{2, 0, 0};
    // Has to start at rest, like vx, or the two springs differ from the first step.
    Vec3 velocity;
    float x = 2, vx = 0;
    for (int i = 0; i < 30; ++i) {
        position = smoothDamp(position, {-4, 0, 0}, velocity, 0.4f, kInfinity, 1.0f / 30.0f);
        x = smoothDamp(x, -4, vx, 0.4f, kInfinity, 1.0f / 30.0f);
        EXPECT_NEAR(position.x, x, 1e-5f);
        EXPECT_EQ(position.y, 0.0f);
    }
    // Off-axis approach: the distance only shrinks and the target is never passed.
    Vec3 p{5, 5, -5};
    Vec3 v;
    // The start is about 9.43 away, while the speed limit allows a gap of 10 * 0.2 = 2, so this
    // run begins limited and ends as a free spring.
    const Vec3 target{1, 2, 3};
    float last = distance(p, target);
    for (int i = 0; i < 200; ++i) {
        p = smoothDamp(p, target, v, 0.2f, 10.0f, 0.02f);
        const float d = distance(p, target);
        // The small slack is for rounding once the point has nearly arrived and the distance
        // hardly changes.
        EXPECT_LE(d, last + 1e-6f);
        last = d;
    }
    EXPECT_LT(last, 1e-3f);
    Vec3 still{1, 1, 1};
    // The velocity is non-zero here, so the position stays put because the step is zero and not
    // because the spring is at rest.
    EXPECT_EQ(smoothDamp(Vec3{3, 3, 3}, Vec3::zero(), still, 0.2f, kInfinity, 0), (Vec3{3, 3, 3}));
}

TEST(MathUtil, AngleHelpers) {
    struct Case {
        float current, target, expectedDelta;
    };
    // The two half-turn rows fix the tie: both 180 and -180 give +180, so the range is above -180
    // up to and including 180. For 1080 to 90 the raw difference is -990, and three full turns
    // bring it to 90.
    const Case deltas[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, -180, 180}, {1080, 90, 90}, {-45, 45, 90}};
    for (const Case& c : deltas) EXPECT_FLOAT_EQ(deltaAngle(c.current, c.target), c.expectedDelta) << c.current << "→" << c.target;
    // The result continues from the start angle and is not wrapped: 350 + 20 * 0.5 = 360, not 0.
    EXPECT_FLOAT_EQ(lerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(lerpAngle(350, 10, 3.0f), 370);   // t clamped
    EXPECT_FLOAT_EQ(moveTowardsAngle(350, 10, 5), 355);
    // The remaining 20 degrees fit within the step, so the target comes back as it was passed in,
    // 10 and not 370.
    EXPECT_FLOAT_EQ(moveTowardsAngle(350, 10, 30), 10);
}

TEST(MathUtil, ScalarHelpers) {
    // Negative input wraps upwards, where fmod would give -1. The length itself is excluded, so
    // 7.5 with length 2.5 gives 0.
    EXPECT_FLOAT_EQ(repeat(-1, 3), 2);
    EXPECT_FLOAT_EQ(repeat(7.5f, 2.5f), 0);
    // The full period is twice the length: with length 2 the value rises to 2, falls back to 0 at
    // 4, and is at 1 again for both 3 and 5.
    EXPECT_FLOAT_EQ(pingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(pingPong(2, 2), 2);
    EXPECT_FLOAT_EQ(pingPong(5, 2), 1);
    EXPECT_FLOAT_EQ(inverseLerp(10, 20, 15), 0.5f);
    EXPECT_FLOAT_EQ(inverseLerp(10, 20, 30), 1);
    // Equal bounds would divide zero by zero; the answer is 0 instead.
    EXPECT_FLOAT_EQ(inverseLerp(5, 5, 5), 0);
    EXPECT_FLOAT_EQ(moveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(moveTowards(0, 2, 3), 2);
    EXPECT_FLOAT_EQ(moveTowards(4, -10, 3), 1);
    EXPECT_FLOAT_EQ(lerpClamped(2, 4, 1.5f), 4);
    EXPECT_FLOAT_EQ(lerpUnclamped(2, 4, 1.5f), 5);
    EXPECT_EQ(sign(0.0f), 1.0f);
    EXPECT_EQ(sign(-0.0f), 1.0f);
    EXPECT_EQ(sign(-2.0f), -1.0f);
    EXPECT_FLOAT_EQ(smoothStep(0, 10, 0.5f), 5);
    // The third argument is the fraction, not a value between the bounds: 0.25 * 0.25 * (3 - 0.5)
    // = 0.15625, times 10.
    EXPECT_FLOAT_EQ(smoothStep(0, 10, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(smoothStep(0, 10, 7), 10);
    EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(approximately(0.0f, 0.0f));
    EXPECT_FALSE(approximately(1.0f, 1.001f));
    EXPECT_EQ(clamp(5, 0, 3), 3);
    EXPECT_EQ(clamp01(-0.5f), 0.0f);
}

TEST(Rounding, HalvesGoToEven) {
    struct Case {
        float value;
        int32_t round, floor, ceil;
    };
    // 0.49999997 catches rounding done as floor(x + 0.5), because that sum already rounds up to 1
    // in float. Values outside the int range stop at the nearest limit, and NaN becomes 0 in all
    // three functions.
    const Case cases[] = {
        {0.5f, 0, 0, 1},     {1.5f, 2, 1, 2},      {2.5f, 2, 2, 3},    {-0.5f, 0, -1, 0},
        {-1.5f, -2, -2, -1}, {-2.5f, -2, -3, -2},  {3.7f, 4, 3, 4},    {-3.7f, -4, -4, -3},
        {0.49999997f, 0, 0, 1}, {1e20f, INT32_MAX, INT32_MAX, INT32_MAX}, {-1e20f, INT32_MIN, INT32_MIN, INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(roundToInt(c.value), c.round);
        EXPECT_EQ(floorToInt(c.value), c.floor);
        EXPECT_EQ(ceilToInt(c.value), c.ceil);
    }
}

TEST(Saturation, ConversionsClampAndNaNIsZero) {
    struct Case {
        double value;
        int32_t expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0}, {inf, INT32_MAX}, {-inf, INT32_MIN},
        {1e20, INT32_MAX}, {-1e20, INT32_MIN}, {2147483647.0, INT32_MAX}, {2147483647.9, INT32_MAX},
        {2147483648.0, INT32_MAX}, {-2147483648.0, INT32_MIN}, {-2147483649.0, INT32_MIN},
        {3.9, 3}, {-3.9, -3}, {-0.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toInt32(c.value), c.expected) << c.value;
        // The cast changes some inputs: 2147483647.0 becomes 2147483648 as a float, one above
        // INT32_MAX, so the float path has to saturate where the double path only converts.
        EXPECT_EQ(toInt32(static_cast<float>(c.value)), c.expected) << c.value << " as float";
    }
}

TEST(Saturation, GameArithmeticNeverWraps) {
    constexpr int64_t big = INT64_MAX, small = INT64_MIN;
    struct Case {
        const char* op;
        int32_t a;
        int64_t b;
        int32_t expected;
    };
    // Several rows overflow 64 bits as well, such as 5 + INT64_MAX and -1 * INT64_MIN, so
    // computing in int64_t and clamping afterwards would not be enough. INT32_MIN * -1 is 2^31,
    // just one above the maximum.
    const Case cases[] = {
        {"add", INT32_MAX, 1, INT32_MAX},  {"add", INT32_MIN, -1, INT32_MIN}, {"add", 5, big, INT32_MAX},
        {"add", -5, small, INT32_MIN},     {"add", INT32_MAX, small, INT32_MIN}, {"add", INT32_MIN, big, INT32_MAX},
        {"add", 100, -50, 50},             {"add", INT32_MAX - 1, 1, INT32_MAX},
        {"sub", INT32_MIN, 1, INT32_MIN},  {"sub", INT32_MAX, -1, INT32_MAX}, {"sub", 0, small, INT32_MAX},
        {"sub", -1, small, INT32_MAX},     {"sub", 5, big, INT32_MIN},        {"sub", 10, 3, 7},
        {"mul", 65536, 65536, INT32_MAX},  {"mul", -65536, 65536, INT32_MIN}, {"mul", INT32_MIN, -1, INT32_MAX},
        {"mul", INT32_MAX, big, INT32_MAX}, {"mul", -2, big, INT32_MIN},      {"mul", 0, small, 0},
        {"mul", -1, small, INT32_MAX},     {"mul", 7, -6, -42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << "(" << c.a << ", " << c.b << ")");
        const std::string op = c.op;
        // An op other than "add" and "sub" falls through to mulSat, so a new operation needs its
        // own branch here.
        const int32_t result = op == "add" ? addSat(c.a, c.b) : op == "sub" ? subSat(c.a, c.b) : mulSat(c.a, c.b);
        EXPECT_EQ(result, c.expected);
    }
}

}  // namespace
