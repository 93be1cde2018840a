// platform/math/Mat4.h — a 4x4 float matrix for composing translation/rotation/scale and for the
// renderer's view and projection.
//
// Column-major storage (m[column * 4 + row]), so the array can be handed to OpenGL as is; vectors
// are columns and a * b applies b first. View space is left-handed like the world: x right, y up,
// z forward (into the screen); perspective() maps it to OpenGL clip space (depth −1 at near, +1 at far).
#pragma once
#include "platform/math/Quat.h"

struct Mat4 {
    /// Column-major elements; identity by default.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Mat4 identity() { return {}; }
    /// Scale first, then rotate, then translate: the local-to-parent matrix of a transform.
    static Mat4 trs(Vec3 translation, Quat rotation, Vec3 scale);
    static Mat4 translate(Vec3 translation);
    static Mat4 rotate(Quat rotation);
    static Mat4 scale(Vec3 scale);
    /// Perspective projection: fovYDeg vertical field of view in degrees, aspect = width / height,
    /// nearPlane and farPlane distances along +z (both > 0).
    static Mat4 perspective(float fovYDeg, float aspect, float nearPlane, float farPlane);
    /// Orthographic projection of the view-space box to OpenGL clip space (z from nearPlane to farPlane).
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearPlane, float farPlane);
    /// World-to-view matrix of an eye at eye looking at target (view +z towards target, +y close to up).
    static Mat4 lookAt(Vec3 eye, Vec3 target, Vec3 up = Vec3::up());

    /// Element at row, column (0-based).
    float& at(int row, int column) { return m[column * 4 + row]; }
    float at(int row, int column) const { return m[column * 4 + row]; }
    Vec4 column(int i) const { return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]}; }
    Vec4 row(int i) const { return {m[i], m[4 + i], m[8 + i], m[12 + i]}; }

    /// General inverse; a singular matrix gives the zero matrix.
    Mat4 inverse() const;
    Mat4 transposed() const;
    float determinant() const;
    /// p transformed as a point (w = 1), divided by the resulting w when that is not 1 (projections).
    Vec3 multiplyPoint(Vec3 p) const;
    /// p transformed as a point by the upper 3x4 part only (faster; for affine matrices).
    Vec3 multiplyPoint3x4(Vec3 p) const;
    /// v transformed as a direction (w = 0): no translation.
    Vec3 multiplyVector(Vec3 v) const;
    /// The translation column.
    Vec3 position() const { return {m[12], m[13], m[14]}; }
};

/// Matrix product: (a * b).multiplyPoint(p) == a.multiplyPoint(b.multiplyPoint(p)).
Mat4 operator*(const Mat4& a, const Mat4& b);
Vec4 operator*(const Mat4& a, Vec4 v);
bool operator==(const Mat4& a, const Mat4& b);
inline bool operator!=(const Mat4& a, const Mat4& b) { return !(a == b); }
