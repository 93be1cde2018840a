// platform/math/MathUtil.h — scalar helpers: clamping, interpolation, angles in degrees, the
// critically damped spring, rounding and saturating integer conversions.
//
// Everything here works in 32-bit float and stays there: the game's worked numbers depend on float
// rounding, so no helper widens to double and narrows back unless it says so. The Vec3 overload of
// smoothDamp lives in Vec.h next to the vector type.
#pragma once
#include <cstdint>
#include <limits>

/// π as a float.
inline constexpr float kPi = 3.14159265358979323846f;
/// Multiply degrees by this to get radians.
inline constexpr float kDeg2Rad = kPi / 180.0f;
/// Multiply radians by this to get degrees.
inline constexpr float kRad2Deg = 180.0f / kPi;
/// Positive infinity (the "no limit" value of maxSpeed arguments).
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// value limited to [min, max]. NaN stays NaN.
float clamp(float value, float min, float max);
/// value limited to [min, max].
int clamp(int value, int min, int max);
/// value limited to [0, 1].
float clamp01(float value);

/// a + (b - a)·t with t clamped to [0, 1]. Not called `lerp`: <math.h> puts C++20's unclamped
/// std::lerp(float, float, float) into the global namespace, and the two would clash.
float lerpClamped(float a, float b, float t);
/// a + (b - a)·t for any t.
float lerpUnclamped(float a, float b, float t);
/// Where value lies between a and b as a fraction in [0, 1]; 0 when a == b.
float inverseLerp(float a, float b, float value);
/// current moved towards target by at most maxDelta (a negative maxDelta moves away).
float moveTowards(float current, float target, float maxDelta);

/// t wrapped into [0, length): like fmod but never negative.
float repeat(float t, float length);
/// t bounced back and forth between 0 and length.
float pingPong(float t, float length);

/// The shortest signed difference target − current in degrees, in (−180, 180].
float deltaAngle(float current, float target);
/// Interpolates between two angles in degrees along the shorter way; t clamped to [0, 1].
float lerpAngle(float a, float b, float t);
/// Like moveTowards for angles in degrees: takes the shorter way round.
float moveTowardsAngle(float current, float target, float maxDelta);

/// True when a and b are equal up to float rounding (relative 1e-6, with a tiny absolute floor).
bool approximately(float a, float b);
/// 1 for value >= 0 (including +0 and −0), −1 otherwise.
float sign(float value);
/// Interpolates from → to with t eased by 3t² − 2t³ (t clamped to [0, 1]).
float smoothStep(float from, float to, float t);

/// Moves current towards target with a critically damped spring (no overshoot).
/// smoothTime: seconds to reach the target roughly (clamped to at least 0.0001);
/// maxSpeed: units per second the change may not exceed (kInfinity for no limit);
/// deltaTime: seconds of this step. currentVelocity (units per second) carries the spring's
/// state between calls. deltaTime <= 0 returns current and leaves the velocity alone.
/// One step of the critically damped spring behind smoothDamp: the rate ω = 2 / smoothTime and
/// the decay e = 1 / (1 + x + 0.48x² + 0.235x³) with x = ω·deltaTime. smoothTime is clamped to at
/// least 0.0001 (and written back), so callers share one clamp.
struct SpringStep {
    float omega;
    float e;
};
SpringStep springStep(float& smoothTime, float deltaTime);

float smoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime);
/// smoothDamp for angles in degrees: the target is first moved within 180° of current.
float smoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                      float deltaTime);

/// Nearest integer, halves to even (std::nearbyint in the default rounding mode); saturates like toInt32.
int32_t roundToInt(float value);
/// Largest integer <= value; saturates like toInt32.
int32_t floorToInt(float value);
/// Smallest integer >= value; saturates like toInt32.
int32_t ceilToInt(float value);

/// Truncates towards zero, saturating to [INT32_MIN, INT32_MAX]; NaN gives 0.
int32_t toInt32(double value);
/// Truncates towards zero, saturating to [INT32_MIN, INT32_MAX]; NaN gives 0.
int32_t toInt32(float value);
/// a + b saturated to the int32 range (money, experience and health never wrap).
int32_t addSat(int32_t a, int64_t b);
/// a − b saturated to the int32 range.
int32_t subSat(int32_t a, int64_t b);
/// a · b saturated to the int32 range.
int32_t mulSat(int32_t a, int64_t b);
