// platform/math/Vec.h — the engine's small value types: Vec2, Vec3, Vec4 and Color, with their
// arithmetic and the vector helpers (dot, cross, angles in degrees, projections, interpolation).
//
// Coordinates are left-handed: x right, y up, z forward. All arithmetic stays in 32-bit float.
// Equality (==) is exact, component by component; use approximately() for tolerant comparisons.
#pragma once
#include "platform/math/MathUtil.h"

#include <cmath>

/// A 2D vector (screen positions in pixels, joystick directions, texture coordinates).
struct Vec2 {
    float x = 0, y = 0;

    static constexpr Vec2 zero() { return {0, 0}; }
    static constexpr Vec2 one() { return {1, 1}; }
    static constexpr Vec2 up() { return {0, 1}; }
    static constexpr Vec2 down() { return {0, -1}; }
    static constexpr Vec2 right() { return {1, 0}; }
    static constexpr Vec2 left() { return {-1, 0}; }
    /// Component-wise minimum / maximum.
    static Vec2 min(Vec2 a, Vec2 b);
    static Vec2 max(Vec2 a, Vec2 b);

    /// Length.
    float magnitude() const { return std::sqrt(x * x + y * y); }
    /// Squared length (cheaper, for comparisons).
    float sqrMagnitude() const { return x * x + y * y; }
    /// This vector scaled to length 1; vectors shorter than 1e-5 give zero.
    Vec2 normalized() const;

    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vec2& operator/=(float s) { x /= s; y /= s; return *this; }
};

/// A 3D vector: positions in metres, directions, Euler angles in degrees, scales.
struct Vec3 {
    float x = 0, y = 0, z = 0;

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
    /// Component-wise minimum / maximum.
    static Vec3 min(Vec3 a, Vec3 b);
    static Vec3 max(Vec3 a, Vec3 b);

    /// Length.
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    /// Squared length (cheaper, for comparisons).
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    /// This vector scaled to length 1; vectors shorter than 1e-5 give zero.
    Vec3 normalized() const;

    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
};

/// A 4D vector (homogeneous coordinates, shader parameters).
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;

    static constexpr Vec4 zero() { return {0, 0, 0, 0}; }
    static constexpr Vec4 one() { return {1, 1, 1, 1}; }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    /// This vector scaled to length 1; vectors shorter than 1e-5 give zero.
    Vec4 normalized() const;

    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

    constexpr Vec4& operator+=(Vec4 o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    constexpr Vec4& operator-=(Vec4 o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    constexpr Vec4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    constexpr Vec4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
};

/// A linear RGBA colour, each channel nominally in [0, 1] (not clamped: HDR values pass through).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    constexpr Color& operator+=(Color o) { r += o.r; g += o.g; b += o.b; a += o.a; return *this; }
    constexpr Color& operator-=(Color o) { r -= o.r; g -= o.g; b -= o.b; a -= o.a; return *this; }
    constexpr Color& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }
    constexpr Color& operator/=(float s) { r /= s; g /= s; b /= s; a /= s; return *this; }
};

// ---- operators ----

constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
constexpr Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
constexpr bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(Vec2 a, Vec2 b) { return !(a == b); }

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
constexpr bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
constexpr bool operator!=(Vec3 a, Vec3 b) { return !(a == b); }

constexpr Vec4 operator+(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vec4 operator-(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vec4 operator-(Vec4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vec4 operator*(Vec4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vec4 operator*(float s, Vec4 a) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vec4 operator/(Vec4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
constexpr bool operator==(Vec4 a, Vec4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
constexpr bool operator!=(Vec4 a, Vec4 b) { return !(a == b); }

constexpr Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
constexpr Color operator-(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
constexpr Color operator*(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
constexpr Color operator*(float s, Color a) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
/// Channel-wise product (tinting).
constexpr Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
constexpr Color operator/(Color a, float s) { return {a.r / s, a.g / s, a.b / s, a.a / s}; }
constexpr bool operator==(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
constexpr bool operator!=(Color a, Color b) { return !(a == b); }

// ---- conversions ----

/// (v.x, v.y, z).
constexpr Vec3 toVec3(Vec2 v, float z = 0) { return {v.x, v.y, z}; }
/// (v.x, v.y), dropping z.
constexpr Vec2 toVec2(Vec3 v) { return {v.x, v.y}; }
/// (v.x, v.y, v.z, w): w = 1 for points, 0 for directions.
constexpr Vec4 toVec4(Vec3 v, float w) { return {v.x, v.y, v.z, w}; }
/// (v.x, v.y, v.z), dropping w (no divide).
constexpr Vec3 toVec3(Vec4 v) { return {v.x, v.y, v.z}; }

// ---- Vec2 helpers ----

/// Component-wise product.
constexpr Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float distance(Vec2 a, Vec2 b);
/// Interpolation with t clamped to [0, 1].
Vec2 lerp(Vec2 a, Vec2 b, float t);
Vec2 lerpUnclamped(Vec2 a, Vec2 b, float t);
/// current moved in a straight line towards target by at most maxDistanceDelta.
Vec2 moveTowards(Vec2 current, Vec2 target, float maxDistanceDelta);
/// Unsigned angle between two directions in degrees, [0, 180]; 0 when either is zero.
float angle(Vec2 from, Vec2 to);
/// Signed angle in degrees, positive when turning from → to is counter-clockwise (x towards y).
float signedAngle(Vec2 from, Vec2 to);
/// v shortened to at most maxLength.
Vec2 clampMagnitude(Vec2 v, float maxLength);
bool approximately(Vec2 a, Vec2 b, float tolerance = 1e-5f);

// ---- Vec3 helpers ----

/// Component-wise product.
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
/// Cross product; in our left-handed frame cross(right, up) == forward.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float distance(Vec3 a, Vec3 b);
/// Interpolation with t clamped to [0, 1].
Vec3 lerp(Vec3 a, Vec3 b, float t);
Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t);
/// current moved in a straight line towards target by at most maxDistanceDelta (metres);
/// returns target exactly once it is within reach.
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistanceDelta);
/// Unsigned angle between two directions in degrees, [0, 180]; 0 when either is zero.
float angle(Vec3 from, Vec3 to);
/// angle(from, to) signed by which way it turns about axis (positive: clockwise looking along axis,
/// so signedAngle(forward, right, up) == +90).
float signedAngle(Vec3 from, Vec3 to, Vec3 axis);
/// The part of v along onNormal (onNormal need not be unit length; zero gives zero).
Vec3 project(Vec3 v, Vec3 onNormal);
/// v with its component along planeNormal removed.
Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal);
/// direction mirrored about the plane with unit normal.
Vec3 reflect(Vec3 direction, Vec3 normal);
/// v shortened to at most maxLength.
Vec3 clampMagnitude(Vec3 v, float maxLength);
bool approximately(Vec3 a, Vec3 b, float tolerance = 1e-5f);
/// smoothDamp (see MathUtil.h) on a point: maxSpeed limits the length of the change.
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& currentVelocity, float smoothTime, float maxSpeed,
                float deltaTime);

// ---- Vec4 and Color helpers ----

constexpr float dot(Vec4 a, Vec4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Vec4 lerp(Vec4 a, Vec4 b, float t);
/// Channel-wise interpolation with t clamped to [0, 1].
Color lerp(Color a, Color b, float t);
Color lerpUnclamped(Color a, Color b, float t);
