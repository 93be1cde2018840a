// tools/assetgen/PropModels.cpp — see PropModels.h.
//
// Textures repeat per metre (UVs are in metres, scaled where a surface's pattern is bigger or
// smaller than the tile). The world's colours stay muted; the shop counter's sign, the pickup's
// safety orange and the exit's lamp are the saturated exceptions a player looks for.
#include "tools/assetgen/PropModels.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {

using glm::vec2;
using glm::vec3;

const Look kCrateWood = makeLook("crate_wood", {1.0f, 0.96f, 0.86f, 1}, 0.0f, 0.85f, "wood");
const Look kDarkWood = makeLook("dark_wood", {0.82f, 0.72f, 0.60f, 1}, 0.0f, 0.85f, "wood");
const Look kRustMetal = makeLook("rust_metal", {1.0f, 1.0f, 1.0f, 1}, 0.5f, 0.7f, "metal");
const Look kDrumPaint = makeLook("drum_paint", {0.62f, 0.42f, 0.36f, 1}, 0.4f, 0.6f, "metal");
const Look kSteelGrey = makeLook("steel_grey", {0.36f, 0.37f, 0.38f, 1}, 0.8f, 0.45f);
const Look kDarkSteel = makeLook("dark_steel", {0.14f, 0.15f, 0.16f, 1}, 0.7f, 0.5f);
const Look kCanvas = makeLook("sandbag", {0.80f, 0.72f, 0.55f, 1}, 0.0f, 0.95f, "plaster");
const Look kConcrete = makeLook("concrete", {1.0f, 1.0f, 1.0f, 1}, 0.0f, 0.9f, "concrete");
const Look kLampGlass = makeLook("lamp_glass", {1.0f, 0.93f, 0.70f, 1}, 0.0f, 0.2f);
const Look kGlass = makeLook("window_glass", {0.10f, 0.13f, 0.15f, 1}, 0.3f, 0.15f);
const Look kTyre = makeLook("tyre", {0.07f, 0.07f, 0.07f, 1}, 0.0f, 0.9f);
const Look kCarPaint = makeLook("car_paint", {0.55f, 0.36f, 0.30f, 1}, 0.3f, 0.65f, "metal");
const Look kBrick = makeLook("brick", {1.0f, 1.0f, 1.0f, 1}, 0.0f, 0.9f, "brick");
const Look kPlaster = makeLook("plaster", {1.0f, 1.0f, 1.0f, 1}, 0.0f, 0.9f, "plaster");
const Look kRoof = makeLook("roof", {0.42f, 0.30f, 0.26f, 1}, 0.1f, 0.8f, "metal");
const Look kWindowFrame = makeLook("window_frame", {0.80f, 0.78f, 0.72f, 1}, 0.0f, 0.7f);
const Look kDoor = makeLook("door", {0.45f, 0.35f, 0.28f, 1}, 0.0f, 0.8f, "wood");
const Look kAwning = makeLook("awning", {0.45f, 0.16f, 0.13f, 1}, 0.0f, 0.9f);
const Look kShopSign = makeLook("shop_sign", {0.88f, 0.70f, 0.12f, 1}, 0.0f, 0.5f);
const Look kAmmoGreen = makeLook("ammo_green", {0.48f, 0.56f, 0.34f, 1}, 0.1f, 0.75f, "metal");
const Look kSafetyYellow = makeLook("safety_yellow", {0.95f, 0.78f, 0.10f, 1}, 0.0f, 0.6f);
const Look kBrassRounds = makeLook("brass_rounds", {0.80f, 0.62f, 0.28f, 1}, 1.0f, 0.35f);
const Look kPickupOrange = makeLook("pickup_orange", {1.0f, 0.45f, 0.05f, 1}, 0.0f, 0.5f);
const Look kExitRed = makeLook("exit_red", {1.0f, 0.18f, 0.12f, 1}, 0.0f, 0.3f);
const Look kExitSign = makeLook("exit_sign", {0.10f, 0.55f, 0.22f, 1}, 0.0f, 0.4f);
const Look kWhitePaint = makeLook("white_paint", {0.85f, 0.85f, 0.82f, 1}, 0.0f, 0.6f);
const Look kCameraBody = makeLook("camera_body", {0.78f, 0.78f, 0.76f, 1}, 0.2f, 0.45f);
const Look kDummyCloth = makeLook("dummy_cloth", {0.42f, 0.48f, 0.34f, 1}, 0.0f, 0.95f, "plaster");
const Look kDummyHead = makeLook("dummy_head", {0.78f, 0.64f, 0.48f, 1}, 0.0f, 0.8f);
const Look kTargetWhite = makeLook("target_white", {0.90f, 0.88f, 0.82f, 1}, 0.0f, 0.7f);
const Look kTargetRed = makeLook("target_red", {0.75f, 0.12f, 0.10f, 1}, 0.0f, 0.6f);
const Look kOliveDrab = makeLook("olive_drab", {0.44f, 0.48f, 0.32f, 1}, 0.3f, 0.6f, "metal");

MeshPart box(const vec3& centre, const vec3& half, float round = 0.0f, int segments = 1) {
    MeshPart m;
    m.append(roundedBox(half, round, round > 0 ? segments : 0), translate(centre));
    return m;
}

MeshPart placed(const MeshPart& part, const glm::mat4& m) {
    MeshPart out;
    out.append(part, m);
    return out;
}

/// A rigid one-node prop: the node "Prop" carries every part.
struct Prop {
    PropModel out;
    int root;
    Prop(const std::string& name, const vec3& size) {
        out.file = "models/" + name + ".glb";
        out.size = size;
        root = out.model.node(name);
    }
    void add(const Look& look, const MeshPart& m) { out.model.addMesh(root, look, m); }
};

// --- crate: planks round a box, battens on the edges, a brace across each side -----------------
PropModel crate() {
    Prop p("crate", {1.0f, 1.0f, 1.0f});
    MeshPart core = box({0, 0.5f, 0}, {0.47f, 0.47f, 0.47f});
    core.scaleUvs(1.0f);
    p.add(kCrateWood, core);
    MeshPart battens;
    const float e = 0.5f - 0.04f;
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < 4; ++i) {
            vec3 c(0.0f), h(0.04f);
            const float s1 = (i & 1) ? e : -e, s2 = (i & 2) ? e : -e;
            c[a] = 0.0f;
            c[(a + 1) % 3] = s1;
            c[(a + 2) % 3] = s2;
            h[a] = 0.5f;
            c.y += 0.5f;
            battens.append(box(c, h));
        }
    // Diagonal braces on the four sides.
    for (int side = 0; side < 4; ++side) {
        const float len = std::sqrt(2.0f) * 0.84f;
        MeshPart brace = box({0, 0, 0}, {0.035f, len * 0.5f, 0.015f});
        const glm::mat4 m = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f * static_cast<float>(side)), vec3(0, 1, 0)) *
                            translate({0.0f, 0.5f, 0.485f}) * rotateEuler({0.0f, 0.0f, 45.0f});
        battens.append(brace, m);
    }
    p.add(kDarkWood, battens);
    return std::move(p.out);
}

// --- barrel: a 200-litre drum with rolling hoops -------------------------------------------------
PropModel barrel() {
    Prop p("barrel", {0.6f, 0.9f, 0.6f});
    const float r = 0.29f;
    std::vector<vec2> profile{{0.0f, 0.005f}, {r - 0.02f, 0.005f}, {r - 0.01f, 0.0f}, {r, 0.02f}};
    for (const float z : {0.29f, 0.59f}) {
        profile.push_back({r, z - 0.02f});
        profile.push_back({r + 0.012f, z - 0.01f});
        profile.push_back({r + 0.012f, z + 0.01f});
        profile.push_back({r, z + 0.02f});
    }
    profile.push_back({r, 0.87f});
    profile.push_back({r - 0.005f, 0.885f});
    profile.push_back({r - 0.02f, 0.885f});
    profile.push_back({r - 0.025f, 0.87f});
    profile.push_back({0.0f, 0.87f});
    MeshPart drum = placed(lathe(profile, 24), rotateEuler({-90.0f, 0.0f, 0.0f}));
    for (vec2& uv : drum.uvs) uv = {uv.x * 1.8f, uv.y};
    p.add(kDrumPaint, drum);
    MeshPart caps = placed(cylinder(0.03f, 0.012f, 10), translate({0.15f, 0.87f, 0.05f}) * rotateEuler({-90.0f, 0.0f, 0.0f}));
    caps.append(placed(cylinder(0.02f, 0.012f, 10), translate({-0.16f, 0.87f, -0.04f}) * rotateEuler({-90.0f, 0.0f, 0.0f})));
    p.add(kDarkSteel, caps);
    return std::move(p.out);
}

// --- fence: a board fence panel between two steel posts ---------------------------------------
PropModel fence() {
    Prop p("fence", {2.5f, 1.8f, 0.12f});
    MeshPart posts;
    for (const float x : {-1.2f, 1.2f}) posts.append(placed(cylinder(0.04f, 1.9f, 10), translate({x, 0.0f, 0.0f}) * rotateEuler({-90.0f, 0, 0})));
    p.add(kRustMetal, posts);
    MeshPart rails = box({0, 0.35f, -0.03f}, {1.2f, 0.045f, 0.02f}, 0.005f);
    rails.append(box({0, 1.45f, -0.03f}, {1.2f, 0.045f, 0.02f}, 0.005f));
    p.add(kDarkWood, rails);
    MeshPart boards;
    for (int i = 0; i < 11; ++i) {
        const float x = -1.1f + 0.22f * static_cast<float>(i);
        const float h = 1.62f + 0.06f * std::sin(static_cast<float>(i) * 2.3f);
        MeshPart b = box({0, h * 0.5f + 0.06f, 0}, {0.095f, h * 0.5f, 0.012f}, 0.004f);
        boards.append(b, translate({x, 0.0f, 0.0f}) * rotateEuler({0.0f, 0.0f, 1.5f * std::sin(static_cast<float>(i) * 1.7f)}));
    }
    boards.scaleUvs(0.6f);
    p.add(kCrateWood, boards);
    return std::move(p.out);
}

// --- sandbags: four staggered courses of filled bags ------------------------------------------
// A filled bag lies about half a metre long, a third of a metre deep and a hand high; the courses
// overlap by half a bag, as a wall is laid.
PropModel sandbags() {
    Prop p("sandbags", {1.6f, 0.58f, 0.34f});
    MeshPart bags;
    const vec3 half{0.26f, 0.085f, 0.165f};
    for (int row = 0; row < 4; ++row) {
        const float y = 0.075f + 0.14f * static_cast<float>(row);
        const float shift = row % 2 ? 0.13f : -0.13f;
        for (int i = 0; i < 3; ++i) {
            const float x = (static_cast<float>(i) - 1.0f) * 0.5f + shift;
            const float jitter = std::sin(static_cast<float>(row * 7 + i) * 1.9f);
            bags.append(pillow(half, 7, 10, 0.55f),
                        translate({x + 0.015f * jitter, y, 0.015f * jitter}) * rotateEuler({0.0f, 4.0f * jitter, 1.5f * jitter}));
        }
    }
    bags.scaleUvs(2.0f);
    p.add(kCanvas, bags);
    return std::move(p.out);
}

// --- street lamp: cast base, tapered pole, curved arm, lamp head --------------------------------
PropModel streetLamp() {
    Prop p("street_lamp", {0.6f, 5.2f, 1.6f});
    MeshPart pole = placed(lathe({{0.0f, 0.0f}, {0.16f, 0.0f}, {0.16f, 0.25f}, {0.11f, 0.35f}, {0.085f, 0.45f}, {0.06f, 4.6f}, {0.05f, 4.75f}, {0.0f, 4.8f}}, 12),
                           rotateEuler({-90.0f, 0.0f, 0.0f}));
    std::vector<vec3> arm;
    for (int i = 0; i <= 8; ++i) {
        const float a = glm::radians(90.0f * static_cast<float>(i) / 8.0f);
        arm.push_back({0.0f, 4.3f + 0.6f * std::sin(a), 0.6f - 0.6f * std::cos(a)});
    }
    arm.push_back({0.0f, 4.9f, 1.3f});
    pole.append(tube(arm, 0.035f, 8));
    p.add(kDarkSteel, pole);
    MeshPart head = placed(extrudeSide({{1.05f, 4.86f}, {1.55f, 4.86f}, {1.58f, 4.92f}, {1.45f, 5.0f}, {1.1f, 5.0f}, {1.0f, 4.93f}}, 0.16f, 0.03f), glm::mat4(1.0f));
    p.add(kSteelGrey, head);
    p.add(kLampGlass, box({0.0f, 4.85f, 1.3f}, {0.12f, 0.015f, 0.22f}, 0.01f));
    return std::move(p.out);
}

// --- car wreck: a rusted sedan on flat tyres ---------------------------------------------------
PropModel carWreck() {
    Prop p("car_wreck", {1.8f, 1.45f, 4.3f});
    // Side silhouette along z (front +z), extruded across the car's width.
    const std::vector<vec2> body{{-2.15f, 0.35f}, {2.15f, 0.35f}, {2.18f, 0.55f}, {2.1f, 0.82f}, {1.0f, 0.92f}, {0.55f, 1.38f},
                                 {-0.9f, 1.42f}, {-1.45f, 0.98f}, {-2.12f, 0.92f}, {-2.18f, 0.65f}};
    MeshPart shell = extrudeSide(body, 0.86f, 0.12f);
    p.add(kCarPaint, shell);
    // Dark glass set into the cabin, slightly proud of the sides, and the windscreen.
    MeshPart glass;
    for (const float x : {-0.875f, 0.875f})
        glass.append(placed(extrudeSide({{0.50f, 0.98f}, {0.25f, 1.30f}, {-0.85f, 1.33f}, {-1.25f, 0.98f}}, 0.01f), translate({x, 0.0f, 0.0f})));
    glass.append(placed(box({0, 0, 0}, {0.72f, 0.26f, 0.01f}), translate({0.0f, 1.15f, 0.78f}) * rotateEuler({-46.0f, 0.0f, 0.0f})));
    glass.append(placed(box({0, 0, 0}, {0.70f, 0.22f, 0.01f}), translate({0.0f, 1.2f, -1.18f}) * rotateEuler({40.0f, 0.0f, 0.0f})));
    p.add(kGlass, glass);
    // Wheels: tyres sagging flat at the bottom, one missing (the car sits on its brake drum there).
    MeshPart tyres, hubs;
    const vec3 wheels[4] = {{0.78f, 0.33f, 1.35f}, {-0.78f, 0.33f, 1.35f}, {0.78f, 0.33f, -1.3f}, {-0.78f, 0.24f, -1.3f}};
    for (int i = 0; i < 4; ++i) {
        const float sx = wheels[i].x > 0 ? 1.0f : -1.0f;
        const glm::mat4 m = translate(wheels[i]) * rotateEuler({0.0f, 90.0f * sx, 0.0f});
        if (i == 3) {
            hubs.append(placed(cylinder(0.16f, 0.12f, 12), m * translate({0.0f, 0.0f, -0.06f})));
            continue;
        }
        MeshPart t = lathe({{0.18f, -0.1f}, {0.30f, -0.1f}, {0.33f, -0.06f}, {0.33f, 0.06f}, {0.30f, 0.1f}, {0.18f, 0.1f}, {0.18f, -0.1f}}, 16);
        for (vec3& v : t.positions)
            if (v.y < -0.22f) v.y = -0.22f - (v.y + 0.22f) * 0.3f;  // sagging flat
        tyres.append(t, m);
        hubs.append(placed(cylinder(0.18f, 0.16f, 12), m * translate({0.0f, 0.0f, -0.08f})));
    }
    p.add(kTyre, tyres);
    p.add(kDarkSteel, hubs);
    // Bumpers and the lights' empty sockets.
    MeshPart trim = box({0.0f, 0.42f, 2.17f}, {0.84f, 0.07f, 0.05f}, 0.02f);
    trim.append(box({0.0f, 0.42f, -2.17f}, {0.84f, 0.07f, 0.05f}, 0.02f));
    p.add(kSteelGrey, trim);
    return std::move(p.out);
}

/// A wall of width w and height h in the x-y plane (thickness t towards −z from z = 0), with
/// rectangular openings (x0, y0, x1, y1), built as strips around them.
MeshPart wallWithOpenings(float w, float h, float t, std::vector<glm::vec4> holes) {
    MeshPart m;
    std::vector<float> xs{-w * 0.5f, w * 0.5f};
    std::vector<float> ys{0.0f, h};
    for (const glm::vec4& o : holes) {
        xs.push_back(o.x);
        xs.push_back(o.z);
        ys.push_back(o.y);
        ys.push_back(o.w);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Column by column, the solid cells between openings merged into one box each.
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        const float cx = 0.5f * (xs[i] + xs[i + 1]);
        std::size_t run = 0;
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            const float cy = 0.5f * (ys[j] + ys[j + 1]);
            bool open = false;
            for (const glm::vec4& o : holes) open = open || (cx > o.x && cx < o.z && cy > o.y && cy < o.w);
            const bool last = j + 2 == ys.size();
            if (!open && !last) continue;
            const std::size_t top = open ? j : j + 1;
            if (top > run) {
                const float y0 = ys[run], y1 = ys[top];
                m.append(box({cx, 0.5f * (y0 + y1), -t * 0.5f}, {0.5f * (xs[i + 1] - xs[i]), 0.5f * (y1 - y0), t * 0.5f}));
            }
            run = j + 1;
        }
    }
    return m;
}

/// A window in an opening: frame, sill, a cross bar, dark glass set back.
void window(MeshPart& frame, MeshPart& glass, const glm::vec4& o, float depth) {
    const float w = o.z - o.x, h = o.w - o.y, cx = 0.5f * (o.x + o.z), cy = 0.5f * (o.y + o.w);
    const float f = 0.06f;
    frame.append(box({cx, o.y + f * 0.5f, -depth * 0.5f}, {w * 0.5f, f * 0.5f, depth * 0.5f}));
    frame.append(box({cx, o.w - f * 0.5f, -depth * 0.5f}, {w * 0.5f, f * 0.5f, depth * 0.5f}));
    frame.append(box({o.x + f * 0.5f, cy, -depth * 0.5f}, {f * 0.5f, h * 0.5f, depth * 0.5f}));
    frame.append(box({o.z - f * 0.5f, cy, -depth * 0.5f}, {f * 0.5f, h * 0.5f, depth * 0.5f}));
    frame.append(box({cx, cy, -depth * 0.6f}, {0.025f, h * 0.5f, 0.025f}));
    frame.append(box({cx, o.y - 0.03f, 0.06f}, {w * 0.5f + 0.08f, 0.04f, 0.08f}));  // sill
    glass.append(box({cx, cy, -depth * 0.65f}, {w * 0.5f, h * 0.5f, 0.01f}));
}

// --- house: two storeys, plastered, brick plinth, gable roof, windows and a door ----------------
PropModel house() {
    Prop p("house", {8.0f, 7.6f, 6.0f});
    const float w = 8.0f, d = 6.0f, h = 5.6f, t = 0.25f;
    MeshPart frames, glass, plaster, brick;
    const std::vector<glm::vec4> frontHoles{{-0.5f, 0.0f, 0.5f, 2.2f}, {-3.1f, 0.9f, -1.7f, 2.3f}, {1.7f, 0.9f, 3.1f, 2.3f},
                                            {-3.1f, 3.5f, -1.7f, 4.8f}, {-0.7f, 3.5f, 0.7f, 4.8f}, {1.7f, 3.5f, 3.1f, 4.8f}};
    const std::vector<glm::vec4> sideHoles{{-1.8f, 0.9f, -0.6f, 2.3f}, {0.6f, 3.5f, 1.8f, 4.8f}};
    const std::vector<glm::vec4> backHoles{{-2.5f, 0.9f, -1.3f, 2.3f}, {1.3f, 3.5f, 2.5f, 4.8f}, {-2.5f, 3.5f, -1.3f, 4.8f}};
    // Four walls, each turned to face out.
    const struct {
        float yaw, width, offset;
        const std::vector<glm::vec4>* holes;
    } walls[4] = {{0.0f, w, d * 0.5f, &frontHoles}, {180.0f, w, d * 0.5f, &backHoles}, {90.0f, d, w * 0.5f, &sideHoles}, {-90.0f, d, w * 0.5f, &sideHoles}};
    for (const auto& wall : walls) {
        const glm::mat4 m = glm::rotate(glm::mat4(1.0f), glm::radians(wall.yaw), vec3(0, 1, 0)) * translate({0.0f, 0.0f, wall.offset});
        plaster.append(wallWithOpenings(wall.width, h, t, *wall.holes), m);
        brick.append(box({0.0f, 0.3f, 0.03f}, {wall.width * 0.5f + 0.03f, 0.3f, 0.03f}), m);
        for (const glm::vec4& o : *wall.holes) {
            if (o.y <= 0.0f) continue;
            MeshPart f, g;
            window(f, g, o, t);
            frames.append(f, m);
            glass.append(g, m);
        }
    }
    // The door, its frame and a step.
    frames.append(box({0.0f, 2.23f, d * 0.5f - 0.1f}, {0.58f, 0.05f, 0.12f}));
    brick.append(box({0.0f, 0.09f, d * 0.5f + 0.25f}, {0.8f, 0.09f, 0.25f}));
    p.add(kDoor, box({0.0f, 1.1f, d * 0.5f - 0.16f}, {0.5f, 1.1f, 0.04f}));
    // Floor band between the storeys.
    plaster.append(box({0.0f, 3.0f, 0.0f}, {w * 0.5f + 0.05f, 0.08f, d * 0.5f + 0.05f}));
    // Gable roof along x: two slopes and the gable ends.
    const float ridge = 2.0f, over = 0.35f;
    const float slope = std::sqrt((d * 0.5f + over) * (d * 0.5f + over) + ridge * ridge);
    const float angle = glm::degrees(std::atan2(ridge, d * 0.5f + over));
    MeshPart roof;
    for (const float s : {1.0f, -1.0f}) {
        const glm::mat4 m = translate({0.0f, h + ridge * 0.5f, s * (d * 0.5f + over) * 0.5f}) * rotateEuler({s * angle, 0.0f, 0.0f});
        roof.append(box({0, 0, 0}, {w * 0.5f + over, 0.06f, slope * 0.5f}), m);
    }
    p.add(kRoof, roof);
    for (const float s : {1.0f, -1.0f}) {
        MeshPart gable = extrudeSide({{-d * 0.5f, 0.0f}, {d * 0.5f, 0.0f}, {0.0f, ridge}}, t * 0.5f);
        plaster.append(gable, translate({s * (w * 0.5f - t * 0.5f), h, 0.0f}));
    }
    plaster.scaleUvs(0.5f);
    brick.scaleUvs(0.8f);
    p.add(kPlaster, plaster);
    p.add(kBrick, brick);
    p.add(kWindowFrame, frames);
    p.add(kGlass, glass);
    return std::move(p.out);
}

// --- shop front: a brick facade with a shop window, a door, an awning and a sign ----------------
PropModel shopFront() {
    Prop p("shop_front", {6.0f, 4.5f, 1.2f});
    // The facade's face is at z = 0 (set it flush on a building); details stand proud of it.
    const std::vector<glm::vec4> holes{{-2.6f, 0.5f, 0.6f, 2.6f}, {1.2f, 0.0f, 2.4f, 2.4f}};
    MeshPart brick = wallWithOpenings(6.0f, 4.5f, 0.2f, holes);
    brick.scaleUvs(0.8f);
    p.add(kBrick, brick);
    MeshPart frames, glass;
    window(frames, glass, holes[0], 0.2f);
    frames.append(box({1.8f, 2.45f, -0.05f}, {0.66f, 0.05f, 0.08f}));
    p.add(kWindowFrame, frames);
    p.add(kGlass, glass);
    p.add(kDoor, box({1.8f, 1.2f, -0.15f}, {0.6f, 1.2f, 0.04f}));
    // A striped awning over the window, tilted down.
    MeshPart awning;
    for (int i = 0; i < 6; ++i) {
        MeshPart stripe = box({-2.6f + 0.5f * 3.2f / 6.0f * static_cast<float>(2 * i + 1), 0.0f, 0.55f}, {3.2f / 12.0f, 0.02f, 0.55f});
        awning.append(stripe, translate({0.0f, 2.95f, 0.0f}) * rotateEuler({18.0f, 0.0f, 0.0f}));
    }
    p.add(kAwning, awning);
    p.add(kShopSign, box({-1.0f, 3.55f, 0.06f}, {1.9f, 0.35f, 0.06f}, 0.02f));
    p.add(kConcrete, box({0.0f, 0.25f, 0.05f}, {3.0f, 0.25f, 0.05f}));
    return std::move(p.out);
}

// --- ammo counter: the shop point, a counter with an open ammunition crate and a sign ----------
PropModel ammoCounter() {
    Prop p("ammo_counter", {1.2f, 3.0f, 0.6f});
    // Fits the shop's 1.2 × 3 × 0.6 box standing on its floor.
    p.add(kDarkWood, box({0.0f, 0.5f, 0.0f}, {0.6f, 0.5f, 0.3f}, 0.02f));
    p.add(kSafetyYellow, box({0.0f, 0.92f, 0.301f}, {0.6f, 0.05f, 0.01f}));
    // The crate on the counter, its lid propped open, rounds showing.
    p.add(kAmmoGreen, box({0.0f, 1.16f, 0.0f}, {0.42f, 0.16f, 0.22f}, 0.015f));
    p.add(kAmmoGreen, placed(box({0, 0, 0}, {0.42f, 0.012f, 0.22f}, 0.005f), translate({0.0f, 1.44f, -0.30f}) * rotateEuler({-70.0f, 0.0f, 0.0f})));
    MeshPart rounds;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 4; ++j)
            rounds.append(placed(cylinder(0.016f, 0.06f, 6), translate({-0.36f + 0.08f * static_cast<float>(i), 1.31f, -0.15f + 0.1f * static_cast<float>(j)}) *
                                                                  rotateEuler({-90.0f, 0.0f, 0.0f})));
    p.add(kBrassRounds, rounds);
    p.add(kSafetyYellow, box({0.0f, 1.16f, 0.222f}, {0.3f, 0.04f, 0.004f}));
    // The back board with the sign a player spots from across the yard.
    p.add(kDarkSteel, box({0.0f, 2.0f, -0.27f}, {0.58f, 1.0f, 0.03f}));
    p.add(kSafetyYellow, box({0.0f, 2.65f, -0.22f}, {0.55f, 0.28f, 0.03f}, 0.02f));
    p.add(kDarkSteel, box({0.0f, 2.65f, -0.185f}, {0.35f, 0.07f, 0.005f}));
    return std::move(p.out);
}

// --- pickup box: a hard case in safety orange with a handle and latches ------------------------
PropModel pickupBox() {
    Prop p("pickup_box", {0.8f, 0.8f, 0.8f});
    // Fills the box template's 0.8 m cube, standing on y = 0.
    p.add(kPickupOrange, box({0.0f, 0.38f, 0.0f}, {0.4f, 0.38f, 0.4f}, 0.05f, 2));
    MeshPart metal = box({0.0f, 0.52f, 0.0f}, {0.41f, 0.02f, 0.41f}, 0.01f);
    metal.append(tube({{-0.15f, 0.76f, 0.0f}, {-0.14f, 0.83f, 0.0f}, {0.14f, 0.83f, 0.0f}, {0.15f, 0.76f, 0.0f}}, 0.015f, 8));
    for (const float x : {-0.22f, 0.22f}) metal.append(box({x, 0.52f, 0.41f}, {0.04f, 0.05f, 0.015f}, 0.005f));
    p.add(kDarkSteel, metal);
    p.add(kWhitePaint, box({0.0f, 0.25f, 0.401f}, {0.22f, 0.08f, 0.004f}));
    return std::move(p.out);
}

// --- exit gate: two concrete posts, a steel beam, a lit sign and a red beacon ------------------
PropModel exitGate() {
    Prop p("exit_gate", {6.4f, 4.2f, 0.6f});
    MeshPart posts = box({-3.0f, 1.8f, 0.0f}, {0.25f, 1.8f, 0.25f}, 0.03f);
    posts.append(box({3.0f, 1.8f, 0.0f}, {0.25f, 1.8f, 0.25f}, 0.03f));
    p.add(kConcrete, posts);
    p.add(kRustMetal, box({0.0f, 3.75f, 0.0f}, {3.3f, 0.15f, 0.15f}, 0.02f));
    // Hazard stripes along the beam's front.
    MeshPart stripes;
    for (int i = 0; i < 12; ++i)
        stripes.append(placed(box({0, 0, 0}, {0.12f, 0.14f, 0.005f}), translate({-3.0f + 0.55f * static_cast<float>(i), 3.75f, 0.155f}) * rotateEuler({0.0f, 0.0f, 30.0f})));
    p.add(kSafetyYellow, stripes);
    p.add(kExitSign, box({0.0f, 3.3f, 0.12f}, {0.8f, 0.22f, 0.04f}, 0.02f));
    p.add(kWhitePaint, box({0.0f, 3.3f, 0.165f}, {0.55f, 0.07f, 0.005f}));
    MeshPart beacon = placed(lathe({{0.0f, 0.0f}, {0.12f, 0.0f}, {0.12f, 0.14f}, {0.08f, 0.24f}, {0.0f, 0.26f}}, 14), translate({0.0f, 3.9f, 0.0f}) * rotateEuler({-90.0f, 0, 0}));
    p.add(kExitRed, beacon);
    return std::move(p.out);
}

// --- security camera: wall bracket at the origin, arm, housing with a sun hood and a lens -------
PropModel securityCamera() {
    Prop p("security_camera", {0.3f, 0.3f, 0.55f});
    // Centred on the camera object (its collider is centred too): the housing's middle at the origin.
    MeshPart mount = box({0.0f, 0.12f, -0.26f}, {0.08f, 0.1f, 0.015f}, 0.01f);
    mount.append(tube({{0.0f, 0.12f, -0.25f}, {0.0f, 0.12f, -0.16f}, {0.0f, 0.08f, -0.10f}}, 0.018f, 8));
    p.add(kDarkSteel, mount);
    MeshPart housing = box({0.0f, 0.0f, 0.0f}, {0.07f, 0.065f, 0.17f}, 0.03f, 2);
    housing.append(box({0.0f, 0.075f, 0.03f}, {0.085f, 0.008f, 0.2f}, 0.004f));
    p.add(kCameraBody, housing);
    p.add(kGlass, placed(cylinder(0.04f, 0.02f, 14), translate({0.0f, -0.005f, 0.165f})));
    p.add(kExitRed, box({0.045f, 0.035f, 0.168f}, {0.008f, 0.008f, 0.004f}));
    return std::move(p.out);
}

// --- target dummy: a padded range mannequin on a steel post ----------------------------------
// Stands with its feet on a base plate; the head's centre is 2.0 m up and the chest carries a
// painted ring, so a player reads it as a target at range.
PropModel targetDummy() {
    Prop p("target_dummy", {0.7f, 2.2f, 0.45f});
    MeshPart steel;
    steel.append(box({0.0f, 0.02f, 0.0f}, {0.3f, 0.02f, 0.25f}, 0.01f));
    steel.append(placed(cylinder(0.035f, 0.5f, 10), translate({0.0f, 0.04f, 0.0f}) * rotateEuler({-90.0f, 0.0f, 0.0f})));
    p.add(kDarkSteel, steel);

    MeshPart cloth;
    // Legs: tapered, a little apart, from the post's collar to the hips.
    for (const float x : {-0.12f, 0.12f}) {
        MeshPart leg = placed(lathe({{0.0f, 0.0f}, {0.075f, 0.0f}, {0.085f, 0.35f}, {0.1f, 0.62f}, {0.0f, 0.66f}}, 10),
                              translate({x, 0.3f, 0.0f}) * rotateEuler({-90.0f, 0.0f, 0.0f}));
        cloth.append(leg);
    }
    // Pelvis and torso: a padded body widening to the shoulders.
    cloth.append(pillow({0.2f, 0.1f, 0.13f}, 6, 12, 1.0f), translate({0.0f, 0.98f, 0.0f}));
    cloth.append(placed(lathe({{0.0f, 0.0f}, {0.19f, 0.02f}, {0.2f, 0.25f}, {0.24f, 0.5f}, {0.23f, 0.6f}, {0.12f, 0.68f}, {0.0f, 0.7f}}, 14),
                        translate({0.0f, 1.0f, 0.0f}) * rotateEuler({-90.0f, 0.0f, 0.0f}) * glm::scale(glm::mat4(1.0f), vec3(1.0f, 0.62f, 1.0f))));
    // Arms hang at the sides, slightly forward.
    for (const float x : {-0.29f, 0.29f}) {
        const float out = x < 0 ? -0.03f : 0.03f;
        cloth.append(tube({{x, 1.6f, 0.0f}, {x + out, 1.32f, 0.03f}, {x + out, 1.06f, 0.07f}}, 0.055f, 8));
    }
    cloth.scaleUvs(2.0f);
    p.add(kDummyCloth, cloth);

    MeshPart headPart;
    headPart.append(ellipsoid({0.15f, 0.19f, 0.16f}, 10, 14), translate({0.0f, 2.0f, 0.0f}));
    headPart.append(placed(cylinder(0.06f, 0.16f, 8), translate({0.0f, 1.7f, 0.0f}) * rotateEuler({-90.0f, 0.0f, 0.0f})));
    p.add(kDummyHead, headPart);

    // The chest ring: white disc, red ring, white centre, standing just proud of the cloth.
    MeshPart white, red;
    white.append(placed(cylinder(0.15f, 0.01f, 20), translate({0.0f, 1.38f, 0.142f})));
    red.append(placed(cylinder(0.10f, 0.01f, 20), translate({0.0f, 1.38f, 0.147f})));
    white.append(placed(cylinder(0.045f, 0.01f, 14), translate({0.0f, 1.38f, 0.152f})));
    p.add(kTargetWhite, white);
    p.add(kTargetRed, red);
    return std::move(p.out);
}

// --- helicopter: a landed utility helicopter, rotors still ----------------------------------
// Nose toward +z: a rounded cabin with a glazed front, a tapering tail boom with its fin and tail
// rotor, skids on struts, and a four-blade main rotor on a mast.
PropModel helicopter() {
    Prop p("helicopter", {3.0f, 3.3f, 11.0f});
    MeshPart body;
    // Cabin: a lathe along z, squashed to a taller than wide section.
    body.append(placed(lathe({{0.0f, -1.9f}, {0.6f, -1.75f}, {0.95f, -1.2f}, {1.1f, -0.2f}, {1.05f, 0.8f}, {0.85f, 1.6f}, {0.45f, 2.2f}, {0.0f, 2.35f}}, 16),
                       translate({0.0f, 1.45f, 0.4f}) * glm::scale(glm::mat4(1.0f), vec3(0.85f, 1.0f, 1.0f))));
    // Tail boom, then the fin and the stabiliser.
    body.append(placed(lathe({{0.42f, 0.0f}, {0.26f, 2.0f}, {0.16f, 4.2f}, {0.0f, 4.3f}}, 12),
                       translate({0.0f, 1.75f, -1.3f}) * rotateEuler({0.0f, 180.0f, 0.0f})));
    body.append(placed(extrudeSide({{-5.3f, 1.75f}, {-5.8f, 3.0f}, {-5.45f, 3.05f}, {-4.8f, 1.9f}}, 0.04f, 0.015f), glm::mat4(1.0f)));
    body.append(box({0.0f, 1.9f, -4.9f}, {0.7f, 0.03f, 0.22f}, 0.02f));
    // Engine housing behind the mast.
    body.append(box({0.0f, 2.55f, -0.5f}, {0.5f, 0.25f, 0.9f}, 0.15f, 2));
    body.scaleUvs(0.5f);
    p.add(kOliveDrab, body);

    MeshPart glass;
    glass.append(placed(ellipsoid({0.82f, 0.62f, 0.75f}, 8, 14), translate({0.0f, 1.72f, 1.95f})));
    p.add(kGlass, glass);

    MeshPart dark;
    // Skids on two struts a side.
    for (const float x : {-0.95f, 0.95f}) {
        dark.append(tube({{x, 0.08f, -1.7f}, {x, 0.06f, 1.5f}, {x, 0.2f, 2.0f}}, 0.05f, 8));
        for (const float z : {-0.9f, 0.9f}) dark.append(tube({{x, 0.08f, z}, {x * 0.7f, 0.75f, z}}, 0.045f, 6));
    }
    // Mast, hub and the main rotor's four blades.
    dark.append(placed(cylinder(0.09f, 0.45f, 10), translate({0.0f, 2.75f, 0.1f}) * rotateEuler({-90.0f, 0.0f, 0.0f})));
    dark.append(placed(cylinder(0.22f, 0.12f, 12), translate({0.0f, 3.15f, 0.1f}) * rotateEuler({-90.0f, 0.0f, 0.0f})));
    for (int b = 0; b < 4; ++b) {
        const float a = 25.0f + 90.0f * static_cast<float>(b);
        dark.append(placed(box({0.0f, 0.0f, 2.6f}, {0.16f, 0.025f, 2.45f}), translate({0.0f, 3.22f, 0.1f}) *
                                                                           rotateEuler({0.0f, a, 0.0f}) * rotateEuler({0.0f, 0.0f, 3.0f})));
    }
    // Tail rotor on the fin's left.
    for (int b = 0; b < 2; ++b)
        dark.append(placed(box({0.0f, 0.0f, 0.0f}, {0.02f, 0.55f, 0.07f}), translate({0.1f, 2.75f, -5.55f}) * rotateEuler({90.0f * static_cast<float>(b) + 20.0f, 0.0f, 0.0f})));
    p.add(kDarkSteel, dark);
    return std::move(p.out);
}

}  // namespace

std::vector<PropModel> buildPropModels() {
    std::vector<PropModel> out;
    out.push_back(crate());
    out.push_back(barrel());
    out.push_back(fence());
    out.push_back(sandbags());
    out.push_back(streetLamp());
    out.push_back(carWreck());
    out.push_back(house());
    out.push_back(shopFront());
    out.push_back(ammoCounter());
    out.push_back(pickupBox());
    out.push_back(exitGate());
    out.push_back(securityCamera());
    out.push_back(targetDummy());
    out.push_back(helicopter());
    return out;
}
