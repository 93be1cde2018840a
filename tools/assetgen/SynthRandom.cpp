// tools/assetgen/SynthRandom.cpp — PCG32 (O'Neill's XSH RR variant), seeded through splitmix64.
#include "tools/assetgen/SynthRandom.h"

namespace {

// Expands one seed into the generator's state and stream increment, then turns its 32-bit outputs
// into doubles. The unit, bipolar and range conversions consume exactly one draw per call, so
// adding, removing or reordering calls shifts all later values from that generator.
std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

SynthRandom::SynthRandom(std::uint64_t seed) {
    std::uint64_t s = seed;
    m_state = splitMix(s);
    m_increment = splitMix(s) | 1u;  // the stream selector must be odd
    next();
}

std::uint64_t SynthRandom::seedFromName(std::string_view name) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

std::uint32_t SynthRandom::next() {
    const std::uint64_t old = m_state;
    m_state = old * 6364136223846793005ull + m_increment;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rotation = static_cast<std::uint32_t>(old >> 59);
    // The mask turns a left shift of 32 into 0 when rotation is 0; shifting a 32-bit value by 32
    // is undefined.
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

// Keeping 24 bits caps the result at 16777215/16777216, so it never rounds up to 1.
double SynthRandom::unit() { return static_cast<double>(next() >> 8) * (1.0 / 16777216.0); }

double SynthRandom::bipolar() { return unit() * 2.0 - 1.0; }

double SynthRandom::range(double lo, double hi) { return lo + (hi - lo) * unit(); }
