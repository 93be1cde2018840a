// tests/platform/math/QuatTest.cpp — rotation conventions, Euler angles and the quaternion helpers.
#include "platform/math/Quat.h"
#include "platform/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A plain double triple, so the expected rotations share neither the arithmetic nor the precision
// of Vec3 and Quat.
struct DVec {
    double x, y, z;
};

// Rodrigues' rotation in double, written independently of Quat: v turned by deg about the unit
// axis, clockwise when looking along the axis in our left-handed frame (which is the ordinary
// right-hand formula applied to left-handed coordinates).
DVec rotateAbout(DVec v, DVec k, double deg) {
    const double a = deg * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // The part of v along the axis, which the turn leaves unchanged; it only has this meaning when
    // k has unit length.
    const double kv = k.x * v.x + k.y * v.y + k.z * v.z;
    const DVec kxv{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    // Check with v = (0, 0, 1), k = (0, 1, 0) and 90 degrees: the cross product is (1, 0, 0), the
    // cosine terms vanish, and forward turns to right, which is a positive yaw.
    return {v.x * c + kxv.x * s + k.x * kv * (1 - c), v.y * c + kxv.y * s + k.y * kv * (1 - c),
            v.z * c + kxv.z * s + k.z * kv * (1 - c)};
}

void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectSameRotation(Quat actual, Quat expected, float tolerance = 2e-5f) {
    // The comparison has to accept a quaternion and its negative as equal. euler(-90, 0, 0) reads
    // back as x = 270, whose half-angle of 135 degrees instead of -45 flips the sign of the
    // components.
    EXPECT_TRUE(approximately(actual, expected, tolerance))
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ") expected ("
        << expected.x << ", " << expected.y << ", " << expected.z << ", " << expected.w << ")";
}

TEST(QuatConventions, AxisTurnsFollowTheLeftHandedFrame) {
    struct Case {
        Vec3 euler;
        Vec3 input;
        Vec3 expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, Vec3::forward(), Vec3::right()},   // yaw right
        {{0, -90, 0}, Vec3::forward(), Vec3::left()},
        {{90, 0, 0}, Vec3::forward(), Vec3::down()},    // pitch down is positive x
        {{-90, 0, 0}, Vec3::forward(), Vec3::up()},
        {{90, 0, 0}, Vec3::up(), Vec3::forward()},
        {{0, 0, 90}, Vec3::right(), Vec3::up()},        // roll
        {{0, 180, 0}, Vec3::forward(), Vec3::back()},
        {{0, 90, 0}, Vec3::right(), Vec3::back()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << ", " << c.euler.y << ", " << c.euler.z);
        expectNear(Quat::euler(c.euler) * c.input, c.expected);
    }
}

TEST(QuatConventions, EulerTurnsAboutZThenXThenY) {
    // Each row has three non-zero angles, and v below lies on no axis, so a different order of
    // turns gives a visibly different result.
    const Vec3 angles[] = {{30, 45, 60}, {-20, 170, 10}, {80, -30, 200}, {10, 20, -95}};
    const DVec v{0.3, -0.5, 0.8};
    for (const Vec3 e : angles) {
        SCOPED_TRACE(testing::Message() << "euler " << e.x << ", " << e.y << ", " << e.z);
        // Each turn about the fixed world axes, in order: z, x, y.
        DVec r = rotateAbout(v, {0, 0, 1}, e.z);
        r = rotateAbout(r, {1, 0, 0}, e.x);
        r = rotateAbout(r, {0, 1, 0}, e.y);
        expectNear(Quat::euler(e) * Vec3{0.3f, -0.5f, 0.8f},
                   {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z)});
    }
}

TEST(QuatEuler, ReadsBackCanonicalAnglesInZeroTo360) {
    struct Case {
        Vec3 in;
        Vec3 expected;
    };
    // The last row uses the identity (x, y, z) = (180 - x, y + 180, z + 180): 100 becomes 80 and
    // both zeros become 180. Negative angles are then shifted into range, so -10 reads as 350.
    const Case cases[] = {
        {{30, 45, 60}, {30, 45, 60}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{0, 370, 0}, {0, 10, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        // x beyond ±90 reads back as the equivalent rotation with x in [−90, 90].
        {{100, 0, 0}, {80, 180, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.in.x << ", " << c.in.y << ", " << c.in.z);
        // Components are compared as plain numbers, not modulo 360, so a zero angle read back as
        // 359.999 fails even though the rotation is almost the same.
        expectNear(Quat::euler(c.in).eulerAngles(), c.expected, 2e-3f);
    }
}

TEST(QuatEuler, RoundTripsIncludingTheGimbalLock) {
    std::vector<Vec3> angles = {
        {0, 0, 0},         {90, 0, 0},      {-90, 0, 0},       {90, 30, 0},      {90, 30, 45},
        {-90, 200, 75},    {270, 10, 10},   {89.999f, 10, 20}, {-89.99f, 5, 300}, {89.9f, 123, 321},
        {90.0001f, 40, 50}, {45, 180, 180}, {0, 359.99f, 0},   {0.0001f, 0, 0},  {180, 0, 0},
    };
    // A fixed seed makes a failing angle triple come up again on the next run.
    Random random(11);
    for (int i = 0; i < 200; ++i) {
        angles.push_back({random.range(-360.0f, 360.0f), random.range(-360.0f, 360.0f), random.range(-360.0f, 360.0f)});
    }
    for (const Vec3 e : angles) {
        SCOPED_TRACE(testing::Message() << "euler " << e.x << ", " << e.y << ", " << e.z);
        const Quat q = Quat::euler(e);
        const Vec3 back = q.eulerAngles();
        for (float component : {back.x, back.y, back.z}) {
            EXPECT_GE(component, 0.0f);
            // The upper bound is strict because wrapping can land on it: -1e-6f + 360 rounds to
            // exactly 360 in float.
            EXPECT_LT(component, 360.0f);
        }
        // Rotations are compared, not angles. At x = 90 or -90 the y and z turns share one axis,
        // so only their combination can be recovered and the split between them may change.
        expectSameRotation(Quat::euler(back), q);
    }
}

TEST(QuatEuler, RoundTripsRandomRotations) {
    Random random(5);
    for (int i = 0; i < 500; ++i) {
        // Starts from quaternions that were not built from Euler angles, so eulerAngles cannot
        // rely on a form that euler happens to produce.
        const Quat q = random.rotation();
        expectSameRotation(Quat::euler(q.eulerAngles()), q);
    }
}

TEST(QuatOperations, ComposeAndInvert) {
    const Quat a = Quat::euler(10, 20, 30);
    const Quat b = Quat::euler(-40, 5, 70);
    const Vec3 v{1, 2, 3};
    // The product applies its right-hand factor first, the same order as for Mat4.
    expectNear((a * b) * v, a * (b * v));
    expectNear(a.inverse() * (a * v), v);
    expectSameRotation(a * a.inverse(), Quat::identity());
    // A quaternion scaled away from unit length still inverts as a rotation.
    const Quat scaled{a.x * 3, a.y * 3, a.z * 3, a.w * 3};
    // The squared length is 9, so multiplying by the conjugate alone would give nine times the
    // identity; the inverse has to divide by the squared length.
    expectSameRotation(scaled * scaled.inverse(), Quat::identity());
}

TEST(QuatOperations, AngleBetweenRotations) {
    EXPECT_NEAR(angle(Quat::identity(), Quat::euler(0, 90, 0)), 90.0f, 1e-4f);
    // The raw difference is 340 degrees, and the shorter way round is 20.
    EXPECT_NEAR(angle(Quat::euler(0, 170, 0), Quat::euler(0, -170, 0)), 20.0f, 1e-3f);
    // The cosine of half this angle differs from 1 by about 4e-9 and rounds to 1 in float. An
    // angle taken from the arc cosine of that alone would be 0, which is outside the tolerance.
    EXPECT_NEAR(angle(Quat::identity(), Quat::angleAxis(0.01f, Vec3::up())), 0.01f, 1e-4f);
    // q and −q are the same rotation.
    const Quat q = Quat::euler(30, 0, 0);
    EXPECT_NEAR(angle(q, Quat{-q.x, -q.y, -q.z, -q.w}), 0.0f, 1e-4f);
}

TEST(QuatOperations, AngleAxisRoundTrip) {
    struct Case {
        float angle;
        Vec3 axis;
    };
    // Axes need not have unit length, as {1, 1, 0} shows. The 270 degree row must come back as 270
    // about the same axis, not as 90 about the opposite one.
    const Case cases[] = {{90, {0, 1, 0}}, {45, {1, 1, 0}}, {170, {0, 0, -1}}, {270, {1, 0, 0}}};
    for (const Case& c : cases) {
        float angleOut = 0;
        Vec3 axisOut;
        Quat::angleAxis(c.angle, c.axis).toAngleAxis(angleOut, axisOut);
        EXPECT_NEAR(angleOut, c.angle, 1e-3f);
        expectNear(axisOut, c.axis.normalized());
    }
    // Starting at -1 shows that the call really writes the angle. The axis is left unchecked,
    // since a zero turn has no particular axis.
    float angleOut = -1;
    Vec3 axisOut;
    Quat::identity().toAngleAxis(angleOut, axisOut);
    EXPECT_EQ(angleOut, 0.0f);
    EXPECT_EQ(Quat::angleAxis(30, Vec3::zero()), Quat::identity());
}

TEST(QuatOperations, LookRotationPointsForwardAndKeepsUp) {
    const Vec3 directions[] = {{1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {-0.3f, -0.9f, 0.2f}, {0, 0, 1}};
    for (const Vec3 d : directions) {
        SCOPED_TRACE(testing::Message() << "direction " << d.x << ", " << d.y << ", " << d.z);
        const Quat q = Quat::lookRotation(d);
        expectNear(q * Vec3::forward(), d.normalized());
        // No roll: the local right stays horizontal and the local up leans upwards.
        EXPECT_NEAR((q * Vec3::right()).y, 0.0f, 1e-5f);
        EXPECT_GT((q * Vec3::up()).y, 0.0f);
    }
    expectSameRotation(Quat::lookRotation(Vec3::right()), Quat::euler(0, 90, 0));
    EXPECT_EQ(Quat::lookRotation(Vec3::zero()), Quat::identity());
    // Looking straight up: no usable up, but forward must still be honoured.
    expectNear(Quat::lookRotation(Vec3::up()) * Vec3::forward(), Vec3::up());
}

TEST(QuatOperations, FromToRotationTurnsOneDirectionOntoAnother) {
    struct Case {
        Vec3 from, to;
    };
    // Two rows are exactly opposite directions, where the cross product is zero and gives no axis.
    // Any perpendicular axis will do, so the checks look at the result and the angle, not at the
    // quaternion itself.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}}, {{1, 2, 3}, {-2, 0.5f, 1}}, {{0, 0, 1}, {0, 0, -1}},
        {{0, 1, 0}, {0, -3, 0}}, {{1, 1, 1}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from.x << ", " << c.from.y << ", " << c.from.z);
        const Quat q = Quat::fromToRotation(c.from, c.to);
        expectNear(q * c.from.normalized(), c.to.normalized());
        // Many rotations carry one direction onto the other, differing by a twist about the
        // target. Requiring the angle between the two vectors leaves only the shortest turn.
        EXPECT_NEAR(angle(Quat::identity(), q), angle(c.from, c.to), 1e-2f);
    }
}

TEST(QuatInterpolation, SlerpAndRotateTowards) {
    const Quat a = Quat::euler(0, 0, 0);
    const Quat b = Quat::euler(0, 120, 0);
    expectSameRotation(Quat::slerp(a, b, 0.5f), Quat::euler(0, 60, 0));
    expectSameRotation(Quat::slerp(a, b, 2.0f), b);                      // clamped
    expectSameRotation(Quat::slerpUnclamped(a, b, 1.5f), Quat::euler(0, 180, 0));
    expectSameRotation(Quat::slerp(a, b, 0.0f), a);
    // The shorter arc, even when the second quaternion has the opposite sign.
    const Quat negB{-b.x, -b.y, -b.z, -b.w};
    expectSameRotation(Quat::slerp(a, negB, 0.5f), Quat::euler(0, 60, 0));
    // At the midpoint lerp and slerp agree by symmetry; at other fractions a normalised lerp would
    // run slightly ahead or behind, so the check stays at 0.5.
    EXPECT_NEAR(angle(Quat::lerp(a, b, 0.5f), Quat::euler(0, 60, 0)), 0.0f, 1e-3f);

    Quat q = a;
    for (int step = 1; step <= 3; ++step) {
        q = Quat::rotateTowards(q, b, 50.0f);
        // Expected angles are 50, 100 and then 120: the third step has only 20 degrees left and
        // must stop there instead of reaching 150.
        EXPECT_NEAR(angle(a, q), std::min(50.0f * step, 120.0f), 1e-3f);
    }
    EXPECT_EQ(q, b);  // reaches the target exactly
}

}  // namespace
