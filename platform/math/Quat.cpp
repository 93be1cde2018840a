// platform/math/Quat.cpp
#include "platform/math/Quat.h"

#include <algorithm>
#include <cmath>

namespace {

// Above this |dot| two rotations are close enough that slerp's sin(θ) would lose all precision.
constexpr float kSlerpLinearThreshold = 0.9995f;

Quat axisRotation(float halfAngleRad, Vec3 unitAxis) {
    const float s = std::sin(halfAngleRad);
    return {unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(halfAngleRad)};
}

// The rotation whose matrix has the given columns (an orthonormal, left-handed basis).
Quat fromBasis(Vec3 right, Vec3 up, Vec3 forward) {
    const float m00 = right.x, m01 = up.x, m02 = forward.x;
    const float m10 = right.y, m11 = up.y, m12 = forward.y;
    const float m20 = right.z, m21 = up.z, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

// Degrees wrapped into [0, 360) as a float (a tiny negative angle must not round up to 360).
float wrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    const float result = static_cast<float>(wrapped);
    return result >= 360.0f ? 0.0f : result;
}

}  // namespace

Quat Quat::euler(float x, float y, float z) {
    const Quat qx = axisRotation(x * kDeg2Rad * 0.5f, Vec3::right());
    const Quat qy = axisRotation(y * kDeg2Rad * 0.5f, Vec3::up());
    const Quat qz = axisRotation(z * kDeg2Rad * 0.5f, Vec3::forward());
    return qy * qx * qz;
}

Quat Quat::angleAxis(float angleDeg, Vec3 axis) {
    const Vec3 unit = axis.normalized();
    if (unit == Vec3::zero()) return identity();
    return axisRotation(angleDeg * kDeg2Rad * 0.5f, unit);
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.normalized();
    if (f == Vec3::zero()) return identity();
    const Vec3 r = cross(up, f).normalized();
    if (r == Vec3::zero()) return fromToRotation(Vec3::forward(), f);
    return fromBasis(r, cross(f, r), f);
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    const Vec3 f = from.normalized();
    const Vec3 t = to.normalized();
    if (f == Vec3::zero() || t == Vec3::zero()) return identity();
    const float d = dot(f, t);
    if (d >= 1.0f - 1e-6f) return identity();
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions: any axis perpendicular to from does; prefer one about world up.
        Vec3 axis = cross(Vec3::up(), f);
        if (axis.sqrMagnitude() < 1e-6f) axis = cross(Vec3::right(), f);
        return axisRotation(kPi * 0.5f, axis.normalized());
    }
    const Vec3 c = cross(f, t);
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) { return slerpUnclamped(a, b, clamp01(t)); }

Quat Quat::slerpUnclamped(Quat a, Quat b, float t) {
    float d = dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa = 1.0f - t;
    float wb = t;
    if (d < kSlerpLinearThreshold) {
        const float theta = std::acos(d);
        const float sinTheta = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quat Quat::lerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    const float wb = dot(a, b) < 0.0f ? -t : t;
    const float wa = 1.0f - t;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quat Quat::rotateTowards(Quat from, Quat to, float maxDegrees) {
    const float total = angle(from, to);
    if (total == 0.0f || maxDegrees >= total) return to;
    return slerpUnclamped(from, to, maxDegrees / total);
}

Vec3 Quat::eulerAngles() const {
    // Worked in double from the (normalised) float quaternion: near x = ±90 the yaw and roll come
    // from tiny matrix entries, and float rounding there would break the round trip.
    const double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (n == 0.0) return Vec3::zero();
    const double qx = x / n, qy = y / n, qz = z / n, qw = w / n;
    const double m02 = 2.0 * (qx * qz + qw * qy);
    const double m10 = 2.0 * (qx * qy + qw * qz);
    const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double m12 = 2.0 * (qy * qz - qw * qx);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double m20 = 2.0 * (qx * qz - qw * qy);
    // R = Ry·Rx·Rz: m12 = −sin x, (m10, m11) = cos x·(sin z, cos z), (m02, m22) = cos x·(sin y, cos y).
    const double cosX = std::sqrt(m10 * m10 + m11 * m11);
    const double ex = std::atan2(-m12, cosX);
    double ey = 0.0;
    double ez = 0.0;
    if (cosX > 1e-7) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: only y ∓ z is defined; put it all in y.
        ey = std::atan2(-m20, m00);
    }
    constexpr double toDegrees = 180.0 / 3.14159265358979323846;
    return {wrapDegrees(ex * toDegrees), wrapDegrees(ey * toDegrees), wrapDegrees(ez * toDegrees)};
}

Quat Quat::inverse() const {
    const float sqrLength = dot(*this, *this);
    if (sqrLength == 0.0f) return identity();
    return {-x / sqrLength, -y / sqrLength, -z / sqrLength, w / sqrLength};
}

Quat Quat::normalized() const {
    const float length = std::sqrt(dot(*this, *this));
    if (length < 1e-20f) return identity();
    return {x / length, y / length, z / length, w / length};
}

void Quat::toAngleAxis(float& angleDeg, Vec3& axis) const {
    const Quat q = normalized();
    const float halfAngle = std::acos(clamp(q.w, -1.0f, 1.0f));
    angleDeg = 2.0f * halfAngle * kRad2Deg;
    const float s = std::sin(halfAngle);
    if (s < 1e-6f) {
        angleDeg = 0.0f;
        axis = Vec3::right();
        return;
    }
    axis = Vec3{q.x / s, q.y / s, q.z / s}.normalized();
}

Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 operator*(Quat q, Vec3 v) {
    // v + 2w(u×v) + 2u×(u×v) with u the vector part: the sandwich q·v·q⁻¹ for a unit q.
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

float angle(Quat a, Quat b) {
    const Quat r = a.normalized().inverse() * b.normalized();
    const float vectorLength = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // atan2 stays accurate for small angles, where acos(dot) would round to 0.
    return 2.0f * std::atan2(vectorLength, std::fabs(r.w)) * kRad2Deg;
}

bool approximately(Quat a, Quat b, float tolerance) {
    const auto within = [tolerance](Quat p, Quat q) {
        return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance &&
               std::fabs(p.z - q.z) <= tolerance && std::fabs(p.w - q.w) <= tolerance;
    };
    return within(a, b) || within(a, Quat{-b.x, -b.y, -b.z, -b.w});
}
