// tools/assetgen/HumanModels.cpp — body plans, clothes, damage and textures of the humanoids.
#include "tools/assetgen/HumanModels.h"

#include "tools/assetgen/HumanBody.h"
#include "tools/assetgen/HumanClips.h"
#include "tools/assetgen/HumanNoise.h"
#include "tools/assetgen/HumanRig.h"
#include "tools/assetgen/MeshBuilder.h"
#include "tools/assetgen/SynthRandom.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace human {

namespace {

// ------------------------------------------------------------------------------------------------
// Body plans

struct Build {
    float torso = 1.0f;  ///< torso width and depth
    float belly = 0.0f;  ///< forward bulge of the belly, metres
    float limb = 1.0f;   ///< limb thickness
    bool noRightForearm = false;
    bool exposedRibs = false;
    bool helmet = false;  ///< a soldier's helmet and vest
};

glm::vec3 at(int bone) { return skeleton()[static_cast<std::size_t>(bone)].head; }
glm::vec3 tip(int bone) { return skeleton()[static_cast<std::size_t>(bone)].tail; }
glm::vec3 sx(glm::vec3 v, float side) { return {v.x * side, v.y, v.z}; }

std::vector<Part> bodyParts(const Build& b) {
    std::vector<Part> parts;
    const float t = b.torso, l = b.limb;
    // Torso, from the pelvis up. Wide blends let the torso read as one soft mass.
    parts.push_back(blob(Hips, {0, 0.93f, -0.005f}, {0.15f * t, 0.10f, 0.10f * t}, 0.05f));
    for (float s : {1.0f, -1.0f}) parts.push_back(blob(Hips, {0.065f * s, 0.89f, -0.05f}, {0.075f * t, 0.085f, 0.065f * t}, 0.04f));
    parts.push_back(blob(Spine, {0, 1.09f, 0.005f + b.belly * 0.5f}, {0.128f * t + b.belly * 0.3f, 0.13f, 0.092f * t + b.belly}, 0.06f));
    parts.push_back(blob(Chest, {0, 1.29f, 0.0f}, {0.158f * t, 0.15f, 0.098f * t}, 0.06f));
    for (float s : {1.0f, -1.0f}) parts.push_back(blob(Chest, {0.07f * s, 1.315f, 0.045f}, {0.068f * t, 0.06f, 0.05f * t}, 0.04f));
    parts.push_back(cone(Chest, {0.12f, 1.385f, -0.015f}, {-0.12f, 1.385f, -0.015f}, 0.068f * t, 0.068f * t, 0.05f));
    for (float s : {1.0f, -1.0f}) {
        const int sh = s > 0 ? LeftShoulder : RightShoulder;
        parts.push_back(cone(sh, sx({0.04f, 1.455f, -0.03f}, s), sx({0.17f, 1.41f, -0.02f}, s), 0.052f * t, 0.046f * t, 0.045f));
    }
    // Neck and head: the skull narrower than the shoulders, a brow over eye sockets, a jaw.
    parts.push_back(cone(Neck, {0, 1.40f, -0.015f}, {0, 1.585f, 0.0f}, 0.064f, 0.054f, 0.045f));
    parts.push_back(blob(Head, {0, 1.68f, -0.01f}, {0.082f, 0.103f, 0.098f}, 0.03f));
    parts.push_back(blob(Head, {0, 1.635f, 0.03f}, {0.068f, 0.08f, 0.07f}, 0.03f));
    parts.push_back(cone(Head, {0.045f, 1.688f, 0.075f}, {-0.045f, 1.688f, 0.075f}, 0.02f, 0.02f, 0.02f));
    parts.push_back(cone(Head, {0, 1.675f, 0.09f}, {0, 1.632f, 0.107f}, 0.011f, 0.015f, 0.012f));
    for (float s : {1.0f, -1.0f}) {
        parts.push_back(blob(Head, {0.045f * s, 1.635f, 0.062f}, {0.026f, 0.022f, 0.026f}, 0.02f));
        parts.push_back(blob(Head, {0.08f * s, 1.652f, -0.005f}, {0.013f, 0.03f, 0.02f}, 0.012f));
    }
    parts.push_back(cone(Jaw, {0, 1.595f, 0.02f}, {0, 1.548f, 0.078f}, 0.045f, 0.028f, 0.02f));
    for (float s : {1.0f, -1.0f}) parts.push_back(cone(Jaw, {0.056f * s, 1.62f, 0.0f}, {0.03f * s, 1.556f, 0.062f}, 0.02f, 0.018f, 0.02f));
    if (b.helmet) {
        parts.push_back(blob(Head, {0, 1.705f, -0.012f}, {0.102f, 0.085f, 0.118f}, 0.01f));
        parts.push_back(blob(Head, {0, 1.672f, -0.012f}, {0.115f, 0.016f, 0.13f}, 0.006f));  // the helmet's rim
        parts.push_back(blob(Chest, {0, 1.26f, 0.0f}, {0.175f, 0.16f, 0.125f}, 0.03f));
    }
    // Arms, hanging 40° out: upper arm, forearm, a hand with a mitten of fingers and a thumb.
    for (float s : {1.0f, -1.0f}) {
        const int ua = s > 0 ? LeftUpperArm : RightUpperArm;
        const glm::vec3 shoulder = at(ua), elbow = at(ua + 1), wrist = at(ua + 2), fingertip = tip(ua + 2);
        const glm::vec3 along = glm::normalize(fingertip - wrist);
        const glm::vec3 across(0, 0, 1);
        const glm::vec3 palm = glm::normalize(glm::cross(across, along)) * s;  // toward the body
        parts.push_back(blob(ua, shoulder + along * 0.02f, glm::vec3(0.056f, 0.062f, 0.056f) * l, 0.03f));
        parts.push_back(cone(ua, shoulder, elbow, 0.047f * l, 0.037f * l, 0.02f));
        if (s < 0 && b.noRightForearm) {
            // Torn off below the elbow: a ragged stump with the bone showing.
            const glm::vec3 d = glm::normalize(wrist - elbow);
            parts.push_back(cone(ua + 1, elbow, elbow + d * 0.06f, 0.04f * l, 0.036f * l, 0.02f));
            Part bone = cone(ua + 1, elbow + d * 0.04f, elbow + d * 0.10f, 0.012f, 0.009f, 0.004f);
            bone.bone_surface = true;
            parts.push_back(bone);
            continue;
        }
        parts.push_back(cone(ua + 1, elbow, wrist, 0.039f * l, 0.027f * l, 0.02f));
        parts.push_back(blob(ua + 1, elbow + (wrist - elbow) * 0.3f, glm::vec3(0.045f, 0.045f, 0.045f) * l, 0.03f));
        const int hand = ua + 2;
        for (float z : {0.015f, -0.016f})
            parts.push_back(cone(hand, wrist + along * 0.01f + across * z, wrist + along * 0.085f + across * z * 1.2f, 0.017f, 0.015f, 0.015f));
        for (float z : {0.012f, -0.013f})
            parts.push_back(cone(hand, wrist + along * 0.085f + across * z, wrist + along * 0.16f + across * z + palm * 0.022f, 0.012f, 0.009f, 0.008f));
        parts.push_back(cone(hand, wrist + along * 0.02f + across * 0.028f, wrist + along * 0.065f + across * 0.048f + palm * 0.02f, 0.012f, 0.009f, 0.008f));
    }
    // Legs: thighs kept apart (small blend) so the legs never fuse, calves, feet with heels.
    for (float s : {1.0f, -1.0f}) {
        const int ul = s > 0 ? LeftUpperLeg : RightUpperLeg;
        const glm::vec3 hip = at(ul), knee = at(ul + 1), ankle = at(ul + 2), toe = tip(ul + 2);
        parts.push_back(cone(ul, hip + glm::vec3(0, 0.04f, -0.01f), knee, 0.079f * l, 0.052f * l, 0.015f));
        parts.push_back(blob(ul + 1, knee + glm::vec3(0, 0, 0.012f), glm::vec3(0.048f, 0.05f, 0.045f) * l, 0.015f));
        parts.push_back(cone(ul + 1, knee, ankle, 0.05f * l, 0.033f * l, 0.02f));
        parts.push_back(blob(ul + 1, knee + glm::vec3(0, -0.13f, -0.028f), glm::vec3(0.046f, 0.09f, 0.047f) * l, 0.03f));
        parts.push_back(cone(ul + 2, ankle + glm::vec3(0, -0.005f, -0.01f), toe + glm::vec3(0, 0.012f, -0.01f), 0.04f, 0.03f, 0.02f));
        parts.push_back(blob(ul + 2, ankle + glm::vec3(0, -0.04f, -0.03f), {0.035f, 0.035f, 0.04f}, 0.02f));
        parts.push_back(blob(ul + 2, toe + glm::vec3(0, 0.01f, -0.03f), {0.042f, 0.028f, 0.05f}, 0.02f));
    }
    if (b.exposedRibs) {
        // Ribs across a torn-open flank, left side.
        for (int i = 0; i < 4; ++i) {
            const float y = 1.30f - 0.042f * static_cast<float>(i);
            const float w = b.torso;
            Part r1 = cone(Chest, {0.14f * w, y + 0.01f, -0.01f}, {0.115f * w, y - 0.005f, 0.06f * w}, 0.009f, 0.009f, 0.006f);
            Part r2 = cone(Chest, {0.115f * w, y - 0.005f, 0.06f * w}, {0.05f, y - 0.02f, 0.09f * w}, 0.009f, 0.008f, 0.006f);
            r1.bone_surface = r2.bone_surface = true;
            parts.push_back(r1);
            parts.push_back(r2);
        }
    }
    return parts;
}

std::vector<Carve> bodyCarves(const Build& b) {
    std::vector<Carve> carves;
    for (float s : {1.0f, -1.0f}) carves.push_back({{0.033f * s, 1.662f, 0.088f}, {0.021f, 0.017f, 0.02f}, 0.008f});
    if (b.exposedRibs) carves.push_back({{0.10f * b.torso, 1.235f, 0.06f * b.torso}, {0.06f, 0.085f, 0.05f}, 0.01f});
    return carves;
}

glm::vec3 eyeCentre(float side) { return {0.033f * side, 1.662f, 0.072f}; }

// ------------------------------------------------------------------------------------------------
// Clothes: what covers each rest-pose point

struct Outfit {
    float waist = 0.98f;       ///< where shirt meets trousers
    float neck = 1.44f;        ///< collar height at the back
    float vneck = 0.05f;       ///< how far the collar dips at the front
    float sleeve = 0.2f;       ///< sleeve length from the shoulder, metres along the arm (0: none)
    float hemLeft = 0.14f;     ///< trouser hem heights
    float hemRight = 0.14f;
    float tears = 0.5f;        ///< 0 none … 1 in tatters
    bool shoes = true;
    bool helmet = false;
    std::uint32_t seed = 1;
};

/// Distance along the arm from the shoulder (negative: not on that arm), for side +1 / -1.
float alongArm(const glm::vec3& p, float side) {
    const int ua = side > 0 ? LeftUpperArm : RightUpperArm;
    const glm::vec3 a = at(ua), e = tip(ua + 2);
    const glm::vec3 d = glm::normalize(e - a);
    const float t = glm::dot(p - a, d);
    if (t < -0.02f) return -1.0f;
    const float off = glm::length(p - a - d * t);
    return off < 0.085f && side * p.x > 0.15f ? t : -1.0f;
}

Surface cover(const Outfit& o, const glm::vec3& p) {
    const float ragged = 0.025f * fbm3(p * 14.0f, 2, o.seed);
    const float arm = std::max(alongArm(p, 1.0f), alongArm(p, -1.0f));
    if (o.helmet && p.y > 1.66f && std::abs(p.x) < 0.15f) return Surface::Shoes;
    if (o.shoes && p.y < 0.115f && arm < 0) return Surface::Shoes;
    const bool torn = fbm3(p * 7.0f + glm::vec3(3.1f), 3, o.seed + 11) > 0.62f - 0.25f * o.tears;
    if (arm >= 0) {
        if (arm < o.sleeve + ragged * 2 && !torn) return Surface::Shirt;
        return Surface::Skin;
    }
    if (std::abs(p.x) > 0.3f) return Surface::Skin;
    const float collar = o.neck - o.vneck * std::max(0.0f, p.z) / 0.1f * (1.0f - std::min(1.0f, std::abs(p.x) / 0.08f));
    if (p.y >= o.waist + ragged && p.y < collar + ragged * 0.5f) {
        if (o.helmet && p.y > 1.02f && p.y < 1.40f) return Surface::Shoes;  // the vest
        return torn ? Surface::Skin : Surface::Shirt;
    }
    if (p.y < o.waist + 0.03f + ragged && p.y > 0.75f) return torn && o.tears > 0.6f ? Surface::Skin : Surface::Trousers;
    const float hem = (p.x > 0 ? o.hemLeft : o.hemRight) + ragged * 2;
    if (p.y < o.waist && p.y > hem && p.y <= 0.75f) return torn && o.tears > 0.4f ? Surface::Skin : Surface::Trousers;
    return Surface::Skin;
}

// ------------------------------------------------------------------------------------------------
// Textures: tileable, muted; blood is the one saturated colour

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb hex(std::uint32_t c) {
    return {static_cast<float>((c >> 16) & 255) / 255.0f, static_cast<float>((c >> 8) & 255) / 255.0f, static_cast<float>(c & 255) / 255.0f};
}

constexpr int kTex = 256;
constexpr int kPeriod = 8;  // lattice cells across the texture at the lowest octave

std::vector<std::uint8_t> paint(const std::function<Rgb(float u, float v)>& colour) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kTex * kTex * 3));
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            const Rgb c = colour((static_cast<float>(x) + 0.5f) / kTex * kPeriod, (static_cast<float>(y) + 0.5f) / kTex * kPeriod);
            const std::size_t i = static_cast<std::size_t>((y * kTex + x) * 3);
            px[i] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
            px[i + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
            px[i + 2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
        }
    return gltf::encodePng(kTex, kTex, 3, px);
}

const Rgb kBlood = hex(0x7a0c0c), kDriedBlood = hex(0x3e0a08);

std::vector<std::uint8_t> skinTexture(Rgb base, float rot, float bloodAmount, std::uint32_t seed) {
    return paint([=](float u, float v) {
        const float blotch = tileFbm(u, v, kPeriod, 4, seed);
        const float bruise = tileFbm(u * 0.5f + 3, v * 0.5f, kPeriod / 2, 3, seed + 1);
        const float fine = tileFbm(u * 4, v * 4, kPeriod * 4, 2, seed + 2);
        const float vein = std::abs(tileFbm(u * 1.5f, v * 1.5f, kPeriod * 3 / 2, 3, seed + 3));
        Rgb c = mix(base, hex(0x5a4a52), std::clamp(bruise * 1.6f, 0.0f, 1.0f) * 0.5f);  // purple-grey bruising
        c = mix(c, hex(0x6f7a4a), std::clamp(-blotch * 1.8f, 0.0f, 1.0f) * rot);         // green rot
        c = mix(c, hex(0x2e2a28), std::clamp(0.04f - vein, 0.0f, 0.04f) * 10.0f);       // dark veins
        const float blood = tileFbm(u * 0.5f + 11, v * 0.5f + 5, kPeriod / 2, 4, seed + 4);  // scales keep kPeriod * scale whole, so the tile repeats seamlessly
        const float threshold = 0.5f - 0.1f * bloodAmount;
        if (blood > threshold) c = mix(c, blood > threshold + 0.1f ? kDriedBlood : kBlood, std::clamp((blood - threshold) * 8.0f, 0.0f, 0.85f));
        const float k = 1.0f + 0.12f * fine + 0.1f * blotch;
        return Rgb{c.r * k, c.g * k, c.b * k};
    });
}

std::vector<std::uint8_t> clothTexture(Rgb base, Rgb stripe, float twill, float bloodAmount, std::uint32_t seed) {
    return paint([=](float u, float v) {
        // Threads: a fine weave (or twill), a coarse check for shirts, dirt, then blood.
        const float thread = 0.5f + 0.5f * std::sin((u + (twill > 0 ? v * twill : 0)) * 3.14159265f * 24.0f);
        const float weft = 0.5f + 0.5f * std::sin(v * 3.14159265f * 24.0f);
        const bool check = stripe.r >= 0 && (static_cast<int>(std::floor(u * 2)) + static_cast<int>(std::floor(v * 2))) % 2 == 0;
        Rgb c = check ? mix(base, stripe, 0.25f) : base;
        if (stripe.r >= 0 && (std::fmod(u * 2, 1.0f) < 0.08f || std::fmod(v * 2, 1.0f) < 0.08f)) c = mix(c, stripe, 0.45f);
        const float dirt = tileFbm(u, v, kPeriod, 4, seed);
        c = mix(c, hex(0x3a3226), std::clamp(dirt * 1.5f, 0.0f, 0.6f));
        const float blood = tileFbm(u * 0.5f + 7, v * 0.5f + 2, kPeriod / 2, 4, seed + 5);
        if (blood > 0.45f - bloodAmount * 0.2f)
            c = mix(c, blood > 0.55f ? kDriedBlood : kBlood, std::clamp((blood - 0.45f + bloodAmount * 0.2f) * 6.0f, 0.0f, 0.9f));
        const float k = 0.88f + 0.08f * thread + 0.06f * weft;
        return Rgb{c.r * k, c.g * k, c.b * k};
    });
}

std::vector<std::uint8_t> fleshTexture(std::uint32_t seed) {
    return paint([=](float u, float v) {
        const float strands = 0.5f + 0.5f * std::sin((u * 3 + tileFbm(u, v, kPeriod, 3, seed) * 2.0f) * 3.14159265f * 4.0f);
        const float dark = tileFbm(u * 2, v * 2, kPeriod * 2, 3, seed + 1);
        Rgb c = mix(hex(0x5c1010), hex(0x9a3a34), strands * 0.6f);
        c = mix(c, hex(0x2a0606), std::clamp(dark * 1.5f + 0.2f, 0.0f, 0.8f));
        return c;
    });
}

std::vector<std::uint8_t> boneTexture(std::uint32_t seed) {
    return paint([=](float u, float v) {
        const float n = tileFbm(u * 2, v * 2, kPeriod * 2, 3, seed);
        Rgb c = mix(hex(0xb4aa8a), hex(0x7c7058), std::clamp(n + 0.3f, 0.0f, 1.0f));
        if (tileFbm(u + 5, v, kPeriod, 3, seed + 1) > 0.35f) c = mix(c, kDriedBlood, 0.6f);
        return c;
    });
}

std::vector<std::uint8_t> leatherTexture(Rgb base, std::uint32_t seed) {
    return paint([=](float u, float v) {
        const float n = tileFbm(u * 2, v * 2, kPeriod * 2, 4, seed);
        const float scuff = tileFbm(u * 6, v * 6, kPeriod * 6, 2, seed + 1);
        Rgb c = mix(base, hex(0x5a5548), std::clamp(scuff * 2.0f, 0.0f, 0.5f));
        const float k = 1.0f + 0.15f * n;
        return Rgb{c.r * k, c.g * k, c.b * k};
    });
}

// ------------------------------------------------------------------------------------------------
// Variants

struct HumanPlan {
    std::string name;
    Build build;
    Outfit outfit;
    Gait gait;
    Rgb skin, shirt, shirtStripe, trousers, shoes;
    float rot = 0.5f, shirtBlood = 0.5f;
    float twill = 1.0f;  ///< the trousers' diagonal weave
    std::vector<glm::vec4> wounds;
    std::array<std::string, kSurfaceCount> materialNames{"Skin", "Shirt", "Trousers", "Shoes", "Flesh", "Bone"};
    bool rifle = false;
};

HumanPlan plan(const std::string& name) {
    HumanPlan h;
    h.name = name;
    const Rgb none{-1, -1, -1};
    const glm::vec4 mouth(0, 1.565f, 0.075f, 0.03f);
    if (name == "zombie_a") {
        // Average build, grey-green skin, a torn check shirt and jeans, a bite in the neck.
        h.outfit = {0.98f, 1.44f, 0.05f, 0.2f, 0.14f, 0.30f, 0.45f, true, false, 101};
        h.gait = {1.0f, 1.0f, 12.0f, 0.0f, false};
        h.skin = hex(0x8a927a);
        h.shirt = hex(0x5a2e2a);
        h.shirtStripe = hex(0x2c2a2a);
        h.trousers = hex(0x3b4658);
        h.shoes = hex(0x2e2824);
        h.wounds = {mouth, {0.05f, 1.47f, 0.03f, 0.04f}, {-0.08f, 1.12f, 0.09f, 0.035f}};
    } else if (name == "zombie_b") {
        // Thin and pale, a vest and work trousers torn at the knee, barefoot, the right forearm gone.
        h.build = {0.9f, 0.0f, 0.85f, true, false, false};
        h.outfit = {0.96f, 1.43f, 0.09f, 0.0f, 0.42f, 0.2f, 0.6f, false, false, 202};
        h.gait = {0.35f, 1.3f, -14.0f, 0.6f, true};
        h.skin = hex(0x9ea3a0);
        h.shirt = hex(0x8c887a);
        h.shirtStripe = none;
        h.trousers = hex(0x5a4c3a);
        h.shoes = hex(0x2e2824);
        h.rot = 0.7f;
        h.twill = 0.0f;
        const glm::vec3 elbow = at(RightLowerArm), stumpEnd = elbow + glm::normalize(at(RightHand) - elbow) * 0.07f;
        h.wounds = {mouth, glm::vec4(stumpEnd, 0.045f), {0.1f, 0.33f, 0.04f, 0.05f}};
    } else if (name == "zombie_c") {
        // Heavy, sallow, an open work jacket over a torn-open flank with the ribs showing.
        h.build = {1.14f, 0.05f, 1.12f, false, true, false};
        h.outfit = {1.0f, 1.45f, 0.03f, 0.45f, 0.12f, 0.12f, 0.35f, true, false, 303};
        h.gait = {0.8f, 0.8f, 6.0f, 0.2f, false};
        h.skin = hex(0xa39a72);
        h.shirt = hex(0x3f4a36);
        h.shirtStripe = none;
        h.trousers = hex(0x4a4a48);
        h.shoes = hex(0x3a2a1e);
        h.shirtBlood = 0.8f;
        h.wounds = {mouth, {0.10f * 1.14f, 1.235f, 0.06f * 1.14f, 0.1f}};
    } else if (name == "zombie_d") {
        // Dark skin gone grey, a hoodie in rags, black trousers; the jaw torn on one side.
        h.build = {1.0f, 0.0f, 0.95f, false, false, false};
        h.outfit = {0.97f, 1.47f, 0.0f, 0.5f, 0.14f, 0.14f, 0.75f, true, false, 404};
        h.gait = {0.6f, 1.1f, 18.0f, 0.0f, false};
        h.skin = hex(0x6a5448);
        h.shirt = hex(0x50545a);
        h.shirtStripe = none;
        h.trousers = hex(0x26262a);
        h.shoes = hex(0x484440);
        h.rot = 0.35f;
        h.wounds = {{0.04f, 1.575f, 0.07f, 0.04f}, {-0.07f, 1.3f, -0.09f, 0.05f}, {0.0f, 1.0f, 0.1f, 0.04f}};
    } else if (name == "gunner") {
        // A soldier: helmet and vest, olive jacket and trousers, boots; holds a rifle.
        h.build = {1.06f, 0.0f, 1.05f, false, false, true};
        h.outfit = {0.98f, 1.47f, 0.0f, 0.55f, 0.12f, 0.12f, 0.0f, true, true, 505};
        h.skin = hex(0xb08a70);
        h.shirt = hex(0x55593f);
        h.shirtStripe = none;
        h.trousers = hex(0x4d5140);
        h.shoes = hex(0x2a2a26);
        h.rot = 0.0f;
        h.shirtBlood = -2.0f;
        h.materialNames = {"Skin", "Jacket", "Trousers", "Gear", "Flesh", "Eyes"};
        h.rifle = true;
    } else {
        throw std::invalid_argument("no humanoid model named " + name);
    }
    return h;
}

// The gunner's rifle, rigid on the right hand: origin at the grip, barrel along +Z.
gltf::Primitive rifleMesh() {
    // A carbine: short barrel, curved magazine, folding-stock profile. About 0.55 m ahead of the grip.
    gltf::Primitive m;
    using meshkit::trs;
    meshkit::append(m, meshkit::makeRoundedBox({0.05f, 0.075f, 0.32f}, 0.008f, 1), trs({0, 0.05f, 0.08f}));   // receiver
    meshkit::append(m, meshkit::makeRoundedBox({0.056f, 0.06f, 0.17f}, 0.01f, 1), trs({0, 0.045f, 0.31f}));   // handguard
    meshkit::append(m, meshkit::makeCylinder(0.011f, 0.011f, 0.16f, 10), trs({0, 0.055f, 0.46f}, {90, 0, 0}));  // barrel
    meshkit::append(m, meshkit::makeCylinder(0.016f, 0.016f, 0.05f, 10), trs({0, 0.055f, 0.55f}, {90, 0, 0}));  // muzzle brake
    meshkit::append(m, meshkit::makeRoundedBox({0.04f, 0.11f, 0.05f}, 0.008f, 1), trs({0, -0.03f, 0.0f}, {-18, 0, 0}));  // grip
    for (int i = 0; i < 3; ++i)  // the magazine's curve, in three segments
        meshkit::append(m, meshkit::makeRoundedBox({0.038f, 0.06f, 0.065f}, 0.006f, 1),
                        trs({0, -0.005f - 0.05f * static_cast<float>(i), 0.15f + 0.018f * static_cast<float>(i * i)},
                            {-10.0f - 14.0f * static_cast<float>(i), 0, 0}));
    meshkit::append(m, meshkit::makeRoundedBox({0.045f, 0.09f, 0.24f}, 0.01f, 1), trs({0, 0.03f, -0.18f}, {6, 0, 0}));   // stock
    meshkit::append(m, meshkit::makeRoundedBox({0.02f, 0.04f, 0.12f}, 0.005f, 1), trs({0, 0.1f, 0.1f}));                // sight rail
    return m;
}

gltf::Document build(const HumanPlan& h) {
    const std::uint32_t seed = static_cast<std::uint32_t>(SynthRandom::seedFromName(h.name));
    BodyPlan body;
    body.parts = bodyParts(h.build);
    body.carves = bodyCarves(h.build);
    const Outfit outfit = h.outfit;
    body.coverAt = [outfit](const glm::vec3& p) { return cover(outfit, p); };
    body.wounds = h.wounds;
    body.seed = seed;
    body.clothFolds = h.rifle ? 0.003f : 0.005f;
    BodyMesh mesh = buildBody(body);

    // Eyes: small balls in the sockets, drawn with the bone material (clouded, pale).
    for (float side : {1.0f, -1.0f}) {
        gltf::Primitive eye = meshkit::makeSphere(0.0125f, 10, 7);
        meshkit::transform(eye, meshkit::trs(eyeCentre(side)));
        eye.joints.assign(eye.positions.size(), glm::u16vec4(Head, 0, 0, 0));
        eye.weights.assign(eye.positions.size(), glm::vec4(1, 0, 0, 0));
        for (glm::vec2& uv : eye.uvs) uv *= 0.3f;
        meshkit::append(mesh[static_cast<std::size_t>(Surface::Bone)], eye);
    }

    gltf::Document doc;
    const std::array<int, BoneCount> nodes = addSkeleton(doc);
    doc.skins.push_back(makeSkin(nodes));

    // Materials and textures, only for the surfaces this body has.
    gltf::Mesh body3d;
    body3d.name = h.name;
    const auto texture = [&](Surface s) -> std::vector<std::uint8_t> {
        switch (s) {
        case Surface::Skin: return skinTexture(h.skin, h.rot, h.rifle ? -3.0f : 1.0f, seed + 1);
        case Surface::Shirt: return clothTexture(h.shirt, h.shirtStripe, 0.0f, h.shirtBlood, seed + 2);
        case Surface::Trousers: return clothTexture(h.trousers, {-1, -1, -1}, h.twill, h.shirtBlood * 0.6f, seed + 3);
        case Surface::Shoes: return leatherTexture(h.shoes, seed + 4);
        case Surface::Flesh: return fleshTexture(seed + 5);
        default: return boneTexture(seed + 6);
        }
    };
    for (int s = 0; s < kSurfaceCount; ++s) {
        gltf::Primitive& prim = mesh[static_cast<std::size_t>(s)];
        if (prim.indices.empty()) continue;
        const Surface surface = static_cast<Surface>(s);
        gltf::Material mat;
        mat.name = h.materialNames[static_cast<std::size_t>(s)];
        mat.baseColorTexture = static_cast<int>(doc.images.size());
        mat.roughnessFactor = surface == Surface::Flesh ? 0.35f : surface == Surface::Shoes ? 0.6f : surface == Surface::Skin ? 0.75f : 0.9f;
        doc.images.push_back({mat.name, texture(surface)});
        prim.material = static_cast<int>(doc.materials.size());
        doc.materials.push_back(mat);
        body3d.primitives.push_back(std::move(prim));
    }
    doc.meshes.push_back(std::move(body3d));
    gltf::Node bodyNode;
    bodyNode.name = "Body";
    bodyNode.mesh = 0;
    bodyNode.skin = 0;
    doc.sceneRoots.push_back(static_cast<int>(doc.nodes.size()));
    doc.nodes.push_back(bodyNode);

    if (h.rifle) {
        // The rifle is skinned wholly to the right hand rather than hung under it as a rigid
        // node: a rigid mesh is placed by the hand's rest transform, which here (the aiming pose
        // the nodes hold) differs from the hand's bind pose, and loaders that keep one inverse
        // bind matrix per bone cannot serve both. The empty "Rifle" node under the hand marks the
        // grip for anything that wants to attach to it.
        gltf::Material metal;
        metal.name = "Gunmetal";
        metal.baseColorFactor = {0.12f, 0.12f, 0.115f, 1.0f};
        metal.metallicFactor = 0.7f;
        metal.roughnessFactor = 0.45f;
        const RifleHold hold = rifleHold();
        const glm::mat4 inHand = glm::translate(glm::mat4(1.0f), skeleton()[RightHand].head + hold.gripInHand) *
                                 glm::mat4_cast(glm::inverse(hold.handInRifle));
        gltf::Primitive rifle;
        meshkit::append(rifle, rifleMesh(), inHand);
        rifle.joints.assign(rifle.positions.size(), glm::u16vec4(RightHand, 0, 0, 0));
        rifle.weights.assign(rifle.positions.size(), glm::vec4(1, 0, 0, 0));
        rifle.material = static_cast<int>(doc.materials.size());
        doc.materials.push_back(metal);
        doc.meshes[0].primitives.push_back(std::move(rifle));
        gltf::Node node;
        node.name = "Rifle";
        node.translation = hold.gripInHand;
        node.rotation = glm::inverse(hold.handInRifle);
        const int index = static_cast<int>(doc.nodes.size());
        doc.nodes.push_back(node);
        doc.nodes[static_cast<std::size_t>(nodes[RightHand])].children.push_back(index);
    }
    // Clips, and the pose the nodes hold without any: the gunner aims, a zombie stands in its idle
    // (the skin's bind pose stays the A-pose the flesh was modelled in).
    const std::vector<ClipPlan> clips = h.rifle ? gunnerClips() : zombieClips(h.gait);
    for (const ClipPlan& c : clips) {
        doc.animations.push_back(sampleClip(c, nodes));
        if (c.name == (h.rifle ? "Aim" : "Idle")) {
            const Pose standing = c.pose(0.0f);
            for (int b = Hips; b < BoneCount; ++b) doc.nodes[static_cast<std::size_t>(nodes[static_cast<std::size_t>(b)])].rotation = standing.local[static_cast<std::size_t>(b)];
            doc.nodes[static_cast<std::size_t>(nodes[Hips])].translation += standing.hipsOffset;
        }
    }
    return doc;
}

}  // namespace

const std::vector<std::string>& humanModelNames() {
    static const std::vector<std::string> names = {"zombie_a", "zombie_b", "zombie_c", "zombie_d", "gunner"};
    return names;
}

gltf::Document humanModel(const std::string& name) { return build(plan(name)); }

std::vector<GeneratedFile> humanModelFiles() {
    std::vector<GeneratedFile> files;
    for (const std::string& name : humanModelNames()) files.push_back({"models/" + name + ".glb", gltf::writeGlb(humanModel(name))});
    return files;
}

}  // namespace human
