// platform/math/Vec.cpp
#include "platform/math/Vec.h"

#include <algorithm>

namespace {

// Shorter than this a vector has no usable direction.
constexpr float kNormalizeEpsilon = 1e-5f;
// Below this product of squared lengths an angle is meaningless (one side is zero).
constexpr float kAngleEpsilon = 1e-15f;

}  // namespace

// ---- Vec2 ----

Vec2 Vec2::min(Vec2 a, Vec2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
Vec2 Vec2::max(Vec2 a, Vec2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

// The length test is false for a NaN length too, so such a vector also gives zero.
Vec2 Vec2::normalized() const {
    const float length = magnitude();
    return length > kNormalizeEpsilon ? *this / length : zero();
}

float distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }

Vec2 lerp(Vec2 a, Vec2 b, float t) { return lerpUnclamped(a, b, clamp01(t)); }

// Written as a plus a step, so t = 0 gives a exactly for finite inputs, while t = 1 can miss b by
// rounding. Values of t outside [0, 1] extrapolate.
Vec2 lerpUnclamped(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

Vec2 moveTowards(Vec2 current, Vec2 target, float maxDistanceDelta) {
    const Vec2 to = target - current;
    const float sqrDistance = to.sqrMagnitude();
    // The zero test keeps the division below from being 0 / 0. Squaring loses the sign of
    // maxDistanceDelta, so negative steps are excluded here and move current away from target
    // instead.
    if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    // From (0, 0) towards (3, 4) with a step of 2: 25 > 4, so the result is (0.6, 0.8) * 2 = (1.2,
    // 1.6).
    return current + to / std::sqrt(sqrDistance) * maxDistanceDelta;
}

float angle(Vec2 from, Vec2 to) {
    const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kAngleEpsilon) return 0.0f;
    // Rounding can push the cosine of near-parallel vectors just past ±1, where acos returns NaN;
    // hence the clamp.
    return std::acos(clamp(dot(from, to) / denominator, -1.0f, 1.0f)) * kRad2Deg;
}

float signedAngle(Vec2 from, Vec2 to) { return angle(from, to) * sign(from.x * to.y - from.y * to.x); }

Vec2 clampMagnitude(Vec2 v, float maxLength) {
    const float sqrLength = v.sqrMagnitude();
    // Comparing squares saves the root for vectors that are already short enough. A zero vector
    // never passes the test, so it is not divided by its length.
    if (sqrLength > maxLength * maxLength) return v / std::sqrt(sqrLength) * maxLength;
    return v;
}

bool approximately(Vec2 a, Vec2 b, float tolerance) {
    // The tolerance is inclusive and applies to each component, not to the distance; a NaN
    // component makes the result false.
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// ---- Vec3 ----

Vec3 Vec3::min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 Vec3::max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

Vec3 Vec3::normalized() const {
    const float length = magnitude();
    return length > kNormalizeEpsilon ? *this / length : zero();
}

float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }

Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, clamp01(t)); }

Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
    const Vec3 to = target - current;
    const float sqrDistance = to.sqrMagnitude();
    if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + to / std::sqrt(sqrDistance) * maxDistanceDelta;
}

float angle(Vec3 from, Vec3 to) {
    const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kAngleEpsilon) return 0.0f;
    return std::acos(clamp(dot(from, to) / denominator, -1.0f, 1.0f)) * kRad2Deg;
}

// Only the sign of the dot product is used, so axis need not be unit length. The size is the full
// angle between from and to, not the angle seen in the plane across axis.
float signedAngle(Vec3 from, Vec3 to, Vec3 axis) { return angle(from, to) * sign(dot(axis, cross(from, to))); }

Vec3 project(Vec3 v, Vec3 onNormal) {
    const float sqrLength = onNormal.sqrMagnitude();
    if (sqrLength < kAngleEpsilon) return Vec3::zero();
    // Dividing by the squared length makes up for onNormal appearing twice: (3, 4, 0) on (2, 0, 0)
    // gives 6 / 4 = 1.5, hence (3, 0, 0).
    return onNormal * (dot(v, onNormal) / sqrLength);
}

// A zero planeNormal leaves v unchanged, because project then returns zero.
Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal) { return v - project(v, planeNormal); }

// With normal (0, 1, 0), (1, -1, 0) has dot product -1 and becomes (1, 1, 0). Flipping the
// normal's sign changes nothing.
Vec3 reflect(Vec3 direction, Vec3 normal) { return direction - normal * (2.0f * dot(normal, direction)); }

Vec3 clampMagnitude(Vec3 v, float maxLength) {
    const float sqrLength = v.sqrMagnitude();
    if (sqrLength > maxLength * maxLength) return v / std::sqrt(sqrLength) * maxLength;
    return v;
}

bool approximately(Vec3 a, Vec3 b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& currentVelocity, float smoothTime, float maxSpeed,
                float deltaTime) {
    // Negated so that NaN is caught along with zero and negative steps; currentVelocity is then
    // left untouched.
    if (!(deltaTime > 0.0f)) return current;
    const auto [omega, e] = springStep(smoothTime, deltaTime);
    const Vec3 originalTarget = target;
    const Vec3 change = clampMagnitude(current - target, maxSpeed * smoothTime);
    // Moves the working target to match the shortened change. With current 0, target 10 on x,
    // maxSpeed 4 and smoothTime 0.5, change is -2 and the working target 2.
    target = current - change;
    const Vec3 temp = (currentVelocity + change * omega) * deltaTime;
    // temp must be computed first, since it needs the velocity from before this update.
    currentVelocity = (currentVelocity - temp * omega) * e;
    Vec3 output = target + (change + temp) * e;
    // Overshoot: the output went past the target along the approach direction.
    if (dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        // output now equals originalTarget, so for finite values the velocity becomes zero and the
        // next call starts from rest.
        currentVelocity = (output - originalTarget) / deltaTime;
    }
    return output;
}

// ---- Vec4 and Color ----

Vec4 Vec4::normalized() const {
    // w counts towards the length like the other components.
    const float length = magnitude();
    return length > kNormalizeEpsilon ? *this / length : zero();
}

Vec4 lerp(Vec4 a, Vec4 b, float t) {
    t = clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

Color lerp(Color a, Color b, float t) { return lerpUnclamped(a, b, clamp01(t)); }

// Alpha is blended like the colour channels, with no premultiplication, and results are not
// limited to [0, 1]: 0.5 to 1 at t = 2 gives 1.5.
Color lerpUnclamped(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
