// platform/math/Mat4.cpp
#include "platform/math/Mat4.h"

#include <cmath>

// Builds, inverts and applies 4x4 transforms held in the column-major array m, with no state
// outside the matrices passed in. translate, rotate and scale all go through trs with neutral
// values for the other parts, so the rotation formula exists once. Each result starts as the
// default identity, which lets the projection and view builders write just the elements that
// differ from it. determinant and inverse both expand the 2x2 minors from minorsOf, while the
// multiply functions differ in how they treat w.
Mat4 Mat4::trs(Vec3 translation, Quat rotation, Vec3 scale) {
    // The products below give a pure rotation only for a unit quaternion; at length 2 each would
    // be four times too large and skew the basis.
    const Quat q = rotation.normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 r;
    // Columns are the rotated, scaled basis vectors.
    r.m[0] = (1.0f - 2.0f * (yy + zz)) * scale.x;
    // For 90° about z, q is about (0, 0, 0.707, 0.707), so zz and wz are 0.5: the first column
    // becomes (0, 1, 0), turning x into y.
    r.m[1] = 2.0f * (xy + wz) * scale.x;
    r.m[2] = 2.0f * (xz - wy) * scale.x;
    r.m[3] = 0.0f;
    r.m[4] = 2.0f * (xy - wz) * scale.y;
    r.m[5] = (1.0f - 2.0f * (xx + zz)) * scale.y;
    r.m[6] = 2.0f * (yz + wx) * scale.y;
    r.m[7] = 0.0f;
    r.m[8] = 2.0f * (xz + wy) * scale.z;
    r.m[9] = 2.0f * (yz - wx) * scale.z;
    r.m[10] = (1.0f - 2.0f * (xx + yy)) * scale.z;
    r.m[11] = 0.0f;
    r.m[12] = translation.x;
    r.m[13] = translation.y;
    r.m[14] = translation.z;
    r.m[15] = 1.0f;
    return r;
}

Mat4 Mat4::translate(Vec3 translation) { return trs(translation, Quat::identity(), Vec3::one()); }

Mat4 Mat4::rotate(Quat rotation) { return trs(Vec3::zero(), rotation, Vec3::one()); }

Mat4 Mat4::scale(Vec3 scale) { return trs(Vec3::zero(), Quat::identity(), scale); }

Mat4 Mat4::perspective(float fovYDeg, float aspect, float nearPlane, float farPlane) {
    // Cotangent of half the field of view: 90° gives f = 1, so a point as high as it is deep lands
    // on the clip edge.
    const float f = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
    const float depth = farPlane - nearPlane;
    Mat4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // These two terms fix the depth range after the divide by w. With near 1 and far 3 they are 2
    // and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
    r.at(2, 2) = (farPlane + nearPlane) / depth;
    r.at(2, 3) = -2.0f * farPlane * nearPlane / depth;
    // View +z is forward, so clip w is +z (OpenGL's own convention looks down −z instead).
    r.at(3, 2) = 1.0f;
    // The default identity leaves 1 here, which would make w equal z + 1 instead of z.
    r.at(3, 3) = 0.0f;
    return r;
}

Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
    Mat4 r;
    // Each axis is scaled to width 2 and then shifted: left 0 and right 10 give 0.2 and -1, so 0
    // maps to -1 and 10 to 1. Opposite sides must differ, as their distance is a divisor. The
    // bottom row stays that of the identity, so w remains 1.
    r.at(0, 0) = 2.0f / (right - left);
    r.at(1, 1) = 2.0f / (top - bottom);
    r.at(2, 2) = 2.0f / (farPlane - nearPlane);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return r;
}

Mat4 Mat4::lookAt(Vec3 eye, Vec3 target, Vec3 up) {
    // The camera's own placement, inverted; a rigid inverse is the transposed rotation.
    const Quat rotation = Quat::lookRotation(target - eye, up);
    const Vec3 r = rotation * Vec3::right();
    const Vec3 u = rotation * Vec3::up();
    const Vec3 f = rotation * Vec3::forward();
    Mat4 v;
    // The camera axes go in as rows, which is the transposed rotation, and each last element makes
    // the row compute dot(axis, p - eye). With the eye at (0, 0, -5) looking at the origin, the z
    // row ends in 5, so the origin lands at view z = 5.
    v.at(0, 0) = r.x; v.at(0, 1) = r.y; v.at(0, 2) = r.z; v.at(0, 3) = -dot(r, eye);
    v.at(1, 0) = u.x; v.at(1, 1) = u.y; v.at(1, 2) = u.z; v.at(1, 3) = -dot(u, eye);
    v.at(2, 0) = f.x; v.at(2, 1) = f.y; v.at(2, 2) = f.z; v.at(2, 3) = -dot(f, eye);
    return v;
}

namespace {

/// The 2x2 sub-determinants of the top two rows (s) and of the bottom two rows (c) that both the
/// determinant and the inverse are expanded by.
struct Minors {
    // Both groups run through the column pairs 01, 02, 03, 12, 13, 23 in that order.
    float s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5;
};

// The initialiser fills Minors by position, and inverse and determinant unpack it by position too,
// so the order here, in the struct and in both bindings must change together.
Minors minorsOf(const Mat4& m) {
    const auto a = [&m](int row, int column) { return m.at(row, column); };
    return {a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1), a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2),
            a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3), a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2),
            a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3), a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3),
            a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1), a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2),
            a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3), a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2),
            a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3), a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3)};
}

}  // namespace

Mat4 Mat4::inverse() const {
    // Cofactor expansion by 2x2 sub-determinants of the top two and bottom two rows.
    const auto a = [this](int row, int column) { return at(row, column); };
    const auto [s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5] = minorsOf(*this);
    // Each top minor is paired with the bottom minor of the two remaining columns, such as s1
    // (columns 0, 2) with c4 (columns 1, 3).
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    Mat4 r;
    // Only an exact zero counts as singular, but the product can underflow to it: a uniform scale
    // of 1e-16 has a determinant near 1e-48, below float range. The second test catches overflow
    // and NaN.
    if (det == 0.0f || !std::isfinite(det)) {
        // A fresh Mat4 is the identity, so the failure result has to be cleared explicitly.
        for (float& e : r.m) e = 0.0f;
        return r;
    }
    const float inv = 1.0f / det;
    // This is the transposed cofactor matrix over the determinant: element (0, 1) leaves out row 1
    // and column 0. Result columns 0 and 1 therefore use the bottom minors c, and columns 2 and 3
    // the top minors s.
    r.at(0, 0) = (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * inv;
    r.at(0, 1) = (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * inv;
    r.at(0, 2) = (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * inv;
    r.at(0, 3) = (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * inv;
    r.at(1, 0) = (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * inv;
    r.at(1, 1) = (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * inv;
    r.at(1, 2) = (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * inv;
    r.at(1, 3) = (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * inv;
    r.at(2, 0) = (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * inv;
    r.at(2, 1) = (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * inv;
    r.at(2, 2) = (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * inv;
    r.at(2, 3) = (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * inv;
    r.at(3, 0) = (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * inv;
    r.at(3, 1) = (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * inv;
    r.at(3, 2) = (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * inv;
    r.at(3, 3) = (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * inv;
    return r;
}

Mat4 Mat4::transposed() const {
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) r.at(row, column) = at(column, row);
    }
    return r;
}

float Mat4::determinant() const {
    const auto [s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5] = minorsOf(*this);
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

Vec3 Mat4::multiplyPoint(Vec3 p) const {
    const Vec4 r = *this * toVec4(p, 1.0f);
    // A w of 0, such as a point in the eye plane under perspective(), has no finite projection; it
    // is returned undivided to avoid dividing by zero.
    if (r.w == 1.0f || r.w == 0.0f) return toVec3(r);
    return toVec3(r) / r.w;
}

// The bottom row is ignored, so this agrees with multiplyPoint only when that row is (0, 0, 0, 1).
Vec3 Mat4::multiplyPoint3x4(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Scale still applies and the result is not renormalised: a scale of 2 doubles the length of v.
Vec3 Mat4::multiplyVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// Order matters: translate by 5 times scale by 2 takes x = 1 to 7, while the reverse product gives
// 12. The sum goes into a separate matrix, so writing the result back over a or b does not disturb
// the inputs.
Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.at(row, k) * b.at(k, column);
            r.at(row, column) = sum;
        }
    }
    return r;
}

// Returns w undivided, which multiplyPoint relies on for its own divide.
Vec4 operator*(const Mat4& a, Vec4 v) {
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

// Exact comparison without tolerance: +0 equals -0, and a matrix holding NaN is unequal even to
// itself.
bool operator==(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 16; ++i) {
        if (a.m[i] != b.m[i]) return false;
    }
    return true;
}
