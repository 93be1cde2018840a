// tools/assetgen/TextureKit.h — tileable noise and the RGB images the level and prop textures are
// painted into.
//
// Every noise here is periodic over the unit square: lattice values are looked up modulo the
// lattice's period, so a texture made from them repeats without a seam, and its mipmaps do too.
// The noise is a hash of integer coordinates and a seed (no std:: distributions), so the images
// are the same bytes on every run and every standard library.
#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

/// Periodic noise fields over u, v in [0, 1) (any real u, v: the fields repeat with period 1).
class TileNoise {
public:
    explicit TileNoise(std::uint32_t seed) : m_seed(seed) {}

    /// A hashed value in [0, 1) for lattice cell (x, y) of a lattice `period` cells wide.
    float lattice(int x, int y, int period, std::uint32_t salt = 0) const { return lattice2(x, y, period, period, salt); }
    float lattice2(int x, int y, int periodX, int periodY, std::uint32_t salt = 0) const;
    /// Smoothly interpolated lattice noise in [0, 1) with `period` cells across the tile.
    float value(float u, float v, int period, std::uint32_t salt = 0) const { return value2(u, v, period, period, salt); }
    /// Value noise with its own number of cells across u and down v (grain stretched one way).
    float value2(float u, float v, int periodU, int periodV, std::uint32_t salt = 0) const;
    /// Fractal sum of value noise, octaves doubling the period from basePeriod; in [0, 1).
    float fbm(float u, float v, int basePeriod, int octaves, float gain = 0.5f, std::uint32_t salt = 0) const {
        return fbm2(u, v, basePeriod, basePeriod, octaves, gain, salt);
    }
    float fbm2(float u, float v, int periodU, int periodV, int octaves, float gain = 0.5f, std::uint32_t salt = 0) const;
    /// Nearest and second-nearest feature point distances (in cells) of a periodic cellular field
    /// with `period` cells across, one jittered point per cell; `cell` gets the nearest point's
    /// hashed identity in [0, 1).
    glm::vec2 cellular(float u, float v, int period, float* cell = nullptr, std::uint32_t salt = 0) const;

private:
    std::uint32_t m_seed;
};

/// Deterministic 32-bit integer hash.
std::uint32_t hash32(std::uint32_t x);
/// A seed from a name (FNV-1a, folded to 32 bits).
std::uint32_t seedOf(const std::string& name);

float smooth01(float edge0, float edge1, float x);

/// An RGB image with linear float channels in [0, 1] (stored as written: sRGB-encoded colour for
/// colour maps, raw vectors for normal maps).
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<glm::vec3> pixels;

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
    glm::vec3& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    const glm::vec3& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    /// The pixel at (x, y) with both coordinates wrapped into the image.
    const glm::vec3& wrapped(int x, int y) const;

    /// Half the size in each direction, each pixel the mean of four (a box-filtered copy for the
    /// smaller textures embedded in models).
    RgbImage halved() const;
    /// 8-bit RGB rows top to bottom.
    std::vector<std::uint8_t> rgb8() const;
    /// PNG file bytes (8-bit RGB).
    std::vector<std::uint8_t> png() const;
};

/// A tangent-space normal map (+Z out of the surface, OpenGL's +Y up convention) from a height
/// field stored in the red channel of `height`, wrapping at the borders so it tiles like the height.
/// `strength` is the height difference, in texels, of a height step from 0 to 1.
RgbImage normalMapFromHeight(const RgbImage& height, float strength);
