// tools/assetgen/WeaponModels.cpp — the firearms: geometry from extruded side profiles, lathes and
// rounded boxes; clips as functions of time sampled at 30 keys a second.
#include "tools/assetgen/WeaponModels.h"

#include "tools/assetgen/ArmRig.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace {

using glm::vec2;
using glm::vec3;

constexpr float kTau = 6.2831853f;
constexpr float kKeyRate = 30.0f;

// --- looks ----------------------------------------------------------------------------------------
// Gun steel is only half metallic here: the level's lights give a metal little to reflect, and a
// fully metallic dark finish drew every receiver as a flat black cut-out.
const Look kSteel = makeLook("steel", {0.24f, 0.25f, 0.26f, 1}, 0.45f, 0.42f, "metal", 128);
const Look kBlued = makeLook("blued", {0.15f, 0.155f, 0.17f, 1}, 0.5f, 0.35f);
const Look kPolymer = makeLook("polymer", {0.085f, 0.085f, 0.08f, 1}, 0.0f, 0.65f);
const Look kBore = makeLook("bore", {0.01f, 0.01f, 0.01f, 1}, 0.5f, 0.9f);
// Oiled furniture wood is a deep red-brown: the lighter tint read as orange plastic in the view.
const Look kWood = makeLook("wood_furniture", {0.64f, 0.42f, 0.28f, 1}, 0.0f, 0.6f, "gun_wood", 128);
const Look kBakelite = makeLook("bakelite", {0.30f, 0.13f, 0.07f, 1}, 0.0f, 0.45f);
const Look kRubber = makeLook("rubber", {0.05f, 0.05f, 0.05f, 1}, 0.0f, 0.95f);
const Look kShellHull = makeLook("shell_hull", {0.62f, 0.08f, 0.06f, 1}, 0.0f, 0.5f);
const Look kBrass = makeLook("brass", {0.72f, 0.55f, 0.25f, 1}, 1.0f, 0.35f);
const Look kTan = makeLook("tan_polymer", {0.42f, 0.36f, 0.26f, 1}, 0.0f, 0.7f);
const ArmLooks kArms{makeLook("sleeve", {0.24f, 0.27f, 0.20f, 1}, 0.0f, 0.95f), makeLook("skin", {0.72f, 0.52f, 0.40f, 1}, 0.0f, 0.6f),
                     makeLook("glove", {0.36f, 0.30f, 0.22f, 1}, 0.0f, 0.85f)};

// --- time shaping ---------------------------------------------------------------------------------
float ramp(float t, float a, float b) {
    if (b <= a) return t >= a ? 1.0f : 0.0f;
    const float x = std::clamp((t - a) / (b - a), 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}
/// Up from a to b, held, down from c to d.
float bump(float t, float a, float b, float c, float d) { return ramp(t, a, b) * (1.0f - ramp(t, c, d)); }

glm::mat4 trsMat(const vec3& t, const glm::quat& r) { return glm::translate(glm::mat4(1.0f), t) * glm::mat4_cast(r); }

HandPose transformed(const glm::mat4& m, const HandPose& h) {
    HandPose o = h;
    o.wrist = vec3(m * glm::vec4(h.wrist, 1.0f));
    o.rotation = glm::normalize(glm::quat_cast(glm::mat3(m)) * h.rotation);
    return o;
}

// --- a weapon under construction ----------------------------------------------------------------------

struct PartPose {
    vec3 offset{0.0f};
    vec3 euler{0.0f};
    bool visible = true;
};

struct Frame {
    vec3 gunOffset{0.0f};
    vec3 gunEuler{0.0f};
    std::map<std::string, PartPose> parts;
    HandPose right, left;
};

class Weapon {
public:
    Weapon(const vec3& cameraOffset) : m_cameraOffset(cameraOffset) {
        m_gun = model.node("Gun");
    }

    int part(const std::string& name, const vec3& rest, int parent = -1) {
        const int n = model.node(name, parent < 0 ? m_gun : parent, rest);
        m_parts[name] = n;
        m_rest[name] = rest;
        m_order.push_back(name);
        return n;
    }
    int gun() const { return m_gun; }
    void mesh(int node, const Look& look, const MeshPart& m) { model.addMesh(node, look, m); }

    /// The gun-space transform of a moving part in a frame (for anchoring a hand to it).
    glm::mat4 partMatrix(const std::string& name, const PartPose& p) const {
        return trsMat(m_rest.at(name) + p.offset, eulerQuat(p.euler));
    }
    glm::mat4 gunMatrix(const Frame& f) const { return m_gunRest * trsMat(f.gunOffset, eulerQuat(f.gunEuler)); }

    /// Turns the resting gun about its muzzle (which stays at the template's shoot point): a small
    /// yaw towards the middle of the view shows its side and its hands instead of only its back.
    void restTurn(const vec3& muzzle, const vec3& euler) {
        m_gunRest = translate(muzzle) * rotateEuler(euler) * translate(-muzzle);
        model.setRest(m_gun, vec3(m_gunRest[3]), glm::quat_cast(glm::mat3(m_gunRest)));
    }

    /// Shoulders sit where a player's would, relative to the camera; the weapon object is at
    /// cameraOffset from it.
    void arms(const HandPose& right, const HandPose& left) {
        m_arms.emplace(model, vec3(0.27f, -0.33f, -0.10f) - m_cameraOffset, vec3(-0.17f, -0.33f, -0.10f) - m_cameraOffset,
                       transformed(m_gunRest, right), transformed(m_gunRest, left), kArms);
    }
    int hand(int side) const { return m_arms->handNode(side); }
    void hangOnHand(const std::string& name, int side, const vec3& offset, const glm::quat& rotation) {
        const int n = model.node(name, hand(side), offset, rotation);
        m_parts[name] = n;
        m_rest[name] = offset;
        m_hangRotation[name] = rotation;
        m_order.push_back(name);
        m_hung.push_back(name);
    }

    /// Samples a clip at kKeyRate and at its end.
    void clip(const std::string& name, float length, const std::function<Frame(float)>& at) {
        const int steps = std::max(2, static_cast<int>(std::ceil(length * kKeyRate)));
        for (int i = 0; i <= steps; ++i) {
            const float t = length * static_cast<float>(i) / static_cast<float>(steps);
            const Frame f = at(t);
            const glm::mat4 g = gunMatrix(f);
            model.keyTranslation(name, m_gun, t, vec3(g[3]));
            model.keyRotation(name, m_gun, t, glm::quat_cast(glm::mat3(g)));
            for (const std::string& p : m_order) {
                const auto it = f.parts.find(p);
                const PartPose pose = it == f.parts.end() ? PartPose{} : it->second;
                const int node = m_parts.at(p);
                model.keyTranslation(name, node, t, m_rest.at(p) + pose.offset);
                const auto hung = m_hangRotation.find(p);
                const glm::quat base = hung == m_hangRotation.end() ? glm::quat(1, 0, 0, 0) : hung->second;
                model.keyRotation(name, node, t, base * eulerQuat(pose.euler));
                if (std::find(m_hung.begin(), m_hung.end(), p) != m_hung.end())
                    model.keyScale(name, node, t, vec3(pose.visible ? 1.0f : 0.0f), true);
            }
            m_arms->key(name, t, f.right, f.left);
        }
    }

    Model model;

private:
    vec3 m_cameraOffset;
    glm::mat4 m_gunRest{1.0f};
    int m_gun = -1;
    std::map<std::string, int> m_parts;
    std::map<std::string, vec3> m_rest;
    std::map<std::string, glm::quat> m_hangRotation;
    std::vector<std::string> m_order;
    std::vector<std::string> m_hung;
    std::optional<ArmRig> m_arms;
};

// --- shared clip shapes -----------------------------------------------------------------------------

/// A gentle breathing sway, periodic over the clip so the loop has no seam.
void breathe(Frame& f, float t, float length) {
    const float a = kTau * t / length;
    f.gunOffset += vec3(0.0015f * std::sin(a), 0.0025f * std::sin(a * 2.0f), 0.0f);
    f.gunEuler += vec3(0.6f * std::sin(a * 2.0f + 0.5f), 0.5f * std::sin(a), 0.0f);
}

/// Recoil: a sharp kick back and up, recovering over the rest of the clip.
void recoil(Frame& f, float t, float length, float strength) {
    const float k = ramp(t, 0.0f, std::min(0.025f, length * 0.2f)) * (1.0f - ramp(t, std::min(0.025f, length * 0.2f), length));
    f.gunOffset += vec3(0.0f, 0.01f, -0.035f) * k * strength;
    f.gunEuler += vec3(-7.0f, 1.0f, -1.5f) * k * strength;
}

/// Coming up from below the view.
void raise(Frame& f, float t, float length) {
    const float r = ramp(t, 0.0f, length * 0.85f);
    const float down = 1.0f - r;
    f.gunOffset += vec3(0.04f, -0.24f, -0.10f) * down;
    f.gunEuler += vec3(45.0f, -12.0f, 18.0f) * down;
}

struct MagReload {
    float length, out, in, bolt, end;
    vec3 tiltOffset{-0.03f, 0.05f, -0.02f};
    vec3 tiltEuler{-10.0f, 8.0f, 24.0f};
    /// Where the gun goes once the new magazine is seated, for working the bolt (when set): a
    /// gun canted to bare its well is not the pose that bares its charging handle.
    std::optional<vec3> rackOffset, rackEuler;
    vec3 magDown{0.0f, -1.0f, 0.0f};  ///< along the magazine, out of the well
    /// How far the magazine travels away below the well while the hand swaps it: far enough to
    /// read as a swap, short enough that it dips to the bottom of the view rather than vanishing.
    float magSwing = 0.17f;
    vec3 magAside{-0.05f, 0.0f, -0.05f};  ///< and how far it goes to the side (gun space)
    std::string boltPart;             ///< slide or bolt that is racked at `bolt`
    vec3 boltTravel{0.0f, 0.0f, -0.06f};
    HandPose leftRest;  ///< gun space
    HandPose leftMag;   ///< magazine space
    HandPose leftBolt;  ///< bolt-part space
    HandPose right;     ///< gun space
    bool rackWithRight = false;  ///< the right hand leaves the grip to work the bolt (a handle on the right)
    /// False: the slide is let go by its release lever (the thumb of the gun hand), no hand reaches
    /// over the gun for it.
    bool rackByHand = true;
};

Frame magReload(const Weapon& w, const MagReload& r, float t, bool boltHeldBackAtStart = false) {
    Frame f;
    const float tilt = ramp(t, 0.0f, std::max(0.12f, r.out - 0.05f)) * (1.0f - ramp(t, r.bolt + 0.05f, r.end));
    const float toRack = r.rackOffset ? ramp(t, r.in + 0.02f, r.in + 0.3f) : 0.0f;
    f.gunOffset = glm::mix(r.tiltOffset, r.rackOffset.value_or(r.tiltOffset), toRack) * tilt;
    f.gunEuler = glm::mix(r.tiltEuler, r.rackEuler.value_or(r.tiltEuler), toRack) * tilt;
    const float gap = r.in - r.out;
    const float s1 = ramp(t, r.out - 0.06f, r.out + 0.04f);
    const float s2 = ramp(t, r.out + 0.04f, r.out + 0.04f + gap * 0.35f);
    const float s3 = ramp(t, r.in - gap * 0.4f, r.in - 0.1f);
    const float s4 = ramp(t, r.in - 0.1f, r.in - 0.02f);
    PartPose mag;
    mag.offset = r.magDown * (0.05f * (s1 - s4)) + (r.magDown * r.magSwing + r.magAside) * (s2 - s3);
    mag.euler = vec3(25.0f, 0.0f, -30.0f) * (s2 - s3);
    f.parts["Magazine"] = mag;
    PartPose bolt;
    const float back = ramp(t, r.bolt - 0.16f, r.bolt - 0.05f) * (1.0f - ramp(t, r.bolt - 0.01f, r.bolt + 0.03f));
    const float held = boltHeldBackAtStart ? 1.0f - ramp(t, r.bolt - 0.01f, r.bolt + 0.03f) : 0.0f;
    bolt.offset = r.boltTravel * std::max(back, held);
    if (!r.boltPart.empty()) f.parts[r.boltPart] = bolt;

    const glm::mat4 gun = w.gunMatrix(f);
    HandPose right = transformed(gun, r.right);
    HandPose left = transformed(gun, r.leftRest);
    const float grab = ramp(t, r.out - 0.22f, r.out - 0.06f) * (1.0f - ramp(t, r.in + 0.02f, r.in + 0.16f));
    left = blendHands(left, transformed(gun * w.partMatrix("Magazine", mag), r.leftMag), grab);
    if (!r.boltPart.empty() && r.rackByHand) {
        const float rack = ramp(t, r.in + 0.12f, r.bolt - 0.16f) * (1.0f - ramp(t, r.bolt + 0.04f, r.end - 0.02f));
        HandPose& hand = r.rackWithRight ? right : left;
        hand = blendHands(hand, transformed(gun * w.partMatrix(r.boltPart, bolt), r.leftBolt), rack);
    }
    f.right = right;
    f.left = left;
    return f;
}

/// A hand pose kept in gun space through the clip.
Frame holding(const Weapon& w, Frame f, const HandPose& right, const HandPose& left) {
    const glm::mat4 gun = w.gunMatrix(f);
    f.right = transformed(gun, right);
    f.left = transformed(gun, left);
    return f;
}

MeshPart side(const std::vector<vec2>& outline, float halfWidth, float chamfer = 0.0f) {
    return extrudeSide(outline, halfWidth, chamfer);
}

/// A cylinder along +z starting at `from`.
MeshPart rod(float radius, float length, int sides, const vec3& from) {
    MeshPart m;
    m.append(cylinder(radius, length, sides), translate(from));
    return m;
}

/// A box given by centre and half extents, rounded a little.
MeshPart block(const vec3& centre, const vec3& half, float round = 0.0f) {
    MeshPart m;
    m.append(roundedBox(half, round, round > 0 ? 1 : 0), translate(centre));
    return m;
}

/// A curved box magazine: spine from `top` bending forward by `sweep` over `length`, `depth` front
/// to back.
MeshPart curvedMagazine(const vec2& top, float length, float sweep, float depthTop, float depthBottom, float halfWidth) {
    std::vector<vec2> front, back;
    constexpr int kSteps = 10;
    for (int i = 0; i <= kSteps; ++i) {
        const float s = static_cast<float>(i) / kSteps;
        const vec2 p(top.x + sweep * s * s, top.y - length * s);
        const vec2 tangent = glm::normalize(vec2(2.0f * sweep * s, -length));
        const vec2 normal(-tangent.y, tangent.x);  // points forward (+z) for a downward spine
        const float half = 0.5f * (depthTop + (depthBottom - depthTop) * s);
        front.push_back(p + normal * half * (normal.x > 0 ? 1.0f : -1.0f));
        back.push_back(p - normal * half * (normal.x > 0 ? 1.0f : -1.0f));
    }
    std::vector<vec2> outline = front;
    outline.insert(outline.end(), back.rbegin(), back.rend());
    return extrudeSide(outline, halfWidth, halfWidth * 0.2f);
}

// --- Glock ---------------------------------------------------------------------------------------------

void pistolGeometry(Weapon& w, bool kit) {
    const int gun = w.gun();
    const float scale = kit ? 1.5f : 1.0f;
    const Look& slideLook = kit ? kSteel : kBlued;
    const Look& frameLook = kit ? kSteel : kPolymer;
    const Look& gripLook = kit ? kWood : kPolymer;
    // Slide (its own node: it moves), with sights, ejection port, serrations and the barrel's crown.
    const int slide = w.part("Slide", vec3(0.0f));
    {
        MeshPart s = side({{-0.030f, 0.013f}, {0.155f, 0.013f}, {0.155f, 0.040f}, {0.147f, 0.046f}, {-0.024f, 0.046f}, {-0.030f, 0.040f}},
                          0.0125f, 0.0025f);
        s.append(block({0.0f, 0.0495f, 0.140f}, {0.0015f, 0.0035f, 0.003f}));
        s.append(block({0.0f, 0.0495f, -0.018f}, {0.0062f, 0.0035f, 0.0035f}));
        for (int i = 0; i < 6; ++i)
            for (int sx = -1; sx <= 1; sx += 2)
                s.append(block({static_cast<float>(sx) * 0.0124f, 0.030f, -0.024f + 0.004f * static_cast<float>(i)}, {0.0008f, 0.012f, 0.001f}));
        MeshPart sm;
        sm.append(s, glm::scale(glm::mat4(1.0f), vec3(scale)));
        w.mesh(slide, slideLook, sm);
        MeshPart dark;
        dark.append(block({0.0110f, 0.040f, 0.072f}, {0.0020f, 0.0055f, 0.018f}));
        dark.append(rod(0.0048f, 0.004f, 12, {0.0f, 0.030f, 0.154f}));
        MeshPart dm;
        dm.append(dark, glm::scale(glm::mat4(1.0f), vec3(scale)));
        w.mesh(slide, kBore, dm);
    }
    // Frame: dust cover, front strap with finger grooves, beavertail; the trigger guard as a tube.
    {
        MeshPart f = side({{-0.028f, 0.013f}, {0.150f, 0.013f}, {0.150f, 0.003f}, {0.020f, 0.000f}, {0.014f, -0.004f}, {0.011f, -0.022f},
                           {0.013f, -0.032f}, {0.008f, -0.042f}, {0.011f, -0.054f}, {0.006f, -0.064f}, {0.008f, -0.075f}, {-0.004f, -0.090f},
                           {-0.048f, -0.090f}, {-0.034f, -0.020f}, {-0.044f, -0.002f}, {-0.036f, 0.010f}},
                          0.0145f, 0.004f);
        f.append(tube({{0, -0.020f, 0.010f}, {0, -0.026f, 0.032f}, {0, -0.025f, 0.052f}, {0, -0.018f, 0.061f}, {0, -0.006f, 0.062f}, {0, 0.002f, 0.058f}},
                      0.0035f, 8));
        MeshPart fm;
        fm.append(f, glm::scale(glm::mat4(1.0f), vec3(scale)));
        w.mesh(gun, frameLook, fm);
        if (kit) {
            // Wooden grip panels and a hammer on the all-steel kit pistol.
            MeshPart panels = side({{0.006f, -0.012f}, {0.004f, -0.080f}, {-0.042f, -0.080f}, {-0.032f, -0.012f}}, 0.0165f, 0.003f);
            MeshPart pm, hammer;
            pm.append(panels, glm::scale(glm::mat4(1.0f), vec3(scale)));
            w.mesh(gun, gripLook, pm);
            hammer.append(block({0.0f, 0.046f, -0.034f}, {0.004f, 0.007f, 0.005f}, 0.001f), glm::scale(glm::mat4(1.0f), vec3(scale)));
            w.mesh(gun, kBlued, hammer);
        }
    }
    // Trigger.
    const int trigger = w.part("Trigger", vec3(0.0f, -0.002f, 0.030f) * scale);
    {
        MeshPart t = tube({{0, 0, 0}, {0, -0.008f, 0.003f}, {0, -0.016f, 0.000f}}, 0.0025f, 6);
        MeshPart tm;
        tm.append(t, glm::scale(glm::mat4(1.0f), vec3(scale)));
        w.mesh(trigger, frameLook, tm);
    }
    // Magazine: the body hidden in the grip and the base plate that shows under it.
    const int mag = w.part("Magazine", vec3(0.0f));
    {
        MeshPart body = side({{0.0f, 0.0f}, {-0.026f, 0.0f}, {-0.042f, -0.086f}, {-0.016f, -0.086f}}, 0.0105f);
        MeshPart plate = side({{-0.010f, -0.086f}, {-0.048f, -0.086f}, {-0.049f, -0.094f}, {-0.008f, -0.094f}}, 0.0135f, 0.002f);
        MeshPart bm, pm;
        bm.append(body, glm::scale(glm::mat4(1.0f), vec3(scale)));
        pm.append(plate, glm::scale(glm::mat4(1.0f), vec3(scale)));
        w.mesh(mag, kBlued, bm);
        w.mesh(mag, frameLook, pm);
    }
}

WeaponModel glock(bool kit) {
    // The kit pistol's object sits further out (its Pivot), the main one at the player template's Glock.
    const vec3 cam = kit ? vec3(0.25f, -0.25f, 0.45f) : vec3(0.14f, -0.16f, 0.32f);
    Weapon w(cam);
    pistolGeometry(w, kit);
    const float k = kit ? 1.5f : 1.0f;
    w.restTurn(vec3(0.0f, 0.03f, 0.16f) * k, {0.0f, -7.0f, -4.0f});
    const HandPose right = handAt(vec3(0.0145f, -0.042f, -0.016f) * k + vec3(0.004f, 0, 0), {0.0f, -0.15f, 1.0f}, {1.0f, 0.15f, 0.0f}, 1.45f, 0.35f, 0.5f);
    // The support hand's thumb curls in against the frame: straighter, it stood up in the air beside the slide.
    const HandPose left = handAt(vec3(-0.016f, -0.056f, -0.006f) * k - vec3(0.006f, 0, 0), {0.35f, -0.35f, 1.0f}, {-1.0f, -0.35f, 0.0f}, 1.5f, 1.3f, 0.8f);
    w.arms(right, left);

    MagReload r;
    // The pistol comes up and in towards the middle of the view while it is reloaded, so the
    // magazine well, the fresh magazine going in and the slide being worked stay on screen.
    r.tiltOffset = {-0.05f, 0.11f, 0.0f};
    r.tiltEuler = {-30.0f, 6.0f, -22.0f};
    r.magDown = glm::normalize(vec3(0.0f, -0.985f, -0.17f));
    // A short swing: the fresh magazine stays in the view's lower half while the hands swap it.
    r.magSwing = 0.09f;
    r.magAside = {-0.11f, 0.02f, -0.04f};
    r.boltPart = "Slide";
    r.boltTravel = {0.0f, 0.0f, -0.035f * k};
    r.leftRest = left;
    r.leftMag = handAt(vec3(-0.018f, -0.092f, -0.03f) * k, {0.2f, 0.1f, 1.0f}, {-1.0f, -0.6f, 0.0f}, 1.3f, 1.2f, 0.4f);
    // A hand reaching over the raised pistol for the slide would fill the view: the slide goes
    // home by its release lever while the left hand comes back to the grip.
    r.leftBolt = left;
    r.rackByHand = false;
    r.right = right;

    const auto stand = [&](float t, float length, bool empty) {
        Frame f;
        breathe(f, t, length);
        if (empty) f.parts["Slide"].offset = vec3(0, 0, -0.035f * k);
        return holding(w, f, right, left);
    };
    const auto fire = [&](float t, float length, bool last) {
        Frame f;
        recoil(f, t, length, 1.0f);
        const float back = last ? ramp(t, 0.0f, length * 0.3f) : bump(t, 0.0f, length * 0.3f, length * 0.4f, length * 0.9f);
        f.parts["Slide"].offset = vec3(0, 0, -0.035f * k) * back;
        f.parts["Trigger"].euler = vec3(18.0f, 0, 0) * bump(t, 0.0f, 0.015f, length * 0.5f, length);
        HandPose rh = right;
        rh.index += 0.25f * bump(t, 0.0f, 0.015f, length * 0.5f, length);
        return holding(w, f, rh, left);
    };
    const auto draw = [&](float t, float length, float slideAt) {
        Frame f;
        raise(f, t, length);
        f.parts["Slide"].offset = vec3(0, 0, -0.035f * k) * bump(t, slideAt - 0.07f, slideAt - 0.01f, slideAt, slideAt + 0.05f);
        return holding(w, f, right, left);
    };
    if (kit) {
        w.clip("fire", 0.1f, [&](float t) { return fire(t, 0.1f, false); });
        MagReload kr = r;
        // The kit's pistol hangs lower and further out than the main one: it comes up further.
        kr.tiltOffset = {-0.10f, 0.17f, 0.0f};
        kr.tiltEuler = {-30.0f, 6.0f, -22.0f};
        kr.magSwing = 0.12f;
        kr.length = 1.4f;
        kr.out = 0.3f;
        kr.in = 0.8f;
        kr.bolt = 1.1f;
        kr.end = 1.35f;
        w.clip("reload", 1.4f, [&](float t) { return magReload(w, kr, t); });
        return {"models/kit_pistol.glb", std::move(w.model)};
    }
    w.clip("FPSHand|Stand", 2.0f, [&](float t) { return stand(t, 2.0f, false); });
    w.clip("FPSHand|StandEmpty", 2.0f, [&](float t) { return stand(t, 2.0f, true); });
    w.clip("FPSHand|Draw", 0.45f, [&](float t) { return draw(t, 0.45f, 0.1f); });
    w.clip("FPSHand|Fire", 0.12f, [&](float t) { return fire(t, 0.12f, false); });
    w.clip("FPSHand|FireLast", 0.15f, [&](float t) { return fire(t, 0.15f, true); });
    r.length = 1.7f;
    r.out = 0.3f;
    r.in = 0.95f;
    r.bolt = 1.35f;
    r.end = 1.6f;
    w.clip("FPSHand|Reload", 1.7f, [&](float t) { return magReload(w, r, t); });
    return {"models/glock.glb", std::move(w.model)};
}

// --- AKM and the kit rifle ---------------------------------------------------------------------------

void akmGeometry(Weapon& w) {
    const int gun = w.gun();
    MeshPart steel = side({{-0.10f, -0.012f}, {0.20f, -0.012f}, {0.20f, 0.040f}, {0.17f, 0.048f}, {-0.07f, 0.050f}, {-0.10f, 0.040f}}, 0.021f, 0.003f);
    steel.append(block({0.0f, 0.054f, 0.185f}, {0.011f, 0.008f, 0.022f}, 0.002f));          // rear sight block
    steel.append(rod(0.0095f, 0.245f, 14, {0.0f, 0.034f, 0.20f}));                           // barrel
    steel.append(rod(0.0115f, 0.032f, 14, {0.0f, 0.034f, 0.443f}));                          // slant brake
    steel.append(side({{0.392f, 0.022f}, {0.428f, 0.022f}, {0.424f, 0.062f}, {0.416f, 0.080f}, {0.406f, 0.080f}, {0.398f, 0.052f}}, 0.009f, 0.002f));
    steel.append(rod(0.0085f, 0.19f, 10, {0.0f, 0.060f, 0.200f}));                           // gas tube
    steel.append(block({0.0f, 0.052f, 0.392f}, {0.010f, 0.017f, 0.012f}, 0.002f));           // gas block
    steel.append(block({0.0225f, 0.026f, 0.020f}, {0.0018f, 0.0065f, 0.045f}, 0.001f));      // selector lever
    steel.append(tube({{0, -0.012f, -0.022f}, {0, -0.036f, -0.016f}, {0, -0.041f, 0.018f}, {0, -0.036f, 0.048f}, {0, -0.012f, 0.054f}}, 0.0032f, 8));
    steel.append(block({0.0f, -0.024f, -0.337f}, {0.0185f, 0.052f, 0.003f}, 0.001f));        // butt plate
    w.mesh(gun, kSteel, steel);
    MeshPart dark = block({0.0205f, 0.026f, 0.075f}, {0.0015f, 0.008f, 0.035f});             // ejection port
    dark.append(rod(0.0065f, 0.004f, 12, {0.0f, 0.034f, 0.473f}));
    w.mesh(gun, kBore, dark);
    MeshPart wood = side({{0.20f, 0.050f}, {0.335f, 0.050f}, {0.335f, 0.066f}, {0.325f, 0.075f}, {0.21f, 0.075f}, {0.20f, 0.066f}}, 0.0145f, 0.004f);
    wood.append(side({{0.20f, -0.016f}, {0.25f, -0.024f}, {0.30f, -0.022f}, {0.35f, -0.017f}, {0.36f, -0.010f}, {0.36f, 0.042f}, {0.20f, 0.042f}}, 0.0245f, 0.007f));
    wood.append(side({{-0.100f, 0.040f}, {-0.100f, -0.012f}, {-0.13f, -0.022f}, {-0.20f, -0.046f}, {-0.334f, -0.076f}, {-0.334f, 0.028f},
                      {-0.20f, 0.033f}, {-0.12f, 0.040f}},
                     0.018f, 0.006f));
    wood.scaleUvs(3.0f);
    w.mesh(gun, kWood, wood);
    w.mesh(gun, kBakelite, side({{-0.030f, -0.012f}, {-0.066f, -0.012f}, {-0.096f, -0.104f}, {-0.078f, -0.112f}, {-0.062f, -0.110f}}, 0.015f, 0.005f));

    const int trigger = w.part("Trigger", {0.0f, -0.012f, 0.010f});
    w.mesh(trigger, kSteel, tube({{0, 0, 0}, {0, -0.010f, 0.003f}, {0, -0.019f, -0.001f}}, 0.0026f, 6));
    const int bolt = w.part("Bolt", {0.021f, 0.030f, 0.150f});
    MeshPart handle = block({-0.002f, 0.0f, -0.03f}, {0.0015f, 0.007f, 0.032f});
    MeshPart h2;
    h2.append(cylinder(0.0045f, 0.022f, 8), rotateEuler({0.0f, 90.0f, 0.0f}));
    h2.append(ellipsoid({0.0065f, 0.0065f, 0.0065f}, 5, 8), translate({0.024f, 0.0f, 0.0f}));
    handle.append(h2);
    w.mesh(bolt, kSteel, handle);
    const int mag = w.part("Magazine", {0.0f, -0.012f, 0.0f});
    w.mesh(mag, kSteel, curvedMagazine({0.074f, 0.012f}, 0.215f, 0.10f, 0.060f, 0.068f, 0.0125f));
}

WeaponModel akm() {
    Weapon w({0.15f, -0.19f, 0.36f});
    akmGeometry(w);
    w.restTurn({0.0f, 0.035f, 0.47f}, {0.0f, -5.0f, -3.0f});
    const HandPose right = handAt({0.020f, -0.050f, -0.060f}, {0.0f, -0.36f, 0.92f}, {1.0f, 0.1f, 0.0f}, 1.45f, 0.35f, 0.5f);
    const HandPose left = handAt({-0.008f, -0.030f, 0.285f}, {1.0f, 0.35f, 0.15f}, {-0.45f, -1.0f, 0.0f}, 1.15f, 1.0f, 0.25f);
    w.arms(right, left);
    MagReload r;
    // The gun comes up and rolls while the magazine is changed, so the well under the receiver
    // comes towards the view.
    r.tiltOffset = {-0.07f, 0.12f, 0.07f};
    r.tiltEuler = {-14.0f, -4.0f, -35.0f};
    r.rackOffset = vec3{-0.06f, 0.10f, 0.0f};
    r.rackEuler = vec3{-6.0f, 6.0f, 25.0f};
    r.magSwing = 0.13f;
    r.length = 2.4f;
    r.out = 0.45f;
    r.in = 1.35f;
    r.bolt = 1.85f;
    r.end = 2.25f;
    r.magDown = glm::normalize(vec3(0.0f, -1.0f, 0.12f));
    r.boltPart = "Bolt";
    r.boltTravel = {0.0f, 0.0f, -0.085f};
    r.leftRest = left;
    r.leftMag = handAt({-0.016f, -0.12f, 0.11f}, {0.15f, -0.3f, 1.0f}, {-1.0f, 0.0f, 0.0f}, 1.35f, 1.25f, 0.5f);
    // The right hand lets go of the grip and pulls the handle back, the fingers hooked round its knob.
    r.leftBolt = handAt({0.045f, -0.012f, 0.0f}, {-0.5f, 0.8f, 0.0f}, {1.0f, 0.2f, -0.2f}, 1.3f, 1.3f, 0.8f);
    r.rackWithRight = true;
    r.right = right;
    const auto fire = [&](float t, float length) {
        Frame f;
        recoil(f, t, length, 1.0f);
        f.parts["Bolt"].offset = vec3(0, 0, -0.085f) * bump(t, 0.0f, length * 0.3f, length * 0.35f, length * 0.85f);
        f.parts["Trigger"].euler = vec3(16.0f, 0, 0) * bump(t, 0.0f, 0.015f, length * 0.5f, length);
        return holding(w, f, right, left);
    };
    w.clip("FPSHand|Stand", 2.0f, [&](float t) {
        Frame f;
        breathe(f, t, 2.0f);
        return holding(w, f, right, left);
    });
    w.clip("FPSHand|Draw", 0.6f, [&](float t) {
        Frame f;
        raise(f, t, 0.6f);
        f.parts["Bolt"].offset = vec3(0, 0, -0.085f) * bump(t, 0.08f, 0.14f, 0.16f, 0.22f);
        return holding(w, f, right, left);
    });
    w.clip("FPSHand|Fire", 0.15f, [&](float t) { return fire(t, 0.15f); });
    w.clip("FPSHand|FireLast", 0.2f, [&](float t) { return fire(t, 0.2f); });
    w.clip("FPSHand|Reload", 2.4f, [&](float t) { return magReload(w, r, t); });
    return {"models/akm.glb", std::move(w.model)};
}

WeaponModel kitRifle() {
    // A flat-top carbine: straight magazine, railed handguard, collapsible stock, all black.
    Weapon w({0.25f, -0.25f, 0.45f});
    const int gun = w.gun();
    MeshPart body = side({{-0.13f, -0.010f}, {0.14f, -0.010f}, {0.14f, 0.050f}, {-0.13f, 0.050f}}, 0.020f, 0.004f);
    body.append(block({0.0f, 0.056f, 0.00f}, {0.011f, 0.006f, 0.13f}, 0.001f));               // top rail
    for (int i = 0; i < 16; ++i) body.append(block({0.0f, 0.063f, -0.12f + 0.016f * static_cast<float>(i)}, {0.011f, 0.002f, 0.004f}));
    body.append(side({{0.14f, -0.008f}, {0.42f, -0.008f}, {0.42f, 0.062f}, {0.14f, 0.062f}}, 0.022f, 0.006f));  // handguard
    body.append(rod(0.009f, 0.17f, 12, {0.0f, 0.030f, 0.42f}));
    body.append(rod(0.0125f, 0.05f, 12, {0.0f, 0.030f, 0.56f}));                            // flash hider
    body.append(rod(0.013f, 0.19f, 12, {0.0f, 0.025f, -0.32f}));                            // buffer tube
    body.append(side({{-0.30f, 0.050f}, {-0.30f, -0.020f}, {-0.44f, -0.070f}, {-0.445f, 0.050f}}, 0.018f, 0.005f));  // stock
    body.append(side({{-0.040f, -0.010f}, {-0.075f, -0.010f}, {-0.100f, -0.105f}, {-0.072f, -0.112f}}, 0.015f, 0.005f));  // grip
    body.append(tube({{0, -0.010f, -0.030f}, {0, -0.036f, -0.026f}, {0, -0.040f, 0.010f}, {0, -0.030f, 0.040f}, {0, -0.010f, 0.046f}}, 0.0035f, 8));
    body.append(block({0.0f, 0.080f, 0.39f}, {0.004f, 0.018f, 0.006f}, 0.001f));              // front sight post
    w.mesh(gun, kPolymer, body);
    const int trigger = w.part("Trigger", {0.0f, -0.010f, 0.008f});
    w.mesh(trigger, kSteel, tube({{0, 0, 0}, {0, -0.010f, 0.003f}, {0, -0.019f, -0.001f}}, 0.0026f, 6));
    const int bolt = w.part("Bolt", {0.0f, 0.040f, -0.125f});
    w.mesh(bolt, kSteel, side({{0.0f, -0.006f}, {-0.02f, -0.006f}, {-0.02f, 0.006f}, {0.0f, 0.006f}}, 0.032f, 0.003f));
    const int mag = w.part("Magazine", {0.0f, -0.010f, 0.0f});
    w.mesh(mag, kSteel, curvedMagazine({0.060f, 0.012f}, 0.17f, 0.03f, 0.060f, 0.062f, 0.012f));
    // Pitched about the muzzle so that its back end, the grip hand and the magazine well come up
    // into the view from below its bottom edge.
    w.restTurn({0.0f, 0.04f, 0.6f}, {4.0f, -5.0f, -3.0f});
    const HandPose right = handAt({0.019f, -0.055f, -0.082f}, {0.0f, -0.30f, 0.95f}, {1.0f, 0.1f, 0.0f}, 1.45f, 0.35f, 0.5f);
    const HandPose left = handAt({-0.010f, -0.020f, 0.32f}, {1.0f, 0.35f, 0.15f}, {-0.45f, -1.0f, 0.0f}, 1.15f, 1.0f, 0.25f);
    w.arms(right, left);
    w.clip("fire", 0.1f, [&](float t) {
        Frame f;
        recoil(f, t, 0.1f, 0.8f);
        f.parts["Trigger"].euler = vec3(16.0f, 0, 0) * bump(t, 0.0f, 0.015f, 0.05f, 0.1f);
        return holding(w, f, right, left);
    });
    MagReload r;
    r.length = 1.4f;
    r.out = 0.3f;
    r.in = 0.8f;
    r.bolt = 1.1f;
    r.end = 1.35f;
    r.boltPart = "Bolt";
    r.boltTravel = {0.0f, 0.0f, -0.06f};
    r.tiltOffset = {-0.08f, 0.13f, 0.05f};
    r.tiltEuler = {-12.0f, -4.0f, -35.0f};
    // The charging handle is at the back: racked with the gun lower, so the arm reaching for it
    // does not fill the view.
    r.rackOffset = vec3{-0.02f, 0.03f, 0.05f};
    r.rackEuler = vec3{-4.0f, 4.0f, 8.0f};
    r.magSwing = 0.13f;
    r.leftRest = left;
    r.leftMag = handAt({-0.016f, -0.10f, 0.07f}, {0.15f, -0.3f, 1.0f}, {-1.0f, 0.0f, 0.0f}, 1.35f, 1.25f, 0.5f);
    r.leftBolt = handAt({0.0f, 0.012f, -0.02f}, {1.0f, -0.4f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1.3f, 1.3f, 0.8f);
    r.right = right;
    w.clip("reload", 1.4f, [&](float t) { return magReload(w, r, t); });
    return {"models/kit_rifle.glb", std::move(w.model)};
}

// --- MP5K ----------------------------------------------------------------------------------------------

WeaponModel mp5k() {
    Weapon w({0.14f, -0.18f, 0.34f});
    const int gun = w.gun();
    MeshPart steel = side({{-0.085f, -0.005f}, {0.165f, -0.005f}, {0.165f, 0.040f}, {0.150f, 0.058f}, {-0.070f, 0.058f}, {-0.085f, 0.045f}}, 0.021f, 0.007f);
    steel.append(rod(0.0125f, 0.135f, 14, {0.0f, 0.046f, 0.060f}));                    // cocking tube
    steel.append(rod(0.0085f, 0.075f, 12, {0.0f, 0.028f, 0.165f}));                    // barrel
    steel.append(rod(0.0098f, 0.014f, 12, {0.0f, 0.028f, 0.233f}));                    // thread guard
    steel.append(block({0.0f, 0.068f, 0.185f}, {0.008f, 0.010f, 0.006f}, 0.002f));      // front sight
    {
        MeshPart drum;
        drum.append(cylinder(0.0085f, 0.026f, 12), translate({-0.013f, 0.066f, -0.062f}) * rotateEuler({0.0f, 90.0f, 0.0f}));
        steel.append(drum);
    }
    steel.append(block({0.0f, 0.025f, -0.092f}, {0.020f, 0.029f, 0.008f}, 0.003f));     // end cap
    steel.append(block({0.0f, -0.016f, 0.060f}, {0.0145f, 0.014f, 0.024f}, 0.002f));    // magazine well
    w.mesh(gun, kSteel, steel);
    MeshPart dark = block({0.0205f, 0.030f, 0.050f}, {0.0015f, 0.008f, 0.025f});
    dark.append(rod(0.0060f, 0.004f, 12, {0.0f, 0.028f, 0.2445f}));
    w.mesh(gun, kBore, dark);
    MeshPart poly = side({{-0.080f, -0.005f}, {0.030f, -0.005f}, {0.025f, -0.035f}, {-0.020f, -0.040f}, {-0.060f, -0.035f}, {-0.080f, -0.020f}}, 0.019f, 0.004f);
    poly.append(side({{-0.030f, -0.030f}, {-0.068f, -0.030f}, {-0.090f, -0.115f}, {-0.055f, -0.118f}}, 0.016f, 0.006f));
    poly.append(tube({{0, -0.035f, -0.028f}, {0, -0.052f, -0.020f}, {0, -0.056f, 0.005f}, {0, -0.050f, 0.022f}, {0, -0.035f, 0.025f}}, 0.0035f, 8));
    poly.append(side({{0.100f, -0.005f}, {0.150f, -0.005f}, {0.150f, -0.020f}, {0.140f, -0.028f}, {0.137f, -0.105f}, {0.108f, -0.108f},
                      {0.110f, -0.028f}, {0.100f, -0.020f}},
                     0.014f, 0.005f));
    w.mesh(gun, kPolymer, poly);
    const int trigger = w.part("Trigger", {0.0f, -0.030f, 0.000f});
    w.mesh(trigger, kSteel, tube({{0, 0, 0}, {0, -0.010f, 0.003f}, {0, -0.018f, -0.001f}}, 0.0026f, 6));
    const int bolt = w.part("Bolt", {-0.013f, 0.048f, 0.170f});
    {
        MeshPart lever = tube({{0, 0, 0}, {-0.014f, 0.004f, 0.004f}, {-0.022f, 0.010f, 0.010f}}, 0.0035f, 6);
        lever.append(ellipsoid({0.006f, 0.006f, 0.006f}, 5, 8), translate({-0.024f, 0.012f, 0.012f}));
        w.mesh(bolt, kSteel, lever);
    }
    const int mag = w.part("Magazine", {0.0f, -0.010f, 0.0f});
    w.mesh(mag, kBlued, curvedMagazine({0.060f, 0.010f}, 0.205f, 0.05f, 0.036f, 0.038f, 0.0115f));

    w.restTurn({0.0f, 0.03f, 0.25f}, {0.0f, -6.0f, -3.0f});
    const HandPose right = handAt({0.020f, -0.060f, -0.055f}, {0.0f, -0.26f, 0.96f}, {1.0f, 0.1f, 0.0f}, 1.45f, 0.35f, 0.5f);
    const HandPose left = handAt({-0.018f, -0.058f, 0.120f}, {0.15f, -0.05f, 1.0f}, {-1.0f, 0.1f, 0.0f}, 1.5f, 1.45f, 0.6f);
    w.arms(right, left);
    MagReload r;
    // The gun comes up and rolls while the magazine is changed, so the well under the receiver
    // comes towards the view.
    r.tiltOffset = {-0.06f, 0.11f, 0.06f};
    r.tiltEuler = {-12.0f, -4.0f, -35.0f};
    r.rackOffset = vec3{-0.05f, 0.085f, 0.02f};
    r.rackEuler = vec3{-4.0f, 10.0f, 20.0f};
    r.magSwing = 0.13f;
    r.length = 2.0f;
    r.out = 0.35f;
    r.in = 1.1f;
    r.bolt = 1.55f;
    r.end = 1.85f;
    r.magDown = glm::normalize(vec3(0.0f, -1.0f, 0.08f));
    r.boltPart = "Bolt";
    r.boltTravel = {0.0f, 0.0f, -0.065f};
    r.leftRest = left;
    r.leftMag = handAt({-0.016f, -0.12f, 0.085f}, {0.15f, -0.3f, 1.0f}, {-1.0f, 0.0f, 0.0f}, 1.35f, 1.25f, 0.5f);
    r.leftBolt = handAt({-0.012f, 0.012f, 0.012f}, {0.2f, 0.3f, 1.0f}, {-1.0f, 0.4f, 0.0f}, 1.3f, 1.3f, 0.7f);
    r.right = right;
    const auto fire = [&](float t, float length) {
        Frame f;
        recoil(f, t, length, 0.7f);
        f.parts["Trigger"].euler = vec3(16.0f, 0, 0) * bump(t, 0.0f, 0.012f, length * 0.5f, length);
        return holding(w, f, right, left);
    };
    w.clip("FPSHand|Stand", 2.0f, [&](float t) {
        Frame f;
        breathe(f, t, 2.0f);
        return holding(w, f, right, left);
    });
    w.clip("FPSHand|Draw", 0.5f, [&](float t) {
        Frame f;
        raise(f, t, 0.5f);
        return holding(w, f, right, left);
    });
    w.clip("FPSHand|Fire", 0.1f, [&](float t) { return fire(t, 0.1f); });
    w.clip("FPSHand|FireLast", 0.15f, [&](float t) { return fire(t, 0.15f); });
    w.clip("FPSHand|Reload", 2.0f, [&](float t) { return magReload(w, r, t); });
    return {"models/mp5k.glb", std::move(w.model)};
}

// --- M870 and the kit shotgun ----------------------------------------------------------------------------

struct ShotgunParts {
    HandPose right;
    HandPose leftPump;   ///< pump space
    HandPose leftBelow;  ///< gun space: a shell ready under the loading port
    HandPose leftPort;   ///< gun space: pushing the shell in
    HandPose leftChamber;  ///< gun space: a shell dropped into the ejection port
    float pumpTravel = 0.085f;
};

ShotgunParts shotgunGeometry(Weapon& w, bool kit) {
    const int gun = w.gun();
    const float barrelEnd = kit ? 0.70f : 0.60f;
    const Look& furniture = kit ? kPolymer : kWood;
    MeshPart steel = side({{-0.085f, -0.012f}, {0.180f, -0.012f}, {0.180f, 0.048f}, {0.170f, 0.055f}, {-0.060f, 0.055f}, {-0.085f, 0.040f}}, 0.022f, 0.004f);
    steel.append(rod(0.0115f, barrelEnd - 0.18f, 16, {0.0f, 0.036f, 0.18f}));
    steel.append(block({0.0f, 0.0495f, 0.18f + (barrelEnd - 0.18f) * 0.5f}, {0.0032f, 0.0016f, (barrelEnd - 0.19f) * 0.5f}));
    steel.append(ellipsoid({0.0022f, 0.0022f, 0.0022f}, 4, 6), translate({0.0f, 0.053f, barrelEnd - 0.01f}));
    const float tubeEnd = barrelEnd - 0.045f;
    steel.append(rod(0.011f, tubeEnd - 0.18f, 14, {0.0f, 0.006f, 0.18f}));
    {
        MeshPart cap;
        cap.append(lathe({{0.0f, 0.0f}, {0.0125f, 0.0f}, {0.0125f, 0.018f}, {0.009f, 0.026f}, {0.0f, 0.027f}}, 14), translate({0.0f, 0.006f, tubeEnd}));
        steel.append(cap);
    }
    steel.append(block({0.0f, 0.021f, tubeEnd - 0.012f}, {0.012f, 0.019f, 0.007f}, 0.002f));  // barrel clamp
    steel.append(tube({{0, -0.012f, -0.030f}, {0, -0.035f, -0.025f}, {0, -0.040f, 0.005f}, {0, -0.033f, 0.025f}, {0, -0.012f, 0.030f}}, 0.004f, 8));
    w.mesh(gun, kit ? kBlued : kSteel, steel);
    MeshPart dark = block({0.0215f, 0.031f, 0.090f}, {0.0015f, 0.010f, 0.035f});   // ejection port
    dark.append(block({0.0f, -0.0125f, 0.085f}, {0.015f, 0.0015f, 0.045f}));        // loading port
    dark.append(rod(0.0085f, 0.003f, 12, {0.0f, 0.036f, barrelEnd - 0.0015f}));
    dark.append(block({0.0f, -0.027f, -0.327f}, {0.0205f, 0.060f, 0.010f}, 0.004f)); // recoil pad
    w.mesh(gun, kit ? kRubber : kBore, dark);
    MeshPart stock;
    if (kit) {
        // Pistol grip, wrist and butt as three convex pieces: the chamfer's inset folded over itself
        // in the one concave outline's narrow corner and left the grip with a face turned inwards.
        stock = side({{-0.085f, -0.012f}, {-0.090f, -0.050f}, {-0.105f, -0.108f}, {-0.135f, -0.100f}, {-0.100f, -0.016f}}, 0.017f, 0.005f);
        stock.append(side({{-0.085f, 0.042f}, {-0.085f, -0.012f}, {-0.095f, -0.060f}, {-0.20f, -0.060f}, {-0.20f, 0.038f}}, 0.019f, 0.006f));
        stock.append(side({{-0.20f, 0.038f}, {-0.20f, -0.060f}, {-0.316f, -0.085f}, {-0.316f, 0.032f}}, 0.019f, 0.006f));
    } else {
        stock = side({{-0.085f, 0.042f}, {-0.085f, -0.012f}, {-0.10f, -0.022f}, {-0.14f, -0.035f}, {-0.20f, -0.055f}, {-0.316f, -0.085f},
                      {-0.316f, 0.030f}, {-0.20f, 0.036f}, {-0.12f, 0.042f}},
                     0.019f, 0.006f);
        stock.scaleUvs(3.0f);
    }
    w.mesh(gun, furniture, stock);
    const int trigger = w.part("Trigger", {0.0f, -0.012f, 0.000f});
    w.mesh(trigger, kSteel, tube({{0, 0, 0}, {0, -0.011f, 0.003f}, {0, -0.020f, -0.001f}}, 0.0028f, 6));
    // The pump: a ribbed forend round the magazine tube with the action bars that run into the receiver.
    const float pumpZ = kit ? 0.34f : 0.30f;
    const int pump = w.part("Pump", {0.0f, 0.006f, pumpZ});
    {
        std::vector<vec2> profile{{0.0f, -0.075f}, {0.019f, -0.075f}};
        for (int i = 0; i < 7; ++i) {
            const float z = -0.065f + 0.02f * static_cast<float>(i);
            profile.push_back({0.0215f, z});
            profile.push_back({0.0235f, z + 0.004f});
            profile.push_back({0.0235f, z + 0.012f});
            profile.push_back({0.0215f, z + 0.016f});
        }
        profile.push_back({0.019f, 0.075f});
        profile.push_back({0.0f, 0.075f});
        MeshPart forend;
        forend.append(lathe(profile, 16), glm::scale(glm::mat4(1.0f), vec3(1.0f, 0.92f, 1.0f)));
        if (!kit) forend.scaleUvs(3.0f);
        w.mesh(pump, furniture, forend);
        MeshPart bars = block({0.0125f, 0.012f, -0.135f}, {0.0015f, 0.003f, 0.065f});
        bars.append(block({-0.0125f, 0.012f, -0.135f}, {0.0015f, 0.003f, 0.065f}));
        w.mesh(pump, kSteel, bars);
    }
    ShotgunParts p;
    // The stock's wrist is thin: the grip fingers curl tighter to close round it.
    p.right = handAt({0.021f, -0.006f, -0.118f}, {0.0f, -0.45f, 1.0f}, {1.0f, 0.3f, 0.0f}, 1.75f, 0.35f, 0.5f);
    if (kit) p.right = handAt({0.017f, -0.055f, -0.112f}, {0.0f, -0.40f, 0.92f}, {1.0f, 0.1f, 0.0f}, 1.45f, 0.35f, 0.5f);
    p.leftPump = handAt({-0.010f, -0.024f, 0.0f}, {1.0f, 0.30f, 0.1f}, {-0.45f, -1.0f, 0.0f}, 1.2f, 1.05f, 0.3f);
    p.leftBelow = handAt({0.0f, -0.075f, 0.075f}, {0.3f, 0.2f, 1.0f}, {-0.2f, -1.0f, 0.0f}, 0.9f, 0.8f, 0.9f);
    p.leftPort = handAt({0.0f, -0.040f, 0.080f}, {0.0f, 0.3f, 1.0f}, {0.0f, -1.0f, 0.0f}, 0.9f, 0.8f, 0.9f);
    p.leftChamber = handAt({0.040f, 0.050f, 0.085f}, {-1.0f, -0.1f, 0.1f}, {0.0f, 1.0f, 0.0f}, 0.9f, 0.8f, 0.9f);
    return p;
}

void addShell(Weapon& w) {
    MeshPart hull, brass;
    hull.append(cylinder(0.0105f, 0.055f, 12), translate({0.0f, 0.0f, 0.012f}));
    brass.append(lathe({{0.0f, 0.0f}, {0.0113f, 0.0f}, {0.0113f, 0.002f}, {0.0107f, 0.003f}, {0.0107f, 0.013f}}, 12));
    // Held between thumb and fingers across the palm, the brass towards the thumb.
    w.hangOnHand("Shell", -1, {0.0f, 0.070f, -0.030f}, eulerQuat({0.0f, -90.0f, 0.0f}));
    // The shell is the last part added: find it by its name to give it geometry.
    const int node = w.model.findNode("Shell");
    w.mesh(node, kShellHull, hull);
    w.mesh(node, kBrass, brass);
}

WeaponModel m870(bool kit) {
    const vec3 cam = kit ? vec3(0.25f, -0.25f, 0.45f) : vec3(0.15f, -0.20f, 0.36f);
    Weapon w(cam);
    const ShotgunParts s = shotgunGeometry(w, kit);
    w.restTurn({0.0f, 0.04f, kit ? 0.7f : 0.6f}, {0.0f, -5.0f, -3.0f});
    const float pumpZ = kit ? 0.34f : 0.30f;
    const glm::mat4 pumpRest = trsMat({0.0f, 0.006f, pumpZ}, glm::quat(1, 0, 0, 0));
    w.arms(s.right, transformed(pumpRest, s.leftPump));
    addShell(w);

    // Raised and rolled while it is loaded, so the loading port under the receiver, the shells
    // going in and the pump's last stroke are in the middle of the view, not at its bottom edge.
    const vec3 tiltOffset = kit ? vec3(-0.03f, 0.07f, 0.08f) : vec3(-0.07f, 0.12f, 0.07f);
    const vec3 tiltEuler = kit ? vec3(-8.0f, 4.0f, -28.0f) : vec3(-12.0f, -4.0f, -34.0f);
    // A frame with the pump at `pumpBack` (0 home, 1 fully back) and the left hand on it.
    const auto onPump = [&](Frame f, float pumpBack) {
        PartPose pump;
        pump.offset = vec3(0, 0, -s.pumpTravel) * pumpBack;
        f.parts["Pump"] = pump;
        f.parts["Shell"].visible = false;
        const glm::mat4 gun = w.gunMatrix(f);
        f.right = transformed(gun, s.right);
        f.left = transformed(gun * trsMat(vec3(0.0f, 0.006f, pumpZ) + pump.offset, glm::quat(1, 0, 0, 0)), s.leftPump);
        return f;
    };
    const auto tilted = [&](Frame f, float amount) {
        f.gunOffset += tiltOffset * amount;
        f.gunEuler += tiltEuler * amount;
        return f;
    };
    const auto fire = [&](float t, float length) {
        Frame f;
        recoil(f, t, length, 1.6f);
        f.parts["Trigger"].euler = vec3(16.0f, 0, 0) * bump(t, 0.0f, 0.015f, 0.1f, 0.2f);
        // The pump runs back at OnPump and home again before the case is out of the way.
        return onPump(f, bump(t, 0.18f, 0.30f, 0.34f, 0.46f));
    };
    if (kit) {
        w.clip("fire", 0.1f, [&](float t) {
            Frame f;
            recoil(f, t, 0.1f, 1.4f);
            return onPump(f, 0.0f);
        });
        // The kit's reload is one clip: tilt, two shells into the port, a pump, back.
        w.clip("reload", 1.4f, [&](float t) {
            Frame f = tilted(Frame{}, ramp(t, 0.0f, 0.2f) * (1.0f - ramp(t, 1.1f, 1.35f)));
            const glm::mat4 gun = w.gunMatrix(f);
            HandPose left = transformed(gun * pumpRest, s.leftPump);
            float pumpBack = bump(t, 1.0f, 1.08f, 1.12f, 1.2f);
            for (int i = 0; i < 2; ++i) {
                const float t0 = 0.2f + 0.38f * static_cast<float>(i);
                const float reachBelow = bump(t, t0, t0 + 0.1f, t0 + 0.3f, t0 + 0.38f);
                const float push = bump(t, t0 + 0.12f, t0 + 0.22f, t0 + 0.26f, t0 + 0.34f);
                HandPose h = blendHands(transformed(gun, s.leftBelow), transformed(gun, s.leftPort), push);
                left = blendHands(left, h, reachBelow);
                if (t >= t0 + 0.02f && t < t0 + 0.24f) f.parts["Shell"].visible = true;
            }
            PartPose pump;
            pump.offset = vec3(0, 0, -s.pumpTravel) * pumpBack;
            f.parts["Pump"] = pump;
            if (f.parts.find("Shell") == f.parts.end()) f.parts["Shell"].visible = false;
            const glm::mat4 pumpNow = gun * trsMat(vec3(0.0f, 0.006f, pumpZ) + pump.offset, glm::quat(1, 0, 0, 0));
            const float onIt = 1.0f - std::max(bump(t, 0.2f, 0.3f, 0.5f, 0.58f), bump(t, 0.58f, 0.68f, 0.88f, 0.96f));
            left = blendHands(left, transformed(pumpNow, s.leftPump), onIt * ramp(t, 0.9f, 1.0f));
            f.right = transformed(gun, s.right);
            f.left = left;
            return f;
        });
        return {"models/kit_shotgun.glb", std::move(w.model)};
    }

    w.clip("FPSHand|Stand", 2.0f, [&](float t) {
        Frame f;
        breathe(f, t, 2.0f);
        return onPump(f, 0.0f);
    });
    w.clip("FPSHand|Draw", 0.6f, [&](float t) {
        Frame f;
        raise(f, t, 0.6f);
        return onPump(f, 0.0f);
    });
    w.clip("FPSHand|Fire", 0.8f, [&](float t) { return fire(t, 0.8f); });
    w.clip("FPSHand|FireLast", 0.8f, [&](float t) { return fire(t, 0.8f); });
    // Reloading: every insert clip starts and ends with the gun rolled and the left hand holding a
    // shell under the loading port, so the inserts chain without a jump.
    const auto belowPort = [&](Frame f) {
        const glm::mat4 gun = w.gunMatrix(f);
        f.right = transformed(gun, s.right);
        f.left = transformed(gun, s.leftBelow);
        return f;
    };
    w.clip("FPSHand|ReloadStart", 0.4f, [&](float t) {
        const float a = ramp(t, 0.0f, 0.35f);
        Frame f = tilted(Frame{}, a);
        Frame onIt = onPump(f, 0.0f);
        Frame below = belowPort(f);
        onIt.left = blendHands(onIt.left, below.left, ramp(t, 0.05f, 0.38f));
        onIt.parts["Shell"].visible = t >= 0.2f;
        return onIt;
    });
    w.clip("FPSHand|ReloadStartEmpty", 1.0f, [&](float t) {
        // The action is open: pump back, a shell dropped into the ejection port at OnAmmoInsertion,
        // the pump home at OnFirstAmmoInsert, then the hand goes under the port for the next.
        Frame f = tilted(Frame{}, ramp(t, 0.0f, 0.3f));
        const float pumpBack = ramp(t, 0.0f, 0.15f) * (1.0f - ramp(t, 0.80f, 0.9f));
        Frame g = onPump(f, pumpBack);
        const glm::mat4 gun = w.gunMatrix(g);
        const HandPose chamber = transformed(gun, s.leftChamber);
        const HandPose below = transformed(gun, s.leftBelow);
        const float toChamber = bump(t, 0.18f, 0.45f, 0.56f, 0.66f);
        const float backToPump = bump(t, 0.66f, 0.75f, 0.90f, 0.98f);
        HandPose left = blendHands(g.left, chamber, toChamber);
        if (t >= 0.9f) left = blendHands(g.left, below, ramp(t, 0.9f, 1.0f));
        else if (t >= 0.56f) left = blendHands(blendHands(chamber, g.left, ramp(t, 0.56f, 0.75f)), g.left, backToPump);
        g.left = left;
        g.parts["Shell"].visible = (t >= 0.18f && t < 0.55f) || t >= 0.96f;
        return g;
    });
    w.clip("FPSHand|ReloadInsert", 0.55f, [&](float t) {
        Frame f = tilted(Frame{}, 1.0f);
        f = belowPort(f);
        const glm::mat4 gun = w.gunMatrix(f);
        // Up to the port, thumb the shell in at OnAmmoInsertion, back down for the next one.
        const float push = bump(t, 0.02f, 0.22f, 0.32f, 0.52f);
        f.left = blendHands(transformed(gun, s.leftBelow), transformed(gun, s.leftPort), push);
        f.gunOffset += vec3(0.0f, 0.004f, 0.0f) * bump(t, 0.26f, 0.3f, 0.3f, 0.36f);
        f.parts["Shell"].visible = t < 0.3f || t >= 0.5f;
        f.parts["Pump"] = PartPose{};
        return f;
    });
    w.clip("FPSHand|ReloadEnd", 0.7f, [&](float t) {
        Frame f = tilted(Frame{}, 1.0f - ramp(t, 0.3f, 0.6f));
        Frame below = belowPort(f);
        Frame g = onPump(f, bump(t, 0.18f, 0.26f, 0.28f, 0.38f));
        g.left = blendHands(below.left, g.left, ramp(t, 0.0f, 0.18f));
        return g;
    });
    return {"models/m870.glb", std::move(w.model)};
}

}  // namespace

std::vector<WeaponModel> buildWeaponModels() {
    std::vector<WeaponModel> out;
    out.push_back(glock(false));
    out.push_back(akm());
    out.push_back(mp5k());
    out.push_back(m870(false));
    out.push_back(kitRifle());
    out.push_back(m870(true));
    out.push_back(glock(true));
    return out;
}

const std::vector<ClipPlan>& weaponClips(const std::string& file) {
    static const std::map<std::string, std::vector<ClipPlan>> clips{
        {"models/glock.glb",
         {{"FPSHand|Stand", 2.0f}, {"FPSHand|StandEmpty", 2.0f}, {"FPSHand|Draw", 0.45f}, {"FPSHand|Fire", 0.12f}, {"FPSHand|FireLast", 0.15f}, {"FPSHand|Reload", 1.7f}}},
        {"models/akm.glb", {{"FPSHand|Stand", 2.0f}, {"FPSHand|Draw", 0.6f}, {"FPSHand|Fire", 0.15f}, {"FPSHand|FireLast", 0.2f}, {"FPSHand|Reload", 2.4f}}},
        {"models/mp5k.glb", {{"FPSHand|Stand", 2.0f}, {"FPSHand|Draw", 0.5f}, {"FPSHand|Fire", 0.1f}, {"FPSHand|FireLast", 0.15f}, {"FPSHand|Reload", 2.0f}}},
        {"models/m870.glb",
         {{"FPSHand|Stand", 2.0f}, {"FPSHand|Draw", 0.6f}, {"FPSHand|Fire", 0.8f}, {"FPSHand|FireLast", 0.8f}, {"FPSHand|ReloadStart", 0.4f},
          {"FPSHand|ReloadStartEmpty", 1.0f}, {"FPSHand|ReloadInsert", 0.55f}, {"FPSHand|ReloadEnd", 0.7f}}},
        {"models/kit_rifle.glb", {{"fire", 0.1f}, {"reload", 1.4f}}},
        {"models/kit_shotgun.glb", {{"fire", 0.1f}, {"reload", 1.4f}}},
        {"models/kit_pistol.glb", {{"fire", 0.1f}, {"reload", 1.4f}}},
    };
    static const std::vector<ClipPlan> none;
    const auto it = clips.find(file);
    return it == clips.end() ? none : it->second;
}
