// tools/assetgen/SpriteCatalog.cpp — the crosshairs, touch controls and screen overlays.
//
// Crosshairs are white with a thin translucent black outline so they stay visible against both
// the sky and dark corridors; touch controls are white and translucent so the interface can tint
// them; overlays are full-screen gradients stretched by the interface.
#include "tools/assetgen/SpriteCatalog.h"

#include "tools/assetgen/Shapes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Rgba kWhite{1, 1, 1, 1};
// Half transparent, so the outline darkens what is behind it without hiding it.
constexpr Rgba kOutline{0, 0, 0, 0.5f};
// Fully transparent, but with black as its colour: when the interface scales the sprite, blending
// with the empty pixels keeps the outline's edge dark instead of giving it a light fringe.
constexpr Rgba kBlackMatte{0, 0, 0, 0};

// Eases from 0 at edge0 to 1 at edge1 with a flat slope at both ends, so gradients show no visible
// edge. The edges must differ, since their difference is the divisor.
float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

/// Draws a shape in white over a one-pixel-wider outline.
void outlined(Canvas& c, const std::function<float(float, float)>& shape) {
    // The shape gives a signed distance in pixels, negative inside, so subtracting 1 grows it by a
    // pixel on each side. The outline goes first because the white shape must cover its middle.
    c.drawShape([&](float x, float y) { return shape(x, y) - 1.0f; }, kOutline);
    c.drawShape(shape, kWhite);
}

/// Four lines around the centre: each starts `gap` pixels from it and runs `length` outwards.
Canvas cross(int w, int h, float gap, float length, float thickness) {
    Canvas c(w, h, kBlackMatte);
    const float cx = static_cast<float>(w) * 0.5f;
    const float cy = static_cast<float>(h) * 0.5f;
    // Distance from the centre to the middle of an arm. With gap 6 and length 14 it is 13 and half
    // is 7, so on a 64-pixel canvas the right arm runs from x = 38 to 52.
    const float mid = gap + length * 0.5f;
    const float half = length * 0.5f;
    const float t = thickness * 0.5f;
    // Taking the minimum of the distances joins the arms into one shape, which is outlined in a
    // single pass.
    outlined(c, [=](float x, float y) {
        return std::min({sdBox(x, y, cx + mid, cy, half, t), sdBox(x, y, cx - mid, cy, half, t),
                         sdBox(x, y, cx, cy + mid, t, half), sdBox(x, y, cx, cy - mid, t, half)});
    });
    return c;
}

/// A ring of `radius` with a centre dot: the shotgun's spread.
Canvas circle(int w, int h, float radius, float thickness) {
    Canvas c(w, h, kBlackMatte);
    const float cx = static_cast<float>(w) * 0.5f;
    const float cy = static_cast<float>(h) * 0.5f;
    // Ring and dot are one shape for outlined, so each gets its border from the same two draws.
    outlined(c, [=](float x, float y) {
        return std::min(sdRing(x, y, cx, cy, radius, thickness), sdCircle(x, y, cx, cy, 1.5f));
    });
    return c;
}

Canvas joystickBase(int w, int h) {
    Canvas c(w, h);
    const float cx = static_cast<float>(w) * 0.5f;
    const float cy = static_cast<float>(h) * 0.5f;
    const float r = std::min(cx, cy) - 4.0f;
    c.drawShape([=](float x, float y) { return sdCircle(x, y, cx, cy, r); }, {1, 1, 1, 0.22f});
    // The rim is centred half its width inside r, so its outer edge meets the edge of the disc.
    c.drawShape([=](float x, float y) { return sdRing(x, y, cx, cy, r - 1.5f, 3.0f); }, {1, 1, 1, 0.55f});
    return c;
}

Canvas joystickHandle(int w, int h) {
    Canvas c(w, h);
    const float cx = static_cast<float>(w) * 0.5f;
    const float cy = static_cast<float>(h) * 0.5f;
    const float r = std::min(cx, cy) - 4.0f;
    // Brighter towards the middle, so the knob reads as raised.
    c.drawField([=](float x, float y) {
        const float d = std::hypot(x - cx, y - cy);
        // Opacity goes from 0.8 in the centre to 0.55 at the rim. The clamp keeps it from dropping
        // further on the softened pixels just outside r.
        return Rgba{1, 1, 1, Canvas::coverage(d - r) * (0.55f + 0.25f * (1.0f - std::min(d / r, 1.0f)))};
    });
    c.drawShape([=](float x, float y) { return sdRing(x, y, cx, cy, r - 1.0f, 2.0f); }, {1, 1, 1, 0.9f});
    return c;
}

Canvas button(int w, int h) {
    Canvas c(w, h);
    const float cx = static_cast<float>(w) * 0.5f;
    const float cy = static_cast<float>(h) * 0.5f;
    const float hx = cx - 2.0f;
    const float hy = cy - 2.0f;
    // Capped by the half height so that a low button gets round ends and not impossible corners.
    // At 128 by 64 the half height is 30 and the radius 14.
    const float radius = std::min(hy, 14.0f);
    const auto body = [=](float x, float y) { return sdRoundedBox(x, y, cx, cy, hx, hy, radius); };
    c.drawField([=](float x, float y) {
        // Darkens evenly from 1.0 at y = 0 to 0.85 at the opposite edge, a slight shading that
        // survives tinting.
        const float shade = 1.0f - 0.15f * y / static_cast<float>(h);
        return Rgba{shade, shade, shade, 0.75f * Canvas::coverage(body(x, y))};
    });
    // Turns the filled body into a border: the result is negative where the body's distance lies
    // between -2 and 0, a two-pixel band just inside the edge.
    c.drawShape([=](float x, float y) { return std::abs(body(x, y) + 1.0f) - 1.0f; }, kWhite);
    return c;
}

Canvas hurtOverlay(int w, int h) {
    Canvas c(w, h, {0.7f, 0, 0, 0});
    c.drawField([=](float x, float y) {
        const float u = x / static_cast<float>(w) * 2.0f - 1.0f;
        const float v = y / static_cast<float>(h) * 2.0f - 1.0f;
        // The middle stays clear up to a distance of 0.5. The midpoint of a side, at 1.0, gets an
        // opacity of about 0.54, and the corners, at 1.41, the full 0.85.
        return Rgba{0.7f, 0, 0, 0.85f * smoothstep(0.5f, 1.35f, std::hypot(u, v))};
    });
    return c;
}

Canvas white(int w, int h) {
    Canvas c(w, h);
    c.drawField([](float, float) { return kWhite; });
    return c;
}

Canvas deadScreen(int w, int h) {
    Canvas c(w, h);
    c.drawField([=](float x, float y) {
        // The power below 1 makes the red fade faster near y = 0: halfway down k is already about
        // 0.57 and the red about 0.16, from 0.35 at the start.
        const float k = std::pow(y / static_cast<float>(h), 0.8f);
        const float u = x / static_cast<float>(w) * 2.0f - 1.0f;
        const float v = y / static_cast<float>(h) * 2.0f - 1.0f;
        // Leaves the centre untouched and halves the brightness in the corners.
        const float vignette = 1.0f - 0.5f * smoothstep(0.6f, 1.4f, std::hypot(u, v));
        return Rgba{(0.35f + (0.02f - 0.35f) * k) * vignette, 0.03f * (1.0f - k) * vignette,
                    0.03f * (1.0f - k) * vignette, 1.0f};
    });
    return c;
}

Canvas minimapFrame(int w, int h) {
    Canvas c(w, h, kBlackMatte);
    const float cx = static_cast<float>(w) * 0.5f;
    const float cy = static_cast<float>(h) * 0.5f;
    // Leaves room for half of the 5-pixel ring and its outline inside the canvas: at 128 pixels r
    // is 59.5.
    const float r = std::min(cx, cy) - 4.5f;
    outlined(c, [=](float x, float y) { return sdRing(x, y, cx, cy, r, 5.0f); });
    return c;
}

}  // namespace

// Built once on the first call. The small lambdas fix the measurements that tell the normal
// crosshairs from their tighter aiming versions.
const std::vector<SpriteImage>& spriteCatalog() {
    static const std::vector<SpriteImage> catalog{
        {"Crosshair_Default", 64, 64, [](int w, int h) { return cross(w, h, 6, 14, 2); }},
        {"Crosshair_Default_Aim", 64, 64, [](int w, int h) { return cross(w, h, 3, 8, 2); }},
        {"Crosshair_Circle", 64, 64, [](int w, int h) { return circle(w, h, 22, 2); }},
        {"Crosshair_Circle_Aim", 64, 64, [](int w, int h) { return circle(w, h, 11, 2); }},
        {"joystick_base", 128, 128, joystickBase},
        {"joystick_handle", 64, 64, joystickHandle},
        {"button", 128, 64, button},
        {"hurt_overlay", 256, 256, hurtOverlay},
        {"white", 8, 8, white},
        {"dead_screen", 256, 256, deadScreen},
        {"minimap_frame", 128, 128, minimapFrame},
    };
    return catalog;
}

// The size comes from the table entry itself, so the drawing code and the listed dimensions share
// one source.
Canvas drawSprite(const SpriteImage& sprite) { return sprite.draw(sprite.width, sprite.height); }
