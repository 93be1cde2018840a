// tools/assetgen/HumanClips.cpp — zombie and gunner clips.
#include "tools/assetgen/HumanClips.h"

#include <algorithm>
#include <cmath>

namespace human {

namespace {

constexpr float kTau = 6.28318530718f;

float smooth01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

glm::vec3 mirrorX(glm::vec3 v, float side) { return {v.x * side, v.y, v.z}; }

Pose blend(const Pose& a, const Pose& b, float w) {
    Pose p;
    for (std::size_t i = 0; i < BoneCount; ++i) p.local[i] = glm::normalize(glm::slerp(a.local[i], b.local[i], w));
    p.hipsOffset = glm::mix(a.hipsOffset, b.hipsOffset, w);
    return p;
}

/// Eased interpolation through key poses at increasing times; held after the last.
Pose keyed(const std::vector<std::pair<float, Pose>>& keys, float t) {
    if (t <= keys.front().first) return keys.front().second;
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first) {
            const float w = (t - keys[i - 1].first) / (keys[i].first - keys[i - 1].first);
            return blend(keys[i - 1].second, keys[i].second, smooth01(w));
        }
    return keys.back().second;
}

const glm::vec3& rest(int bone) { return skeleton()[static_cast<std::size_t>(bone)].head; }

/// Stoop, spine curl and head carriage.
void carriage(Pose& p, float hipsPitch, float spinePitch, float chestPitch, float neckPitch, float headPitch, float headRoll,
              float yaw = 0.0f, float jaw = 8.0f) {
    p.local[Hips] = euler(hipsPitch, yaw * 0.4f, 0);
    p.local[Spine] = euler(spinePitch, yaw * 0.3f, 0);
    p.local[Chest] = euler(chestPitch, yaw * 0.3f, 0);
    p.local[Neck] = euler(neckPitch, 0, headRoll * 0.4f);
    p.local[Head] = euler(headPitch, 0, headRoll * 0.6f);
    p.local[Jaw] = euler(jaw, 0, 0);
}

/// Feet at model-space ankle targets, knees bending forward, soles at the given pitch (degrees,
/// positive tips the toes down).
void legs(Pose& p, const glm::vec3& leftAnkle, const glm::vec3& rightAnkle, float leftPitch, float rightPitch) {
    reach(p, LeftUpperLeg, leftAnkle, glm::vec3(0.05f, 0, 1));
    reach(p, RightUpperLeg, rightAnkle, glm::vec3(-0.05f, 0, 1));
    const glm::vec3 sole = skeleton()[LeftFoot].tail - skeleton()[LeftFoot].head;
    pointBone(p, LeftFoot, glm::angleAxis(glm::radians(leftPitch), glm::vec3(1, 0, 0)) * sole);
    pointBone(p, RightFoot, glm::angleAxis(glm::radians(rightPitch), glm::vec3(1, 0, 0)) * sole);
}

/// Both arms along model-space directions (upper arm, forearm, hand) for side +1 (left) / -1.
void arm(Pose& p, float side, const glm::vec3& upper, const glm::vec3& fore, const glm::vec3& hand) {
    const int ua = side > 0 ? LeftUpperArm : RightUpperArm;
    pointBone(p, ua, mirrorX(upper, side));
    pointBone(p, ua + 1, mirrorX(fore, side));
    pointBone(p, ua + 2, mirrorX(hand, side));
}

/// Ankles planted where the rest pose has them, the hips lowered by `crouch`.
void stand(Pose& p, float crouch, float spread = 0.02f) {
    p.hipsOffset += glm::vec3(0, -crouch, 0);
    legs(p, rest(LeftFoot) + glm::vec3(spread, 0, 0.03f), rest(RightFoot) + glm::vec3(-spread, 0, -0.03f), 0, 0);
}

struct FootPath {
    glm::vec3 ankle;
    float pitch;
};

/// One foot of a gait: stance for the first `stance` of the cycle, moving backward from +reach to
/// -reach at constant speed, then a swing forward with the given lift.
FootPath footPath(float phase, float stance, float reachFront, float reachBack, float lift, float x) {
    FootPath f;
    const float ankleY = rest(LeftFoot).y;
    if (phase < stance) {
        const float s = phase / stance;
        f.ankle = {x, ankleY, reachFront - (reachFront + reachBack) * s};
        // Heel strike with toes up, flat, then the heel peels off before toe-off.
        f.pitch = s < 0.15f ? -12.0f * (1.0f - s / 0.15f) : s > 0.7f ? 25.0f * (s - 0.7f) / 0.3f : 0.0f;
        if (s > 0.7f) f.ankle.y += 0.06f * (s - 0.7f) / 0.3f;  // heel rises as the foot rolls over the toes
    } else {
        const float s = (phase - stance) / (1.0f - stance);
        const float heel = 0.06f * (1.0f - smooth01(s / 0.3f));  // the heel's height at toe-off, let down
        f.ankle = {x, ankleY + heel + lift * std::sin(s * 3.14159265f), -reachBack + (reachFront + reachBack) * smooth01(s)};
        f.pitch = 25.0f * (1.0f - smooth01(s / 0.4f)) + 8.0f * std::sin(s * 3.14159265f) - 12.0f * smooth01((s - 0.7f) / 0.3f);
    }
    return f;
}

Pose gaitPose(const Gait& g, float u, bool run) {
    // u in [0, 1): one cycle = two steps. The left foot strikes at u = 0, the right at 0.5.
    Pose p;
    const float stance = run ? 0.32f : 0.6f;
    const float length = run ? 0.8f : 1.2f, speed = run ? 3.0f : 1.0f;
    const float travel = stance * length * speed;  // how far a planted foot moves back
    const float front = travel * 0.5f + 0.02f, back = travel - front;
    const float bob = run ? 0.035f : 0.018f;
    // Lowest as a heel strikes (both feet down, legs spread), highest over the planted foot.
    p.hipsOffset = {0.022f * std::sin(u * kTau), (run ? -0.12f : -0.095f) - bob * std::cos(u * 2 * kTau), 0};
    if (!run && g.limp > 0) p.hipsOffset.y -= g.limp * 0.02f * std::max(0.0f, std::sin((u - 0.5f) * kTau));
    const float twist = (run ? 10.0f : 7.0f) * std::sin(u * kTau);
    const float lean = (run ? 14.0f : 6.0f) * g.lean;
    carriage(p, lean * 0.6f, lean * 0.5f, lean * 0.7f + 2.0f * std::cos(u * 2 * kTau), -lean * 0.9f - 4.0f, -6.0f, g.headTilt, twist,
             12.0f + 5.0f * std::sin(u * 2 * kTau));
    p.local[Hips] = p.local[Hips] * euler(0, 0, 3.0f * std::sin(u * kTau));
    p.local[Chest] = p.local[Chest] * euler(0, -twist * 1.6f, 0);
    const FootPath l = footPath(u, stance, front, back, run ? 0.17f : 0.08f, rest(LeftFoot).x + 0.01f);
    float ur = u + 0.5f;
    if (ur >= 1.0f) ur -= 1.0f;
    const FootPath r = footPath(ur, stance, front, back, (run ? 0.17f : 0.08f) * (1.0f - 0.6f * g.limp), rest(RightFoot).x - 0.01f);
    legs(p, l.ankle, r.ankle, l.pitch, r.pitch);
    // Arms: reaching zombies hold them out and bob; slack ones swing against the legs.
    const float swing = std::sin(u * kTau) * (run ? 0.6f : 0.35f);
    for (float side : {1.0f, -1.0f}) {
        const float s = side > 0 ? -swing : swing;  // the left arm swings with the right leg
        const float f = g.armsForward;
        const glm::vec3 upper = glm::mix(glm::vec3(0.18f, -1.0f, 0.1f + s), glm::vec3(0.16f, -0.25f + 0.05f * s, 1.0f), f);
        const glm::vec3 fore = glm::mix(glm::vec3(0.06f, -1.0f, 0.35f + s * 1.3f), glm::vec3(0.05f, -0.12f + 0.1f * s, 1.0f), f);
        const glm::vec3 hand = glm::mix(glm::vec3(0.0f, -1.0f, 0.3f), glm::vec3(0.0f, -0.8f, 1.0f), f);
        if (side < 0 && g.noRightForearm) arm(p, side, glm::mix(upper, glm::vec3(0.3f, -1.0f, 0.2f), 0.5f), glm::vec3(0.1f, -1, 0.4f), hand);
        else arm(p, side, upper, fore, hand);
    }
    return p;
}

Pose idlePose(const Gait& g, float u) {
    Pose p;
    const float sway = std::sin(u * kTau);
    p.hipsOffset = {0.02f * sway, 0, 0.008f * std::cos(u * kTau)};
    carriage(p, 3.0f * g.lean, 5.0f * g.lean, 6.0f * g.lean + 2.0f * std::sin(u * 2 * kTau), -6.0f, 4.0f + 5.0f * std::sin(u * kTau + 1.0f),
             g.headTilt + 6.0f * std::sin(u * kTau), 6.0f * sway, 14.0f + 8.0f * std::sin(u * 2 * kTau));
    stand(p, 0.035f);
    const float f = g.armsForward * 0.6f;
    for (float side : {1.0f, -1.0f}) {
        const float s = 0.08f * std::sin(u * kTau + side);
        arm(p, side, glm::mix(glm::vec3(0.2f, -1.0f, 0.15f + s), glm::vec3(0.15f, -0.45f, 1.0f), f),
            glm::mix(glm::vec3(0.08f, -1.0f, 0.35f + s), glm::vec3(0.05f, -0.35f, 1.0f), f), glm::vec3(0, -1.0f, 0.5f));
    }
    return p;
}

Pose attackKey(const Gait& g, int k) {
    // 0 guard, 1 wind-up (arms high), 2 strike (both arms slam forward and down, ~0.5 s), 3 follow-through.
    Pose p;
    static const float spine[4] = {4, -6, 18, 24};
    static const float hipsZ[4] = {0, -0.03f, 0.08f, 0.06f};
    p.hipsOffset = {0, -0.05f - (k >= 2 ? 0.04f : 0.0f), hipsZ[k]};
    carriage(p, spine[k] * 0.4f * g.lean, spine[k] * 0.5f, spine[k] * 0.6f, -spine[k] * 0.4f, k == 1 ? -12.0f : 6.0f, g.headTilt, 0,
             k == 1 ? 30.0f : 18.0f);
    legs(p, rest(LeftFoot) + glm::vec3(0.02f, 0, 0.18f), rest(RightFoot) + glm::vec3(-0.02f, 0, -0.12f), 0, 0);
    for (float side : {1.0f, -1.0f}) {
        switch (k) {
        case 0: arm(p, side, {0.15f, -0.35f, 1.0f}, {0.05f, -0.25f, 1.0f}, {0, -0.8f, 1.0f}); break;
        case 1: arm(p, side, {0.25f, 1.0f, 0.35f}, {0.1f, 1.0f, -0.2f}, {0, 1.0f, -0.4f}); break;
        case 2: arm(p, side, {0.1f, -0.1f, 1.0f}, {0.0f, -0.45f, 1.0f}, {0, -1.0f, 0.6f}); break;
        default: arm(p, side, {0.12f, -0.8f, 0.6f}, {0.05f, -1.0f, 0.3f}, {0, -1.0f, 0.2f}); break;
        }
    }
    return p;
}

Pose hitKey(const Gait& g, bool front, int k) {
    Pose p = idlePose(g, 0.0f);
    if (k == 1) {
        const float s = front ? -1.0f : 1.0f;  // from the front the chest is knocked back
        p.local[Spine] = p.local[Spine] * euler(12.0f * s, 0, 4.0f);
        p.local[Chest] = p.local[Chest] * euler(14.0f * s, 6.0f, 0);
        p.local[Neck] = p.local[Neck] * euler(-10.0f * s, 0, 0);
        p.local[Head] = p.local[Head] * euler(-16.0f * s, 0, 8.0f);
        p.local[Jaw] = euler(28.0f, 0, 0);
        for (float side : {1.0f, -1.0f})
            arm(p, side, {0.45f, -0.5f, front ? -0.2f : 0.6f}, {0.3f, -0.3f, front ? 0.2f : 1.0f}, {0.2f, -1.0f, 0.3f});
    }
    return p;
}

std::vector<std::pair<float, Pose>> deathKeys(const Gait& g, bool forward) {
    const float s = forward ? 1.0f : -1.0f;
    std::vector<std::pair<float, Pose>> keys;
    keys.push_back({0.0f, idlePose(g, 0.0f)});
    Pose buckle;
    buckle.hipsOffset = {0, -0.28f, 0.05f * s};
    carriage(buckle, 10.0f * s, 12.0f * s, 10.0f * s, forward ? 10.0f : -15.0f, forward ? 20.0f : -25.0f, g.headTilt * 2, 10.0f, 30.0f);
    legs(buckle, rest(LeftFoot) + glm::vec3(0.03f, 0, 0.05f), rest(RightFoot) + glm::vec3(-0.03f, 0, -0.02f), 0, 0);
    for (float side : {1.0f, -1.0f}) arm(buckle, side, {0.35f, -1.0f, 0.3f * s}, {0.2f, -1.0f, 0.4f}, {0.1f, -1.0f, 0.2f});
    keys.push_back({0.35f, buckle});
    Pose fall;
    fall.hipsOffset = {0.02f, -0.55f, 0.35f * s};
    fall.local[Hips] = euler(55.0f * s, 8.0f, 0);
    fall.local[LeftUpperLeg] = euler(-35.0f * s, 0, 0);
    fall.local[LeftLowerLeg] = euler(40.0f, 0, 0);
    fall.local[RightUpperLeg] = euler(-20.0f * s, 0, 0);
    fall.local[RightLowerLeg] = euler(25.0f, 0, 0);
    fall.local[Spine] = euler(5.0f * s, 0, 0);
    fall.local[Head] = euler(forward ? -20.0f : 25.0f, 0, 10.0f);
    fall.local[Jaw] = euler(30.0f, 0, 0);
    keys.push_back({0.75f, fall});
    for (float side : {1.0f, -1.0f}) {
        Pose& f = keys.back().second;
        arm(f, side, forward ? glm::vec3(0.5f, -0.6f, 0.7f) : glm::vec3(0.7f, 0.3f, -0.4f),
            forward ? glm::vec3(0.3f, -0.8f, 0.5f) : glm::vec3(0.8f, 0.0f, -0.3f), glm::vec3(0.3f, -1.0f, 0.2f));
    }
    // Down: the body lies along the ground (hips pitched a right angle), face down or up, head
    // turned to one side, limbs splayed on the floor.
    Pose down;
    const float hipsHeight = forward ? 0.16f : 0.13f;
    down.hipsOffset = glm::vec3(0.03f, hipsHeight, 0.58f * s) - rest(Hips);
    down.local[Hips] = euler(88.0f * s, 6.0f, forward ? 4.0f : -3.0f);
    down.local[Spine] = euler(2.0f * s, 0, 0);
    down.local[Chest] = euler(0, 0, 0);
    down.local[Neck] = euler(0, forward ? 35.0f : 20.0f, 0);
    down.local[Head] = euler(forward ? -8.0f : 5.0f, forward ? 40.0f : 25.0f, forward ? 0.0f : 10.0f);
    down.local[Jaw] = euler(forward ? 10.0f : 26.0f, 0, 0);
    down.local[LeftUpperLeg] = euler(forward ? -3.0f : 10.0f, 0, -8.0f);
    down.local[LeftLowerLeg] = euler(forward ? 6.0f : 14.0f, 0, 0);
    down.local[RightUpperLeg] = euler(forward ? 2.0f : -25.0f, 0, 6.0f);
    down.local[RightLowerLeg] = euler(forward ? 10.0f : 50.0f, 0, 0);
    down.local[LeftFoot] = euler(forward ? 60.0f : 40.0f, 0, 0);
    down.local[RightFoot] = euler(forward ? 55.0f : 20.0f, 0, 0);
    for (float side : {1.0f, -1.0f}) {
        // Along the floor: forward lying puts the head along +Z, backward along -Z.
        const glm::vec3 up = forward ? glm::vec3(0.75f, -0.06f, 0.45f + 0.2f * side) : glm::vec3(0.8f, -0.05f, -0.5f + 0.2f * side);
        const glm::vec3 fo = forward ? glm::vec3(0.3f, -0.05f, 0.9f) : glm::vec3(0.9f, -0.03f, 0.1f);
        arm(down, side, up, fo, fo + glm::vec3(0, -0.1f, 0));
    }
    keys.push_back({1.0f, down});
    Pose settle = down;
    settle.hipsOffset.y += 0.02f;
    settle.local[Head] = settle.local[Head] * euler(-6.0f, 0, 0);
    keys.push_back({1.12f, settle});
    keys.push_back({1.3f, down});
    keys.push_back({2.0f, down});
    return keys;
}

std::vector<int> upperBody() {
    return {Spine, Chest, Neck, Head, Jaw, LeftShoulder, LeftUpperArm, LeftLowerArm, LeftHand, RightShoulder, RightUpperArm, RightLowerArm, RightHand};
}

}  // namespace

std::vector<ClipPlan> zombieClips(const Gait& g) {
    std::vector<ClipPlan> clips;
    clips.push_back({"Idle", 2.0f, true, [g](float t) { return idlePose(g, t / 2.0f); }, {}, 15.0f});
    clips.push_back({"Walk", 1.2f, true, [g](float t) { return gaitPose(g, t / 1.2f, false); }, {}, 30.0f});
    clips.push_back({"Run", 0.8f, true, [g](float t) { return gaitPose(g, t / 0.8f, true); }, {}, 30.0f});
    const std::vector<std::pair<float, Pose>> attack = {
        {0.0f, attackKey(g, 0)}, {0.35f, attackKey(g, 1)}, {0.5f, attackKey(g, 2)}, {0.72f, attackKey(g, 3)}, {1.2f, attackKey(g, 0)}};
    clips.push_back({"Attack", 1.2f, false, [attack](float t) { return keyed(attack, t); }, {}, 30.0f});
    for (bool front : {true, false}) {
        const std::vector<std::pair<float, Pose>> hit = {{0.0f, hitKey(g, front, 0)}, {0.08f, hitKey(g, front, 1)}, {0.4f, hitKey(g, front, 0)}};
        clips.push_back({front ? "HitFront" : "HitBack", 0.4f, false, [hit](float t) { return keyed(hit, t); }, upperBody(), 30.0f});
    }
    for (bool forward : {true, false}) {
        const std::vector<std::pair<float, Pose>> death = deathKeys(g, forward);
        clips.push_back({forward ? "DeathForward" : "DeathBackward", 2.0f, false, [death](float t) { return keyed(death, t); }, {}, 20.0f});
    }
    return clips;
}

RifleHold rifleHold() {
    RifleHold h;
    // A pistol-grip hold: the hand's segment points down and forward along the grip, the palm
    // facing left (glTF +X) around it.
    const glm::vec3 restDir = skeleton()[RightHand].tail - skeleton()[RightHand].head;
    const glm::quat toGrip = arc(restDir, glm::vec3(0, -0.55f, 0.45f));
    h.handInRifle = glm::normalize(glm::angleAxis(glm::radians(-20.0f), glm::normalize(glm::vec3(0, -0.55f, 0.45f))) * toGrip);
    h.gripInHand = glm::inverse(h.handInRifle) * glm::vec3(0.012f, -0.055f, 0.03f);  // from the wrist to the grip
    return h;
}

namespace {

/// Holds the rifle with its grip at `grip` and its frame rotated by `aim` (identity: level, barrel
/// along +Z); both hands on it.
void holdRifle(Pose& p, const glm::vec3& grip, const glm::quat& aim) {
    const RifleHold h = rifleHold();
    const glm::quat hand = aim * h.handInRifle;
    const glm::vec3 wrist = grip - hand * h.gripInHand;
    reach(p, RightUpperArm, wrist, glm::vec3(-0.6f, -0.6f, -0.2f));
    orientBone(p, RightHand, hand);
    const glm::vec3 fore = grip + aim * h.foregrip;
    const glm::vec3 leftWrist = fore + aim * glm::vec3(0.01f, -0.06f, -0.03f);
    reach(p, LeftUpperArm, leftWrist, glm::vec3(0.3f, -1.0f, 0.0f));
    orientBone(p, LeftHand, aim * arc(skeleton()[LeftHand].tail - skeleton()[LeftHand].head, glm::vec3(-0.5f, -0.3f, 0.6f)));
}

Pose gunnerStance(float breathe, float sway) {
    Pose p;
    p.hipsOffset = {0.01f * sway, -0.03f, 0};
    p.local[Hips] = euler(2.0f, 25.0f, 0);
    p.local[Spine] = euler(3.0f + breathe, -10.0f, 0);
    p.local[Chest] = euler(4.0f + breathe, -20.0f, 0);
    p.local[Neck] = euler(-2.0f, 12.0f, 0);
    p.local[Head] = euler(-3.0f, 10.0f, 6.0f);
    legs(p, rest(LeftFoot) + glm::vec3(0.04f, 0, 0.16f), rest(RightFoot) + glm::vec3(-0.06f, 0, -0.14f), 0, 0);
    return p;
}

Pose gunnerAim(float recoil, float breathe) {
    Pose p = gunnerStance(breathe, 0);
    const glm::quat aim = glm::angleAxis(glm::radians(-4.0f * recoil), glm::vec3(1, 0, 0));
    holdRifle(p, glm::vec3(-0.15f, 1.25f, 0.20f - 0.035f * recoil), aim);
    p.local[Head] = p.local[Head] * euler(8.0f, 0, 8.0f);  // cheek down on the stock
    return p;
}

Pose gunnerIdle(float u) {
    Pose p = gunnerStance(1.5f * std::sin(u * kTau), std::sin(u * kTau));
    const glm::quat low = glm::angleAxis(glm::radians(-35.0f), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(38.0f), glm::vec3(1, 0, 0));
    holdRifle(p, glm::vec3(-0.12f, 1.08f + 0.005f * std::sin(u * kTau), 0.18f), low);
    return p;
}

}  // namespace

std::vector<ClipPlan> gunnerClips() {
    std::vector<ClipPlan> clips;
    clips.push_back({"Idle", 2.0f, true, [](float t) { return gunnerIdle(t / 2.0f); }, {}, 15.0f});
    clips.push_back({"Aim", 1.0f, true, [](float t) { return gunnerAim(0, 1.0f * std::sin(t * kTau)); }, {}, 15.0f});
    // One shot of the gunners' 240 rounds a minute: a sharp kick, then settling back on target.
    clips.push_back({"Fire", 0.25f, true,
                     [](float t) {
                         const float kick = t < 0.03f ? t / 0.03f : std::exp(-(t - 0.03f) * 22.0f) * (1.0f - smooth01((t - 0.15f) / 0.1f));
                         return gunnerAim(kick, 0);
                     },
                     {}, 60.0f});
    const Gait soldier{0.0f, 0.3f, 0.0f, 0.0f, false};
    std::vector<std::pair<float, Pose>> death = deathKeys(soldier, false);
    death.front().second = gunnerAim(0, 0);
    clips.push_back({"Death", 2.0f, false, [death](float t) { return keyed(death, t); }, {}, 20.0f});
    return clips;
}

}  // namespace human
