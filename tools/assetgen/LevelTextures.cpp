// tools/assetgen/LevelTextures.cpp — painting the surfaces from periodic noise.
//
// Each painter fills a colour and a height per pixel from u, v in [0, 1); the normal map is
// derived from the height afterwards. Sizes are in fractions of the tile, so a texture painted at
// 256 pixels is the same picture as at 512, only coarser.
#include "tools/assetgen/LevelTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using glm::vec3;

vec3 mix3(const vec3& a, const vec3& b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

struct Texel {
    vec3 colour;
    float height = 0.5f;
};

using Painter = std::function<Texel(float u, float v)>;

struct Surface {
    const char* name;
    float normalStrength;  ///< 0: no normal map
    std::function<Painter(const TileNoise& n)> painter;
    bool level = true;  ///< also written as a level texture (false: only embedded in models)
};

// Poured concrete: a warm grey with cloudy stains, fine grain and small pores.
Painter concrete(const TileNoise& n) {
    return [&n](float u, float v) {
        const float cloud = n.fbm(u, v, 3, 4, 0.55f, 1);
        const float grain = n.fbm(u, v, 64, 2, 0.5f, 2);
        float cell = 0;
        const glm::vec2 pores = n.cellular(u, v, 96, &cell, 3);
        const float pore = cell > 0.55f ? smooth01(0.22f, 0.08f, pores.x) : 0.0f;
        const float stain = smooth01(0.55f, 0.75f, n.fbm(u, v, 2, 3, 0.5f, 4));
        vec3 c = vec3(0.50f, 0.49f, 0.46f) * (0.86f + 0.28f * cloud) + vec3(0.06f) * (grain - 0.5f);
        c = mix3(c, c * vec3(0.78f, 0.76f, 0.72f), stain * 0.6f);
        c *= 1.0f - 0.45f * pore;
        return Texel{c, 0.55f + 0.25f * grain - 0.5f * pore};
    };
}

// Asphalt: dark binder with light aggregate stones and patches of wear.
Painter asphalt(const TileNoise& n) {
    return [&n](float u, float v) {
        float cell = 0;
        const glm::vec2 stones = n.cellular(u, v, 80, &cell, 11);
        const float edge = smooth01(0.0f, 0.25f, stones.y - stones.x);
        const float wear = n.fbm(u, v, 3, 4, 0.5f, 12);
        const float fine = n.value(u, v, 256, 13);
        vec3 c = vec3(0.20f, 0.20f, 0.21f) * (0.85f + 0.3f * wear);
        c += vec3(0.10f) * (cell - 0.5f) * edge;
        c += vec3(0.05f) * (fine - 0.5f);
        const float crack = smooth01(0.015f, 0.0f, std::abs(n.fbm(u, v, 4, 4, 0.5f, 14) - 0.5f));
        c *= 1.0f - 0.5f * crack * smooth01(0.45f, 0.7f, wear);
        return Texel{c, 0.35f + 0.4f * edge * cell - 0.3f * crack};
    };
}

// A two-lane road across the tile's width: asphalt, solid edge lines near both sides and a dashed
// centre line along v (two dashes per tile), the paint worn where the noise says so.
Painter asphaltLines(const TileNoise& n) {
    Painter base = asphalt(n);
    return [&n, base](float u, float v) {
        Texel t = base(u, v);
        const float worn = smooth01(0.35f, 0.6f, n.fbm(u, v, 8, 3, 0.5f, 21));
        const auto line = [](float centre, float halfWidth, float x) { return smooth01(halfWidth + 0.002f, halfWidth - 0.002f, std::abs(x - centre)); };
        const float dash = smooth01(0.01f, 0.0f, std::abs(std::fmod(v * 2.0f, 1.0f) - 0.3f) - 0.25f);
        const float white = std::max(line(0.06f, 0.012f, u), line(0.94f, 0.012f, u));
        const float yellow = line(0.5f, 0.01f, u) * dash;
        t.colour = mix3(t.colour, vec3(0.78f, 0.77f, 0.72f), white * worn);
        t.colour = mix3(t.colour, vec3(0.80f, 0.62f, 0.16f), yellow * worn);
        t.height += 0.05f * (white + yellow) * worn;
        return t;
    };
}

// Running-bond brick: 16 courses of 4 bricks a tile, each brick its own shade of red-brown,
// recessed light mortar, chipped edges.
Painter brick(const TileNoise& n) {
    return [&n](float u, float v) {
        constexpr int kCourses = 16;
        constexpr int kBricks = 4;
        const float cy = v * kCourses;
        const int row = static_cast<int>(std::floor(cy));
        const float shift = (row % 2) ? 0.5f : 0.0f;
        const float cx = u * kBricks + shift;
        const int col = static_cast<int>(std::floor(cx));
        const float fx = cx - std::floor(cx);
        const float fy = cy - std::floor(cy);
        // Distance to the brick's edge in brick-height units (a brick is 4 heights long here).
        const float chip = 0.06f * (n.value(u, v, 128, 31) - 0.5f);
        const float edge = std::min({fx * 4.0f, (1.0f - fx) * 4.0f, fy, 1.0f - fy}) + chip;
        const float mortar = smooth01(0.09f, 0.05f, edge);
        const float id = n.lattice(col % kBricks, row, kBricks * kCourses, 32);
        const float id2 = n.lattice(col % kBricks, row, kBricks * kCourses, 33);
        vec3 b = mix3(vec3(0.50f, 0.24f, 0.17f), vec3(0.62f, 0.36f, 0.25f), id);
        b = mix3(b, vec3(0.36f, 0.20f, 0.16f), id2 * id2 * 0.8f);
        const float grain = n.fbm(u, v, 32, 3, 0.5f, 34);
        b *= 0.85f + 0.3f * grain;
        const float soot = smooth01(0.5f, 0.8f, n.fbm(u, v, 2, 3, 0.5f, 35));
        b = mix3(b, b * 0.6f, soot * 0.5f);
        const vec3 m = vec3(0.60f, 0.58f, 0.54f) * (0.85f + 0.25f * n.value(u, v, 200, 36));
        return Texel{mix3(b, m, mortar), 0.75f + 0.15f * grain - 0.5f * mortar};
    };
}

// Rendered plaster: pale ochre, mottled, fine stucco grain, darker streaks running down.
Painter plaster(const TileNoise& n) {
    return [&n](float u, float v) {
        const float mottle = n.fbm(u, v, 4, 4, 0.5f, 41);
        const float grain = n.fbm(u, v, 96, 2, 0.5f, 42);
        const float streak = smooth01(0.5f, 0.8f, n.fbm2(u, v, 24, 3, 2, 0.5f, 43));
        vec3 c = vec3(0.70f, 0.66f, 0.56f) * (0.9f + 0.16f * mottle) + vec3(0.05f) * (grain - 0.5f);
        c = mix3(c, c * vec3(0.72f, 0.70f, 0.66f), streak * 0.7f);
        return Texel{c, 0.5f + 0.4f * grain};
    };
}

// Painted steel sheet gone to rust: grey-green paint with scratches, rust blooming through in
// patches, panel seams every quarter tile.
Painter metal(const TileNoise& n) {
    return [&n](float u, float v) {
        const float rustMask = smooth01(0.52f, 0.66f, n.fbm(u, v, 3, 5, 0.55f, 51));
        const float speck = n.value(u, v, 192, 52);
        const float scratch = smooth01(0.012f, 0.0f, std::abs(n.fbm2(u + v, v, 48, 3, 2, 0.5f, 53) - 0.5f));
        const float seam = smooth01(0.012f, 0.0f, std::abs(std::fmod(v * 4.0f + 0.5f, 1.0f) - 0.5f));
        vec3 paint = vec3(0.33f, 0.37f, 0.34f) * (0.9f + 0.2f * n.fbm(u, v, 8, 3, 0.5f, 54));
        paint = mix3(paint, vec3(0.55f, 0.56f, 0.54f), scratch * 0.6f);
        const vec3 rust = mix3(vec3(0.36f, 0.17f, 0.08f), vec3(0.55f, 0.30f, 0.13f), speck);
        vec3 c = mix3(paint, rust, rustMask);
        c *= 1.0f - 0.5f * seam;
        return Texel{c, 0.6f - 0.25f * rustMask * speck - 0.4f * seam + 0.1f * scratch};
    };
}

// Weathered planks, four across the tile running along v: grain lines, knots, dark gaps.
Painter wood(const TileNoise& n) {
    return [&n](float u, float v) {
        constexpr int kPlanks = 4;
        const float px = u * kPlanks;
        const int plank = static_cast<int>(std::floor(px));
        const float fx = px - std::floor(px);
        const float tone = n.lattice(plank, 0, kPlanks, 61);
        // Grain: rings stretched along the plank, bent by low noise.
        const float bend = n.fbm(u, v, 4, 3, 0.5f, 62 + static_cast<std::uint32_t>(plank));
        const float rings = 0.5f + 0.5f * std::sin((fx * 9.0f + bend * 6.0f) * 6.2831853f);
        const float fibre = n.value2(u, v, 256, 16, 63);
        float cell = 0;
        const glm::vec2 knots = n.cellular(u, v, 6, &cell, 64);
        const float knot = cell > 0.8f ? smooth01(0.35f, 0.05f, knots.x) : 0.0f;
        vec3 c = mix3(vec3(0.42f, 0.30f, 0.19f), vec3(0.56f, 0.43f, 0.29f), tone);
        c *= 0.82f + 0.16f * rings + 0.08f * (fibre - 0.5f);
        c = mix3(c, vec3(0.24f, 0.16f, 0.10f), knot * 0.8f);
        const float grey = smooth01(0.45f, 0.8f, n.fbm(u, v, 2, 3, 0.5f, 65));
        c = mix3(c, vec3(0.45f, 0.43f, 0.40f) * (0.8f + 0.2f * rings), grey * 0.55f);
        const float gap = smooth01(0.03f, 0.0f, std::min(fx, 1.0f - fx));
        c *= 1.0f - 0.7f * gap;
        return Texel{c, 0.6f + 0.15f * rings - 0.6f * gap - 0.2f * knot};
    };
}

// Oiled walnut for gun furniture: one board, fine straight grain, no gaps.
Painter gunWood(const TileNoise& n) {
    return [&n](float u, float v) {
        const float bend = n.fbm(u, v, 2, 3, 0.5f, 66);
        const float rings = 0.5f + 0.5f * std::sin((u * 14.0f + bend * 4.0f) * 6.2831853f);
        const float fibre = n.value2(u, v, 256, 8, 67);
        vec3 c = mix3(vec3(0.34f, 0.18f, 0.09f), vec3(0.50f, 0.29f, 0.15f), rings * 0.7f + 0.3f * fibre);
        return Texel{c, 0.5f + 0.1f * rings};
    };
}

// Rough grass over earth: clumps of muted olive blades, thinning here and there to the soil
// (soft, small patches, so a floor tiled every couple of metres shows no obvious repeat).
Painter grass(const TileNoise& n) {
    return [&n](float u, float v) {
        const float bare = 0.45f * smooth01(0.58f, 0.76f, n.fbm(u, v, 5, 4, 0.55f, 71));
        const float blades = n.fbm2(u, v, 128, 64, 2, 0.6f, 72);
        const float clump = n.fbm(u, v, 16, 3, 0.5f, 73);
        vec3 g = mix3(vec3(0.33f, 0.40f, 0.20f), vec3(0.46f, 0.52f, 0.27f), blades);
        g = mix3(g, vec3(0.52f, 0.50f, 0.30f), smooth01(0.55f, 0.8f, clump) * 0.6f);  // dry tufts
        float cell = 0;
        const glm::vec2 pebbles = n.cellular(u, v, 64, &cell, 74);
        const float pebble = cell > 0.7f ? smooth01(0.3f, 0.15f, pebbles.x) : 0.0f;
        vec3 e = vec3(0.44f, 0.37f, 0.27f) * (0.85f + 0.3f * n.value(u, v, 160, 75));
        e = mix3(e, vec3(0.55f, 0.52f, 0.47f), pebble);
        return Texel{mix3(g, e, bare), 0.4f + 0.5f * blades * (1.0f - bare) + 0.2f * pebble * bare};
    };
}

const std::vector<Surface>& surfaces() {
    static const std::vector<Surface> list{
        {"concrete", 3.0f, concrete}, {"asphalt", 2.0f, asphalt}, {"asphalt_lines", 2.0f, asphaltLines},
        {"brick", 5.0f, brick},       {"plaster", 2.0f, plaster}, {"metal", 3.0f, metal},
        {"wood", 4.0f, wood},         {"grass", 3.0f, grass},     {"gun_wood", 0.0f, gunWood, false},
    };
    return list;
}

}  // namespace

const std::vector<std::string>& levelTextureNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Surface& s : surfaces())
            if (s.level) out.emplace_back(s.name);
        return out;
    }();
    return names;
}

SurfaceTexture paintSurface(const std::string& name, int size) {
    SurfaceTexture out;
    out.name = name;
    for (const Surface& s : surfaces()) {
        if (name != s.name) continue;
        const TileNoise noise(seedOf(name));
        const Painter paint = s.painter(noise);
        out.colour = RgbImage(size, size);
        RgbImage height(size, size);
        const float inv = 1.0f / static_cast<float>(size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const Texel t = paint((static_cast<float>(x) + 0.5f) * inv, (static_cast<float>(y) + 0.5f) * inv);
                out.colour.at(x, y) = glm::clamp(t.colour, vec3(0.0f), vec3(1.0f));
                height.at(x, y) = vec3(t.height);
            }
        // The relief is given per tile; a smaller painting of the same tile has steeper texel steps.
        if (s.normalStrength > 0) out.normal = normalMapFromHeight(height, s.normalStrength * static_cast<float>(size) / 512.0f);
    }
    return out;
}

const SurfaceTexture& SurfaceLibrary::full(const std::string& name) { return sized(name, m_fullSize); }

const SurfaceTexture& SurfaceLibrary::sized(const std::string& name, int size) {
    const auto key = std::make_pair(name, size);
    if (auto it = m_cache.find(key); it != m_cache.end()) return it->second;
    SurfaceTexture t;
    if (size >= m_fullSize) {
        t = paintSurface(name, m_fullSize);
    } else {
        const SurfaceTexture& bigger = sized(name, size * 2);
        t.name = name;
        t.colour = bigger.colour.halved();
        if (!bigger.normal.pixels.empty()) {
            t.normal = bigger.normal.halved();
            for (vec3& p : t.normal.pixels) p = glm::normalize(p * 2.0f - 1.0f) * 0.5f + 0.5f;
        }
    }
    return m_cache.emplace(key, std::move(t)).first->second;
}
