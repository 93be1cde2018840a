// tools/assetgen/HumanNoise.cpp — see HumanNoise.h.
#include "tools/assetgen/HumanNoise.h"

#include <cmath>

namespace human {

namespace {

// Each coordinate and the seed is multiplied by its own odd constant before the xors, so swapping
// x and y gives another value. Unsigned overflow wraps by definition, which keeps the result the
// same on each platform.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B1u ^ x * 0x85EBCA77u ^ y * 0xC2B2AE3Du ^ z * 0x27D4EB2Fu;
    h ^= h >> 15;
    // The shifts feed high bits down and the multiplies carry low bits up, so neighbouring cells
    // come out unrelated.
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Negative cells wrap to large unsigned values, which is well defined. The shift keeps 24 bits, as
// many as a float holds exactly: 0 maps to -1, 8388608 to 0, and 16777215 to just under 1.
float lattice(int x, int y, int z, std::uint32_t seed) {
    return static_cast<float>(hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(z), seed) >> 8) *
               (2.0f / 16777216.0f) - 1.0f;
}

// The slope is zero at 0 and 1, so neighbouring cells join without a crease.
float fade(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

float noise3(const glm::vec3& p, std::uint32_t seed) {
    // Floor, not a plain cast, keeps cells even below zero: -0.25 lies in cell -1 at fraction
    // 0.75, where truncation would give cell 0.
    const glm::vec3 f = glm::floor(p);
    const int x = static_cast<int>(f.x), y = static_cast<int>(f.y), z = static_cast<int>(f.z);
    const float u = fade(p.x - f.x), v = fade(p.y - f.y), w = fade(p.z - f.z);
    const auto l = [&](int dx, int dy, int dz) { return lattice(x + dx, y + dy, z + dz, seed); };
    const float x00 = l(0, 0, 0) + (l(1, 0, 0) - l(0, 0, 0)) * u, x10 = l(0, 1, 0) + (l(1, 1, 0) - l(0, 1, 0)) * u;
    const float x01 = l(0, 0, 1) + (l(1, 0, 1) - l(0, 0, 1)) * u, x11 = l(0, 1, 1) + (l(1, 1, 1) - l(0, 1, 1)) * u;
    const float y0 = x00 + (x10 - x00) * v, y1 = x01 + (x11 - x01) * v;
    return y0 + (y1 - y0) * w;
}

float fbm3(const glm::vec3& p, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    glm::vec3 q = p;
    for (int o = 0; o < octaves; ++o) {
        sum += noise3(q, seed + static_cast<std::uint32_t>(o) * 101u) * amp;
        // Dividing by the summed amplitudes keeps the range: three octaves add up to 0.875.
        // Octaves must be at least 1, or this is 0 / 0.
        norm += amp;
        amp *= 0.5f;
        q = q * 2.03f + glm::vec3(17.1f, 3.7f, 9.3f);
    }
    return sum / norm;
}

float tileNoise(float x, float y, int period, std::uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float u = fade(x - fx), v = fade(y - fy);
    // The % operator keeps the sign of its left side, hence the second step: with period 8, -1
    // becomes 7 and 8 becomes 0.
    const auto wrap = [period](int i) { return ((i % period) + period) % period; };
    const auto l = [&](int dx, int dy) { return lattice(wrap(ix + dx), wrap(iy + dy), 0, seed); };
    const float a = l(0, 0) + (l(1, 0) - l(0, 0)) * u, b = l(0, 1) + (l(1, 1) - l(0, 1)) * u;
    return a + (b - a) * v;
}

float tileFbm(float x, float y, int period, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        const float scale = static_cast<float>(1 << o);
        // Coordinates and period double together, so the octaves share one seam: with period 8,
        // octave 2 has 32 cells across the same 8 units.
        sum += tileNoise(x * scale, y * scale, period << o, seed + static_cast<std::uint32_t>(o) * 101u) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

}  // namespace human
