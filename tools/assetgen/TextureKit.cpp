// tools/assetgen/TextureKit.cpp — periodic noise, box filtering and PNG output.
#include "tools/assetgen/TextureKit.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace {

// Makes tiling noise, shrinks and encodes float RGB images, and turns height images into normal
// maps. hash32 scrambles integers; lattice2 uses it to give each grid point a fixed value, value2
// blends those values smoothly and fbm2 sums value2 at rising frequencies, while cellular scatters
// points over the grid. Grid and pixel lookups fold their coordinates through wrap, so results
// continue across the edges: wrap(-1, 8) is 7, where plain % would give -1. The period n must be
// positive.
int wrap(int i, int n) {
    const int m = i % n;
    return m < 0 ? m + n : m;
}

// Runs from 0 to 1 with zero first and second derivatives at both ends, so neighbouring noise
// cells join without visible creases.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Also handles negatives: -0.25 gives 0.75. A tiny negative can round to exactly 1, which value2
// tolerates because lattice2 wraps the grid index.
float fractional(float x) { return x - std::floor(x); }

}  // namespace

// Each step is reversible, so different inputs give different outputs; 0 maps to 0.
std::uint32_t hash32(std::uint32_t x) {
    // A well-mixed integer finaliser (from the murmur family): every input bit reaches every output bit.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

std::uint32_t seedOf(const std::string& name) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : name) {
        // Going through an unsigned byte gives the same seed whether plain char is signed or not.
        h ^= static_cast<std::uint8_t>(c);
        h *= 1099511628211ull;
    }
    // Folds the high half into the low one so that both halves of the 64-bit hash affect the seed.
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// With edge0 above edge1 the ramp falls instead of rising; equal edges would divide by zero. For
// edges 0.2 and 0.6, x = 0.3 gives t = 0.25 and a result of about 0.156.
float smooth01(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float TileNoise::lattice2(int x, int y, int periodX, int periodY, std::uint32_t salt) const {
    // Wrapping before hashing is what makes the noise tile: column periodX gets the same value as
    // column 0.
    const std::uint32_t ix = static_cast<std::uint32_t>(wrap(x, periodX));
    const std::uint32_t iy = static_cast<std::uint32_t>(wrap(y, periodY));
    // The periods are hashed in as well, so grids of different sizes do not repeat each other's
    // values under the same salt.
    const std::uint32_t h = hash32(ix * 0x9e3779b1u ^ hash32(iy + 0x85ebca6bu * (salt + 1u)) ^
                                   hash32(m_seed + static_cast<std::uint32_t>(periodX * 4099 + periodY)));
    // Keeps 24 bits, which a float holds exactly, so the result stays strictly below 1.
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

float TileNoise::value2(float u, float v, int periodU, int periodV, std::uint32_t salt) const {
    const float x = fractional(u) * static_cast<float>(periodU);
    const float y = fractional(v) * static_cast<float>(periodV);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float tx = fade(x - static_cast<float>(x0));
    const float ty = fade(y - static_cast<float>(y0));
    const float a = lattice2(x0, y0, periodU, periodV, salt);
    // In the last cell x0 + 1 equals the period and wraps to column 0, which closes the seam.
    const float b = lattice2(x0 + 1, y0, periodU, periodV, salt);
    const float c = lattice2(x0, y0 + 1, periodU, periodV, salt);
    const float d = lattice2(x0 + 1, y0 + 1, periodU, periodV, salt);
    return (a + (b - a) * tx) * (1.0f - ty) + (c + (d - c) * tx) * ty;
}

float TileNoise::fbm2(float u, float v, int periodU, int periodV, int octaves, float gain, std::uint32_t salt) const {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        // A different salt per octave keeps the layers from lining up.
        sum += amplitude * value2(u, v, periodU, periodV, salt + static_cast<std::uint32_t>(o) * 7919u);
        total += amplitude;
        amplitude *= gain;
        // Doubling whole periods keeps each octave, and so the sum, tileable.
        periodU *= 2;
        periodV *= 2;
    }
    // Dividing by the total weight keeps the range of value2: three octaves at gain 0.5 weigh 1 +
    // 0.5 + 0.25 = 1.75. octaves must be at least 1, or this is 0 / 0.
    return sum / total;
}

// Returns the distances to the nearest and second nearest scattered points, measured in cells
// rather than in u and v. Their difference shrinks to zero on the border between two points'
// regions.
glm::vec2 TileNoise::cellular(float u, float v, int period, float* cell, std::uint32_t salt) const {
    const float x = fractional(u) * static_cast<float>(period);
    const float y = fractional(v) * static_cast<float>(period);
    const int cx = static_cast<int>(std::floor(x));
    const int cy = static_cast<int>(std::floor(y));
    float f1 = 1e9f;
    float f2 = 1e9f;
    float id = 0.0f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int gx = cx + dx;
            const int gy = cy + dy;
            // Jitter and id use separate salts (3s + 1, 2 and 3), so a point's x, y and id are
            // unrelated.
            const float px = static_cast<float>(gx) + lattice(gx, gy, period, salt * 3u + 1u);
            const float py = static_cast<float>(gy) + lattice(gx, gy, period, salt * 3u + 2u);
            const float d = std::hypot(px - x, py - y);
            if (d < f1) {
                // The old nearest becomes the second nearest, so f1 <= f2 holds throughout.
                f2 = f1;
                f1 = d;
                id = lattice(gx, gy, period, salt * 3u + 3u);
            } else if (d < f2) {
                f2 = d;
            }
        }
    if (cell) *cell = id;
    return {f1, f2};
}

const glm::vec3& RgbImage::wrapped(int x, int y) const { return at(wrap(x, width), wrap(y, height)); }

RgbImage RgbImage::halved() const {
    // Never shrinks below one pixel. An odd size drops its last row or column: width 5 gives 2,
    // averaged from columns 0 to 3. At width 1 the wrapped lookup reads the same column twice.
    RgbImage out(std::max(1, width / 2), std::max(1, height / 2));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.at(x, y) = (wrapped(2 * x, 2 * y) + wrapped(2 * x + 1, 2 * y) + wrapped(2 * x, 2 * y + 1) +
                            wrapped(2 * x + 1, 2 * y + 1)) *
                           0.25f;
    return out;
}

std::vector<std::uint8_t> RgbImage::rgb8() const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels.size() * 3);
    // Clamps before scaling so out-of-range values cannot overflow the byte, and rounds to
    // nearest: 0.5 becomes 128.
    const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (const glm::vec3& p : pixels) {
        out.push_back(byte(p.r));
        out.push_back(byte(p.g));
        out.push_back(byte(p.b));
    }
    return out;
}

std::vector<std::uint8_t> RgbImage::png() const {
    const std::vector<std::uint8_t> bytes = rgb8();
    std::vector<std::uint8_t> file;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // Appends, so the file is complete however many pieces the encoder delivers it in.
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            const auto* b = static_cast<const std::uint8_t*>(data);
            out->insert(out->end(), b, b + size);
        },
        &file, width, height, 3, bytes.data(), width * 3);
    return file;
}

RgbImage normalMapFromHeight(const RgbImage& height, float strength) {
    RgbImage out(height.width, height.height);
    for (int y = 0; y < height.height; ++y)
        for (int x = 0; x < height.width; ++x) {
            // Sobel gradients; rows run down the image while the map's +Y points up it.
            const auto h = [&](int dx, int dy) { return height.wrapped(x + dx, y + dy).r; };
            // The Sobel weights add up to 4 per side over a distance of two pixels, so the 0.125
            // below turns the sum into slope per pixel: a rise of 0.1 per pixel gives 0.8, then
            // 0.1.
            const float gx = (h(1, -1) + 2.0f * h(1, 0) + h(1, 1)) - (h(-1, -1) + 2.0f * h(-1, 0) + h(-1, 1));
            const float gy = (h(-1, 1) + 2.0f * h(0, 1) + h(1, 1)) - (h(-1, -1) + 2.0f * h(0, -1) + h(1, -1));
            const glm::vec3 n = glm::normalize(glm::vec3(-gx * strength * 0.125f, gy * strength * 0.125f, 1.0f));
            // Moves the components from [-1, 1] to [0, 1] for storage; flat ground becomes (0.5,
            // 0.5, 1).
            out.at(x, y) = n * 0.5f + 0.5f;
        }
    return out;
}
