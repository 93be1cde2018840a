// tests/platform/math/Mat4Test.cpp — TRS composition, inversion and the camera matrices.
#include "platform/math/Mat4.h"

#include <gtest/gtest.h>

namespace {

void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Mat4, TrsScalesThenRotatesThenTranslates) {
    const Vec3 t{1, -2, 5};
    const Quat r = Quat::euler(20, 75, -10);
    const Vec3 s{2, 0.5f, 3};
    const Mat4 m = Mat4::trs(t, r, s);
    const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0.5f, -1, 2}, {-3, 4, 1}};
    for (const Vec3 p : points) {
        expectNear(m.multiplyPoint(p), r * scale(s, p) + t);
        expectNear(m.multiplyPoint3x4(p), r * scale(s, p) + t);
        expectNear(m.multiplyVector(p), r * scale(s, p));
    }
    // Composition applies the right-hand matrix first, like parent * child in a hierarchy.
    const Mat4 parent = Mat4::trs({0, 3, 0}, Quat::euler(0, 90, 0), Vec3::one());
    expectNear((parent * m).multiplyPoint({1, 1, 1}), parent.multiplyPoint(m.multiplyPoint({1, 1, 1})));
}

TEST(Mat4, InverseUndoesTheMatrix) {
    const Mat4 matrices[] = {
        Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {1, 2, 0.5f}),
        Mat4::perspective(60, 16.0f / 9.0f, 0.3f, 1000),
        Mat4::lookAt({4, 5, -6}, {0, 1, 0}),
    };
    for (const Mat4& m : matrices) {
        const Mat4 product = m * m.inverse();
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                EXPECT_NEAR(product.at(row, column), row == column ? 1.0f : 0.0f, 1e-4f) << row << "," << column;
            }
        }
    }
    Mat4 singular = Mat4::scale({1, 0, 1});
    EXPECT_EQ(singular.determinant(), 0.0f);
    for (float e : singular.inverse().m) EXPECT_EQ(e, 0.0f);
}

TEST(Mat4, PerspectiveMapsTheFrustumToClipSpace) {
    const float nearPlane = 0.5f, farPlane = 100.0f;
    const Mat4 p = Mat4::perspective(90, 2.0f, nearPlane, farPlane);
    expectNear(p.multiplyPoint({0, 0, nearPlane}), {0, 0, -1});
    expectNear(p.multiplyPoint({0, 0, farPlane}), {0, 0, 1});
    // At 90° vertical field of view the top edge at distance d is y = d; aspect 2 doubles x.
    expectNear(p.multiplyPoint({20, 10, 10}), {1, 1, p.multiplyPoint({0, 0, 10}).z});
}

TEST(Mat4, LookAtPutsTheTargetStraightAhead) {
    const Vec3 eye{3, 2, -4};
    const Vec3 target{-1, 0, 5};
    const Mat4 view = Mat4::lookAt(eye, target);
    expectNear(view.multiplyPoint(eye), Vec3::zero());
    expectNear(view.multiplyPoint(target), {0, 0, distance(eye, target)});
    // A point above the eye is up in view space; one to the eye's right is +x.
    EXPECT_GT(view.multiplyPoint(eye + Vec3::up()).y, 0.0f);
    const Vec3 rightOfEye = eye + cross(Vec3::up(), target - eye).normalized();
    EXPECT_GT(view.multiplyPoint(rightOfEye).x, 0.9f);
}

}  // namespace
