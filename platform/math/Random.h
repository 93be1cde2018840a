// platform/math/Random.h — the seeded random generator (one per world).
//
// The generator (xoshiro128**, seeded through splitmix64) and every distribution are written here,
// using only integer arithmetic, float +−×÷ and sqrt, so that a seed gives the same sequence on
// every platform and standard library: a replay with the same seed produces the same log.
#pragma once
#include "platform/math/Quat.h"

#include <cstdint>

class Random {
public:
    /// A generator seeded with seed (every seed, including 0, gives a good sequence).
    explicit Random(uint64_t seed = 0);

    /// Restarts the sequence from seed.
    void seed(uint64_t seed);

    /// The next raw 32 random bits.
    uint32_t next();

    /// An integer from a (included) towards b (excluded): [a, b) when a < b, (b, a] when a > b,
    /// and a when a == b. Any int bounds work, including INT32_MIN and INT32_MAX. Unbiased.
    int range(int a, int b);
    /// A float between a and b, both ends included; a > b works too.
    float range(float a, float b);
    /// A float in [0, 1], both ends included (2^24 evenly spaced values).
    float value();

    /// A uniformly distributed point inside (or on) the unit circle.
    Vec2 insideUnitCircle();
    /// A uniformly distributed point inside (or on) the unit sphere.
    Vec3 insideUnitSphere();
    /// A uniformly distributed direction of length 1.
    Vec3 onUnitSphere();
    /// A uniformly distributed rotation.
    Quat rotation();

private:
    /// A uniform integer in [0, span) (span > 0), without modulo bias.
    uint32_t below(uint32_t span);
    /// A uniform float in [−1, 1].
    float signedValue();

    uint32_t m_state[4] = {};
};
