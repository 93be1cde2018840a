// tools/assetgen/Canvas.h — an RGBA image being drawn, and its PNG encoding.
//
// Shapes are given as signed distance functions (pixels, negative inside) evaluated at pixel
// centres; a one-pixel ramp across the edge turns distance into coverage, which is what gives the
// sprites their anti-aliased edges. Drawing composites "over" in premultiplied alpha; the PNG is
// written with straight alpha, as image loaders expect.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/// A colour with straight (not premultiplied) alpha, every channel in [0, 1].
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

class Canvas {
public:
    /// A fully transparent canvas of width × height pixels. matte is the colour stored in pixels
    /// that stay fully transparent: a renderer filtering a straight-alpha texture blends a shape's
    /// edge towards it, so it should be the colour next to the transparent area (white for white
    /// shapes) or the edges get a dark fringe.
    Canvas(int width, int height, Rgba matte = {1, 1, 1, 0});

    int width() const { return m_width; }
    int height() const { return m_height; }

    /// Edge coverage of a pixel whose centre lies `distance` pixels outside a shape (negative:
    /// inside): 1 deep inside, 0 outside, a linear ramp over the one pixel across the edge.
    static float coverage(float distance);

    /// Composites `colour` wherever signedDistance(x, y) says the shape covers a pixel; (x, y) are
    /// pixel coordinates with (0, 0) the top-left corner of the image, so pixel centres are at .5.
    void drawShape(const std::function<float(float x, float y)>& signedDistance, Rgba colour);
    /// Composites a colour computed per pixel centre (gradients, vignettes).
    void drawField(const std::function<Rgba(float x, float y)>& colourAt);

    /// The pixel at column x, row y, straight alpha.
    Rgba pixel(int x, int y) const;
    /// Rows top to bottom, 4 bytes per pixel, straight alpha, rounded to the nearest step.
    std::vector<std::uint8_t> rgba8() const;
    /// The image as a PNG file's bytes.
    std::vector<std::uint8_t> encodePng() const;

private:
    struct Premultiplied {
        float r = 0, g = 0, b = 0, a = 0;
    };
    std::size_t index(int x, int y) const;
    void over(int x, int y, Rgba colour);

    int m_width;
    int m_height;
    Rgba m_matte;
    std::vector<Premultiplied> m_pixels;
};
