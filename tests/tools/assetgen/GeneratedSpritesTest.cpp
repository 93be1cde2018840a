// The generated sprites: the names and sizes the interface uses, PNGs that decode to RGBA with a
// transparent background and anti-aliased edges, and crosshairs whose aiming variants are tighter.
#include <gtest/gtest.h>

#include "tests/tools/assetgen/GeneratedAssets.h"

#include <stb_image.h>

#include <algorithm>
#include <set>

namespace {

// Decodes the generated PNGs in memory and checks their names, sizes, transparency and colours.
// The kSprites table drives the name check and the per-sprite check, where the Background value
// picks which pixels are examined. decode feeds every pixel test and reports failure through an
// empty rgba, so callers assert on that before reading a pixel. The crosshair test reduces each
// image to the box of its nearly opaque pixels and compares those boxes.
enum class Background {
    Transparent,  ///< a shape on a clear background: clear corners, soft edges
    Vignette,     ///< a full-screen overlay: clear middle, coloured edges
    Opaque,       ///< every pixel solid
};

struct SpriteExpectation {
    const char* name;
    int width;
    int height;
    Background background;
};

// A sprite added to or dropped from the generator needs the same change here, since the name test
// compares both sets exactly.
const SpriteExpectation kSprites[] = {
    {"Crosshair_Default", 64, 64, Background::Transparent},
    {"Crosshair_Default_Aim", 64, 64, Background::Transparent},
    {"Crosshair_Circle", 64, 64, Background::Transparent},
    {"Crosshair_Circle_Aim", 64, 64, Background::Transparent},
    {"joystick_base", 128, 128, Background::Transparent},
    {"joystick_handle", 64, 64, Background::Transparent},
    {"button", 128, 64, Background::Transparent},
    {"hurt_overlay", 256, 256, Background::Vignette},
    {"white", 8, 8, Background::Opaque},
    {"dead_screen", 256, 256, Background::Opaque},
    {"minimap_frame", 128, 128, Background::Transparent},
};

struct Decoded {
    // channels is what the file itself holds, while rgba has four bytes per pixel whatever the
    // file holds.
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> rgba;
    // Rows follow each other without padding: in a 64-pixel-wide image, pixel (3, 2) starts at
    // byte (2 * 64 + 3) * 4 = 524. Nothing checks the range, so x and y must lie inside the image.
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    int alpha(int x, int y) const { return at(x, y)[3]; }
};

Decoded decode(const std::string& name) {
    Decoded d;
    const GeneratedFile* f = findGenerated("sprites/" + name + ".png");
    if (!f) return d;
    const int size = static_cast<int>(f->bytes.size());
    // Reads the header alone. If the pixels then fail to load, the size is already filled in, so
    // only an empty rgba tells of the failure.
    if (!stbi_info_from_memory(f->bytes.data(), size, &d.width, &d.height, &d.channels)) return d;
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb_image convert to RGBA, so the buffer cannot show whether the PNG had
    // an alpha channel; d.channels can.
    stbi_uc* pixels = stbi_load_from_memory(f->bytes.data(), size, &w, &h, &n, 4);
    if (!pixels) return d;
    d.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return d;
}

struct Box {
    // Starts inside out, so the first pixel found sets all four sides. With no such pixel the box
    // stays inside out.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

/// The smallest rectangle holding every pixel of the white shape (the outline is at most half opaque).
Box drawnBounds(const Decoded& d) {
    Box b;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            if (d.alpha(x, y) > 160) b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
    return b;
}

// Touching on even one side fails, so an aiming crosshair must be smaller in all four directions.
bool strictlyInside(const Box& inner, const Box& outer) {
    return inner.x0 > outer.x0 && inner.y0 > outer.y0 && inner.x1 < outer.x1 && inner.y1 < outer.y1;
}

TEST(GeneratedSprites, AreExactlyTheSpritesTheGameNames) {
    std::set<std::string> expected;
    for (const SpriteExpectation& s : kSprites) expected.insert("sprites/" + std::string(s.name) + ".png");
    std::set<std::string> produced;
    for (const GeneratedFile& f : generatedFiles())
        if (f.relativePath.starts_with("sprites/")) produced.insert(f.relativePath);
    EXPECT_EQ(produced, expected);
}

void checkSprite(const SpriteExpectation& e) {
    const Decoded d = decode(e.name);
    // A failed ASSERT returns from this helper only, so the caller's loop still goes on to the
    // remaining sprites.
    ASSERT_FALSE(d.rgba.empty()) << "does not decode";
    EXPECT_EQ(d.width, e.width);
    EXPECT_EQ(d.height, e.height);
    EXPECT_EQ(d.channels, 4);

    int clear = 0, partial = 0, solid = 0;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const int a = d.alpha(x, y);
            (a == 0 ? clear : a == 255 ? solid : partial)++;
        }
    const int corners[4][2] = {{0, 0}, {d.width - 1, 0}, {0, d.height - 1}, {d.width - 1, d.height - 1}};
    switch (e.background) {
        case Background::Transparent:
            for (const auto& c : corners) EXPECT_EQ(d.alpha(c[0], c[1]), 0) << "corner " << c[0] << "," << c[1];
            EXPECT_GT(partial, 0) << "no anti-aliased edge";
            EXPECT_GT(partial + solid, 0);
            break;
        case Background::Vignette:
            EXPECT_EQ(d.alpha(d.width / 2, d.height / 2), 0);
            for (const auto& c : corners) {
                EXPECT_GT(d.alpha(c[0], c[1]), 128);
                // Red must be more than twice the stronger of green and blue: with 99 there, 199
                // passes and 198 does not.
                EXPECT_GT(d.at(c[0], c[1])[0], 2 * std::max(d.at(c[0], c[1])[1], d.at(c[0], c[1])[2])) << "not red";
            }
            break;
        case Background::Opaque:
            EXPECT_EQ(solid, d.width * d.height);
            break;
    }
}

TEST(GeneratedSprites, EachDecodesAsRgbaOfItsSizeAndBackground) {
    for (const SpriteExpectation& e : kSprites) {
        SCOPED_TRACE(e.name);
        checkSprite(e);
    }
}

TEST(GeneratedSprites, CrosshairsAreCentredAndAimingTightensThem) {
    const Decoded cross = decode("Crosshair_Default"), crossAim = decode("Crosshair_Default_Aim");
    const Decoded ring = decode("Crosshair_Circle"), ringAim = decode("Crosshair_Circle_Aim");
    for (const Decoded* d : {&cross, &crossAim, &ring, &ringAim}) {
        ASSERT_FALSE(d->rgba.empty());
        // In a 64-pixel image a left edge at 20 needs a right edge at 43, as 63 - 43 = 20. The
        // true middle then falls between pixels 31 and 32, which is why the checks below sample
        // pixel 32.
        const Box b = drawnBounds(*d);
        // Symmetric about the middle of the image, so the centre of the sprite is the aim point.
        EXPECT_EQ(b.x0, d->width - 1 - b.x1);
        EXPECT_EQ(b.y0, d->height - 1 - b.y1);
    }
    // The cross leaves a gap at the aim point; the ring marks it with a dot.
    EXPECT_EQ(cross.alpha(32, 32), 0);
    EXPECT_EQ(crossAim.alpha(32, 32), 0);
    EXPECT_GT(ring.alpha(32, 32), 127);
    EXPECT_EQ(ring.alpha(32 + 11, 32), 0) << "the ring should be hollow";
    EXPECT_TRUE(strictlyInside(drawnBounds(crossAim), drawnBounds(cross)));
    EXPECT_TRUE(strictlyInside(drawnBounds(ringAim), drawnBounds(ring)));
}

TEST(GeneratedSprites, PlainImagesHaveTheirColours) {
    const Decoded white = decode("white");
    ASSERT_FALSE(white.rgba.empty());
    // Covers the alpha bytes too, so the image must be fully opaque as well as white.
    EXPECT_TRUE(std::all_of(white.rgba.begin(), white.rgba.end(), [](std::uint8_t v) { return v == 255; }));

    const Decoded dead = decode("dead_screen");
    ASSERT_FALSE(dead.rgba.empty());
    const std::uint8_t* top = dead.at(dead.width / 2, 0);
    const std::uint8_t* bottom = dead.at(dead.width / 2, dead.height - 1);
    // Together with the limit of 128 below, this holds the red at the top between 41 and 127.
    EXPECT_GT(top[0], bottom[0] + 40) << "no dark red to black gradient";
    EXPECT_GT(top[0], 2 * top[1]);
    EXPECT_LT(top[0], 128) << "should be dark";
    EXPECT_LT(bottom[0] + bottom[1] + bottom[2], 30);
}

}  // namespace
