// platform/math/MathUtil.cpp
#include "platform/math/MathUtil.h"

#include <algorithm>
#include <cmath>

// Scalar helpers layered on a few primitives: clamp bounds the interpolation factors, repeat
// carries the angle functions through deltaAngle, and toInt32 ends each float rounding. The
// saturating operations compute in 64 bits and narrow last. Nothing is stored between calls; the
// spring's velocity belongs to the caller and is updated through a reference.
float clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float clamp01(float value) { return clamp(value, 0.0f, 1.0f); }

float lerpClamped(float a, float b, float t) { return a + (b - a) * clamp01(t); }

float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float inverseLerp(float a, float b, float value) {
    // Avoids 0 / 0 on an empty range. A reversed range works: a = 10, b = 0, value = 7.5 gives
    // -2.5 / -10 = 0.25.
    if (a == b) return 0.0f;
    return clamp01((value - a) / (b - a));
}

float moveTowards(float current, float target, float maxDelta) {
    // Landing on target exactly prevents overshoot. A negative maxDelta never passes this test, so
    // 5 towards 10 by -2 gives 3.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}

float repeat(float t, float length) {
    // floor rounds down, so negative input wraps upwards: -30 with length 360 gives -30 + 360 =
    // 330. The clamp absorbs rounding error at the ends.
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float pingPong(float t, float length) {
    // One period is there and back: with length 3, t = 4 gives 3 - |4 - 3| = 2.
    t = repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float deltaAngle(float current, float target) {
    float delta = repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20. Exactly 180 stays positive.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

// The result is not wrapped: halfway from 350 to 10 is 360.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowardsAngle(float current, float target, float maxDelta) {
    float delta = deltaAngle(current, target);
    // Within reach, target is returned as passed in; otherwise the step runs on from current and
    // can leave the 0 to 360 range, as 350 towards 10 by 15 gives 365.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return moveTowards(current, current + delta, maxDelta);
}

bool approximately(float a, float b) {
    // The absolute floor keeps values that are both essentially zero comparable.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-37f);
    return std::fabs(b - a) < tolerance;
}

float sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    // Slope is zero at both ends; t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

SpringStep springStep(float& smoothTime, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: x = 1 gives about 0.3683 against 0.3679.
    return {omega, 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x)};
}

float smoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    // A zero step cannot move the spring, and the overshoot guard below divides by it.
    if (!(deltaTime > 0.0f)) return current;
    // Must precede maxChange, which needs the smoothTime clamped here.
    const auto [omega, e] = springStep(smoothTime, deltaTime);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Speed is limited by shortening the distance the spring sees: from 0 to 100 with maxSpeed 10
    // and smoothTime 1, change is -10 and the working target becomes 10.
    const float change = clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // True when the step reached or passed the real target, from either side; the output then
    // snaps to it and the velocity becomes zero.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        currentVelocity = (output - originalTarget) / deltaTime;
    }
    return output;
}

float smoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
    target = current + deltaAngle(current, target);
    return smoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

int32_t toInt32(double value) {
    // NaN fails both range comparisons, so without this it would reach the cast, which is
    // undefined for NaN and out-of-range values.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Widening is exact, and double can hold INT32_MAX, which float would round to 2147483648.
int32_t toInt32(float value) { return toInt32(static_cast<double>(value)); }

int32_t roundToInt(float value) { return toInt32(std::nearbyint(value)); }

int32_t floorToInt(float value) { return toInt32(std::floor(value)); }

int32_t ceilToInt(float value) { return toInt32(std::ceil(value)); }

namespace {

int32_t saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t addSat(int32_t a, int64_t b) {
    int64_t sum = 0;
    // b alone can be near the int64 limits: on overflow the sign of b decides the side.
    if (__builtin_add_overflow(static_cast<int64_t>(a), b, &sum)) return b > 0 ? INT32_MAX : INT32_MIN;
    return saturate(sum);
}

int32_t subSat(int32_t a, int64_t b) {
    int64_t difference = 0;
    // Subtracting a hugely negative b overflows upwards: 0 - INT64_MIN gives INT32_MAX.
    if (__builtin_sub_overflow(static_cast<int64_t>(a), b, &difference)) return b < 0 ? INT32_MAX : INT32_MIN;
    return saturate(difference);
}

int32_t mulSat(int32_t a, int64_t b) {
    int64_t product = 0;
    if (__builtin_mul_overflow(static_cast<int64_t>(a), b, &product)) {
        // Overflow rules out a zero factor, so equal signs mean a positive product.
        return (a < 0) == (b < 0) ? INT32_MAX : INT32_MIN;
    }
    return saturate(product);
}
