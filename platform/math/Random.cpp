// platform/math/Random.cpp
#include "platform/math/Random.h"

#include <algorithm>
#include <cmath>

namespace {

uint64_t splitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

constexpr uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

Random::Random(uint64_t seed) { this->seed(seed); }

void Random::seed(uint64_t seed) {
    // splitmix64 spreads any seed (0, 1, 2, ...) over the whole state; xoshiro needs a non-zero one.
    uint64_t x = seed;
    const uint64_t a = splitMix64(x);
    const uint64_t b = splitMix64(x);
    m_state[0] = static_cast<uint32_t>(a);
    m_state[1] = static_cast<uint32_t>(a >> 32);
    m_state[2] = static_cast<uint32_t>(b);
    m_state[3] = static_cast<uint32_t>(b >> 32);
    if ((m_state[0] | m_state[1] | m_state[2] | m_state[3]) == 0) m_state[0] = 1;
}

uint32_t Random::next() {
    // xoshiro128**
    const uint32_t result = rotl(m_state[1] * 5u, 7) * 9u;
    const uint32_t t = m_state[1] << 9;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = rotl(m_state[3], 11);
    return result;
}

uint32_t Random::below(uint32_t span) {
    // Lemire's multiply-and-reject: the high half of next()·span is uniform once the few low
    // halves that would favour some results are redrawn.
    uint64_t m = static_cast<uint64_t>(next()) * span;
    auto low = static_cast<uint32_t>(m);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(next()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}

int Random::range(int a, int b) {
    if (a == b) return a;
    // The span of two ints can reach 2^32 − 1: computed in 64 bits, it fits a uint32.
    if (a < b) {
        const auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
        return static_cast<int>(static_cast<int64_t>(a) + below(span));
    }
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(a) - b);
    return static_cast<int>(static_cast<int64_t>(a) - below(span));
}

float Random::value() {
    // 24 random bits over 2^24 − 1: both 0 and 1 are reachable, and a division (unlike a
    // multiplication by a rounded reciprocal) can never land above 1.
    return static_cast<float>(next() >> 8) / 16777215.0f;
}

float Random::range(float a, float b) {
    const float t = value();
    if (t == 1.0f) return b;
    // In double so that extreme bounds (−FLT_MAX, FLT_MAX) do not overflow b − a.
    const double r = static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * t;
    return std::clamp(static_cast<float>(r), std::min(a, b), std::max(a, b));
}

float Random::signedValue() { return value() * 2.0f - 1.0f; }

Vec2 Random::insideUnitCircle() {
    // Rejection from the square needs no sin/cos, whose last bits differ between libm versions.
    for (;;) {
        const Vec2 p{signedValue(), signedValue()};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        const Vec3 p{signedValue(), signedValue(), signedValue()};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vec3 Random::onUnitSphere() {
    for (;;) {
        const Vec3 p{signedValue(), signedValue(), signedValue()};
        const float sqrLength = p.sqrMagnitude();
        // Points very near the centre have too little precision left to give a direction.
        if (sqrLength <= 1.0f && sqrLength > 1e-4f) return p / std::sqrt(sqrLength);
    }
}

Quat Random::rotation() {
    // Marsaglia's method: two points in the unit disc give a uniform point on the 4D unit sphere.
    float x1 = 0, y1 = 0, s1 = 0;
    do {
        x1 = signedValue();
        y1 = signedValue();
        s1 = x1 * x1 + y1 * y1;
    } while (s1 >= 1.0f);
    float x2 = 0, y2 = 0, s2 = 0;
    do {
        x2 = signedValue();
        y2 = signedValue();
        s2 = x2 * x2 + y2 * y2;
    } while (s2 >= 1.0f || s2 < 1e-6f);
    const float f = std::sqrt((1.0f - s1) / s2);
    return Quat{x1, y1, x2 * f, y2 * f}.normalized();
}
