// tools/assetgen/Canvas.cpp — coverage drawing and PNG output through stb_image_write.
#include "tools/assetgen/Canvas.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace {

float centre(int pixel) { return static_cast<float>(pixel) + 0.5f; }

}  // namespace

// index(0, height) is width × height, the pixel count. It reads m_width, so m_pixels must stay
// declared after it.
Canvas::Canvas(int width, int height, Rgba matte)
    : m_width(width), m_height(height), m_matte(matte), m_pixels(index(0, height)) {}

std::size_t Canvas::index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
}

// A centre exactly on the edge gives 0.5, one 0.2 pixels outside gives 0.3, and from 0.5 outwards
// nothing is drawn.
float Canvas::coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

void Canvas::drawShape(const std::function<float(float x, float y)>& signedDistance, Rgba colour) {
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const float c = coverage(signedDistance(centre(x), centre(y)));
            if (c > 0.0f) over(x, y, {colour.r, colour.g, colour.b, colour.a * c});
        }
}

void Canvas::drawField(const std::function<Rgba(float x, float y)>& colourAt) {
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) over(x, y, colourAt(centre(x), centre(y)));
}

// The incoming colour is straight and gets multiplied by its alpha here. White at alpha 0.5 on a
// clear pixel stores 0.5 in every channel; a second such layer brings them to 0.75.
void Canvas::over(int x, int y, Rgba c) {
    Premultiplied& d = m_pixels[index(x, y)];
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    const float keep = 1.0f - a;
    d.r = c.r * a + d.r * keep;
    d.g = c.g * a + d.g * keep;
    d.b = c.b * a + d.b * keep;
    d.a = a + d.a * keep;
}

Rgba Canvas::pixel(int x, int y) const {
    const Premultiplied& p = m_pixels[index(x, y)];
    // An untouched pixel has no colour to recover, and dividing by its zero alpha would give NaN.
    if (p.a <= 0.0f) return {};
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

std::vector<std::uint8_t> Canvas::rgba8() const {
    std::vector<std::uint8_t> out;
    out.reserve(m_pixels.size() * 4);
    const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const Rgba c = pixel(x, y);
            // Tests the rounded byte rather than the float: an alpha of 0.001 is 0.255 of a step
            // and is stored as 0, so that pixel needs the matte colour too.
            const bool clear = byte(c.a) == 0;
            out.push_back(byte(clear ? m_matte.r : c.r));
            out.push_back(byte(clear ? m_matte.g : c.g));
            out.push_back(byte(clear ? m_matte.b : c.b));
            out.push_back(byte(c.a));
        }
    return out;
}

std::vector<std::uint8_t> Canvas::encodePng() const {
    const std::vector<std::uint8_t> pixels = rgba8();
    std::vector<std::uint8_t> png;
    // The callback appends the encoded bytes to png, which it receives as context. The last
    // argument is the row stride in bytes; rgba8 packs its rows without padding.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, m_width, m_height, 4, pixels.data(), m_width * 4);
    return png;
}
