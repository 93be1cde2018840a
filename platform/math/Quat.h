// platform/math/Quat.h — unit quaternions for rotations, with Euler angles in degrees.
//
// Conventions (left-handed, y up, z forward, x right): a positive angle about an axis turns
// clockwise when looking along the axis, so a yaw of +90 turns forward into right and a pitch of
// +90 turns forward into down. Euler angles (x, y, z) turn about z first, then x, then y:
// euler(x, y, z) == angleAxis(y, up) * angleAxis(x, right) * angleAxis(z, forward).
#pragma once
#include "platform/math/Vec.h"

/// A rotation. Functions that build rotations return unit quaternions; q and −q are the same
/// rotation (== compares components exactly; use approximately() to compare rotations).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    /// Rotation from Euler angles in degrees: about z, then x, then y.
    static Quat euler(float x, float y, float z);
    static Quat euler(Vec3 degrees) { return euler(degrees.x, degrees.y, degrees.z); }
    /// Rotation by angleDeg degrees about axis (need not be unit length; zero gives identity).
    static Quat angleAxis(float angleDeg, Vec3 axis);
    /// The rotation whose forward (+z) is along forward and whose up is as close to up as
    /// possible. A zero forward gives identity; a forward parallel to up uses the shortest turn
    /// from +z instead.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    /// The shortest rotation turning direction from onto direction to.
    static Quat fromToRotation(Vec3 from, Vec3 to);
    /// Spherical interpolation along the shorter arc, t clamped to [0, 1].
    static Quat slerp(Quat a, Quat b, float t);
    static Quat slerpUnclamped(Quat a, Quat b, float t);
    /// Normalised linear interpolation along the shorter arc, t clamped to [0, 1] (cheaper than slerp).
    static Quat lerp(Quat a, Quat b, float t);
    /// from turned towards to by at most maxDegrees (reaches to exactly).
    static Quat rotateTowards(Quat from, Quat to, float maxDegrees);

    /// Euler angles in degrees, each in [0, 360), such that euler(eulerAngles()) is this rotation.
    /// At x = ±90 (looking straight down or up) only y − z is defined; z is then reported as 0.
    Vec3 eulerAngles() const;
    /// The opposite rotation (for unit quaternions, the conjugate).
    Quat inverse() const;
    /// This quaternion scaled to length 1; a (near) zero quaternion gives identity.
    Quat normalized() const;
    /// Angle in degrees [0, 360) and unit axis of this rotation; identity gives 0 about x.
    void toAngleAxis(float& angleDeg, Vec3& axis) const;
};

/// Composition: (a * b) * v == a * (b * v), i.e. b is applied first.
Quat operator*(Quat a, Quat b);
/// v rotated by q.
Vec3 operator*(Quat q, Vec3 v);
constexpr bool operator==(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
constexpr bool operator!=(Quat a, Quat b) { return !(a == b); }

constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
/// The angle in degrees [0, 180] of the rotation turning a into b.
float angle(Quat a, Quat b);
/// True when a and b are the same rotation within tolerance (q and −q count as equal).
bool approximately(Quat a, Quat b, float tolerance = 1e-5f);
