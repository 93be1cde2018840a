// tools/assetgen/SynthRandom.h — the generator's own seeded random numbers.
//
// The generated files must be byte-for-byte the same on every run and every standard library, so
// the noise comes from this small PCG32 generator and its own conversions, never from std::
// distributions (whose output the standard leaves to each library).
#pragma once
#include <cstdint>
#include <string_view>

class SynthRandom {
public:
    /// A generator whose sequence depends only on seed.
    explicit SynthRandom(std::uint64_t seed);

    /// A seed derived from a clip or sprite name (FNV-1a), so adding a new asset never changes the
    /// noise of the existing ones.
    static std::uint64_t seedFromName(std::string_view name);

    /// The next raw 32 random bits.
    std::uint32_t next();
    /// A value in [0, 1) with 24 bits of resolution.
    double unit();
    /// A value in [-1, 1): one sample of white noise.
    double bipolar();
    /// A value in [lo, hi).
    double range(double lo, double hi);

private:
    std::uint64_t m_state = 0;
    std::uint64_t m_increment = 0;
};
