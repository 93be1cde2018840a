// tools/assetgen/ArmRig.cpp — see ArmRig.h.
#include "tools/assetgen/ArmRig.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kUpperLength = 0.32f;
constexpr float kLowerLength = 0.30f;
constexpr float kPalmLength = 0.088f;  // wrist to knuckles

// Finger roots in the hand's frame, x given for the right hand (mirrored for the left).
const glm::vec3 kThumbRoot{0.026f, 0.022f, -0.010f};
const glm::vec3 kIndexRoot{0.026f, kPalmLength, 0.0f};
const glm::vec3 kFingersRoot{0.007f, kPalmLength, 0.0f};
constexpr float kProximal = 0.044f;

/// Local +z of a bone turned onto +y: cylinders and lathes are built along z.
const glm::mat4 kZtoY = glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(1, 0, 0));

/// A finger segment along +y: a slightly tapered, round-ended cylinder.
MeshPart fingerSegment(float length, float r0, float r1, bool tip) {
    std::vector<glm::vec2> profile{{0.0f, -r0 * 0.6f}, {r0 * 0.8f, -r0 * 0.35f}, {r0, 0.0f}, {r1, length}};
    if (tip) {
        profile.push_back({r1 * 0.75f, length + r1 * 0.6f});
        profile.push_back({0.0f, length + r1});
    } else {
        profile.push_back({r1 * 0.9f, length + r1 * 0.4f});
        profile.push_back({0.0f, length + r1 * 0.5f});
    }
    MeshPart m;
    m.append(lathe(profile, 8), kZtoY);
    return m;
}

}  // namespace

HandPose handAt(const glm::vec3& contact, const glm::vec3& fingers, const glm::vec3& back, float curl, float index, float thumb) {
    HandPose h;
    h.rotation = frameYZ(fingers, back);
    const glm::mat3 r = glm::mat3_cast(h.rotation);
    // The palm's middle is half a palm from the wrist and one palm-thickness in from the back.
    h.wrist = contact + r[2] * 0.017f - r[1] * (kPalmLength * 0.5f);
    h.fingers = curl;
    h.index = index;
    h.thumb = thumb;
    return h;
}

HandPose blendHands(const HandPose& a, const HandPose& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    HandPose h;
    h.wrist = a.wrist + (b.wrist - a.wrist) * t;
    h.rotation = glm::slerp(a.rotation, b.rotation, t);
    h.fingers = a.fingers + (b.fingers - a.fingers) * t;
    h.index = a.index + (b.index - a.index) * t;
    h.thumb = a.thumb + (b.thumb - a.thumb) * t;
    return h;
}

ArmRig::ArmRig(Model& model, const glm::vec3& rightShoulder, const glm::vec3& leftShoulder, const HandPose& right,
               const HandPose& left, const ArmLooks& looks)
    : m_model(model) {
    m_sides[0].sign = 1;
    m_sides[0].shoulder = rightShoulder;
    m_sides[1].sign = -1;
    m_sides[1].shoulder = leftShoulder;
    const int root = model.node("Arms");
    for (Side& s : m_sides) {
        const float x = static_cast<float>(s.sign);
        // The fingers' rest directions in the hand's frame: the thumb points out and forward from the
        // side of the palm, the others straight on.
        s.fingerBase[0] = frameYZ(glm::vec3(0.75f * x, 0.65f, -0.35f), glm::vec3(0, 0, 1));
        s.fingerBase[1] = glm::quat(1, 0, 0, 0);
        s.fingerBase[2] = glm::quat(1, 0, 0, 0);
        const HandPose& pose = s.sign > 0 ? right : left;
        const Solved rest = solve(s, pose);
        const std::string side = s.sign > 0 ? "Right" : "Left";
        s.upper = model.node(side + "UpperArm", root, rest.shoulder, rest.upper);
        s.lower = model.node(side + "LowerArm", s.upper, glm::vec3(0, kUpperLength, 0), rest.lower);
        s.hand = model.node(side + "Hand", s.lower, glm::vec3(0, kLowerLength, 0), rest.hand);
        const glm::vec3 mirror(x, 1, 1);
        s.fingers[0] = model.node(side + "Thumb1", s.hand, kThumbRoot * mirror, rest.fingers[0]);
        s.fingers[1] = model.node(side + "Thumb2", s.fingers[0], glm::vec3(0, 0.038f, 0), rest.fingers[1]);
        s.fingers[2] = model.node(side + "Index1", s.hand, kIndexRoot * mirror, rest.fingers[2]);
        s.fingers[3] = model.node(side + "Index2", s.fingers[2], glm::vec3(0, kProximal, 0), rest.fingers[3]);
        s.fingers[4] = model.node(side + "Fingers1", s.hand, kFingersRoot * mirror, rest.fingers[4]);
        s.fingers[5] = model.node(side + "Fingers2", s.fingers[4], glm::vec3(0, kProximal, 0), rest.fingers[5]);
    }
    for (Side& s : m_sides) build(s, s.sign > 0 ? right : left, looks);
    model.setJoints(m_joints);
}

ArmRig::Solved ArmRig::solve(const Side& side, const HandPose& pose) const {
    Solved out;
    const float x = static_cast<float>(side.sign);
    const glm::vec3 wrist = pose.wrist;
    glm::vec3 shoulder = side.shoulder;
    const float reach = (kUpperLength + kLowerLength) * 0.985f;
    glm::vec3 toWrist = wrist - shoulder;
    float d = glm::length(toWrist);
    if (d > reach) {
        shoulder = wrist - toWrist / d * reach;
        toWrist = wrist - shoulder;
        d = reach;
    }
    const float minReach = std::abs(kUpperLength - kLowerLength) + 0.02f;
    d = std::max(d, minReach);
    const glm::vec3 u = glm::normalize(toWrist);
    // Law of cosines: the elbow's distance along the shoulder–wrist line and off it.
    const float a = (kUpperLength * kUpperLength - kLowerLength * kLowerLength + d * d) / (2.0f * d);
    const float h = std::sqrt(std::max(0.0f, kUpperLength * kUpperLength - a * a));
    glm::vec3 pole = glm::vec3(0.8f * x, -1.0f, -0.2f);
    pole = pole - u * glm::dot(pole, u);
    pole = glm::length(pole) > 1e-5f ? glm::normalize(pole) : glm::vec3(0, -1, 0);
    const glm::vec3 elbow = shoulder + u * a + pole * h;
    const glm::vec3 handBack = glm::mat3_cast(pose.rotation)[2];
    const glm::quat lowerWorld = frameYZ(wrist - elbow, handBack);
    const glm::quat upperWorld = frameYZ(elbow - shoulder, glm::mat3_cast(lowerWorld)[2]);
    out.shoulder = shoulder;
    out.upper = upperWorld;
    out.lower = glm::normalize(glm::inverse(upperWorld) * lowerWorld);
    out.hand = glm::normalize(glm::inverse(lowerWorld) * pose.rotation);
    const glm::vec3 xAxis(1, 0, 0);
    // Fingers curl towards the palm (−z): a negative turn about the bone's x.
    out.fingers[0] = side.fingerBase[0] * glm::angleAxis(-pose.thumb * 0.8f, xAxis);
    out.fingers[1] = glm::angleAxis(-pose.thumb, xAxis);
    out.fingers[2] = side.fingerBase[1] * glm::angleAxis(-pose.index, xAxis);
    out.fingers[3] = glm::angleAxis(-pose.index * 0.9f, xAxis);
    out.fingers[4] = side.fingerBase[2] * glm::angleAxis(-pose.fingers, xAxis);
    out.fingers[5] = glm::angleAxis(-pose.fingers * 0.9f, xAxis);
    return out;
}

void ArmRig::key(const std::string& clip, float time, const HandPose& right, const HandPose& left) {
    for (const Side& s : m_sides) {
        const Solved p = solve(s, s.sign > 0 ? right : left);
        m_model.keyTranslation(clip, s.upper, time, p.shoulder);
        m_model.keyRotation(clip, s.upper, time, p.upper);
        m_model.keyRotation(clip, s.lower, time, p.lower);
        m_model.keyRotation(clip, s.hand, time, p.hand);
        for (std::size_t i = 0; i < s.fingers.size(); ++i) m_model.keyRotation(clip, s.fingers[i], time, p.fingers[i]);
    }
}

void ArmRig::build(Side& s, const HandPose&, const ArmLooks& looks) {
    const float x = static_cast<float>(s.sign);
    const auto joint = [&](int node) {
        const auto it = std::find(m_joints.begin(), m_joints.end(), node);
        if (it != m_joints.end()) return static_cast<int>(it - m_joints.begin());
        m_joints.push_back(node);
        return static_cast<int>(m_joints.size()) - 1;
    };
    const auto add = [&](int node, const Look& look, MeshPart part) {
        part.bindAll(joint(node));
        MeshPart placed;
        placed.append(part, m_model.restWorld(node));
        placed.joints = part.joints;
        placed.weights = part.weights;
        m_model.addSkinned(look, placed);
    };
    joint(s.upper);
    joint(s.lower);
    joint(s.hand);

    // Upper arm: a jacket sleeve that runs on well behind the shoulder, so an arm stretched
    // forward never shows where it ends.
    {
        MeshPart m;
        m.append(lathe({{0.0f, -0.40f}, {0.060f, -0.40f}, {0.062f, 0.0f}, {0.056f, 0.20f}, {0.052f, kUpperLength},
                        {0.040f, kUpperLength + 0.035f}, {0.0f, kUpperLength + 0.05f}},
                       12),
                 kZtoY);
        add(s.upper, looks.sleeve, m);
    }
    // Forearm: sleeve to halfway, a turned-back cuff, then bare forearm to the wrist.
    {
        MeshPart sleeve;
        sleeve.append(lathe({{0.0f, -0.055f}, {0.040f, -0.045f}, {0.052f, -0.01f}, {0.050f, 0.12f}, {0.054f, 0.125f},
                             {0.054f, 0.16f}, {0.036f, 0.165f}, {0.0f, 0.165f}},
                            12),
                      kZtoY);
        add(s.lower, looks.sleeve, sleeve);
        MeshPart arm;
        arm.append(lathe({{0.0f, 0.14f}, {0.038f, 0.15f}, {0.034f, 0.22f}, {0.026f, kLowerLength - 0.01f},
                          {0.022f, kLowerLength + 0.015f}, {0.0f, kLowerLength + 0.02f}},
                         10),
                   kZtoY * glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 0.8f, 1.0f)));
        add(s.lower, looks.skin, arm);
    }
    // Gloved hand: palm, the wrist's heel, and the back of the hand slightly domed.
    {
        MeshPart hand;
        hand.append(roundedBox({0.040f, 0.046f, 0.015f}, 0.012f, 2), translate({0.0f, 0.046f, 0.0f}));
        hand.append(ellipsoid({0.031f, 0.022f, 0.021f}, 6, 10), translate({0.0f, 0.004f, 0.0f}));
        // The ball of the thumb, on the palm's thumb side.
        hand.append(ellipsoid({0.016f, 0.026f, 0.013f}, 5, 8), translate({0.020f * x, 0.026f, -0.010f}));
        add(s.hand, looks.glove, hand);
    }
    // Fingers: the thumb, the index and three more on one pair of bones. Each finger is a little
    // narrower than its spacing and splays a few degrees, so a grip shows four fingers with
    // grooves between them rather than one block.
    add(s.fingers[0], looks.glove, fingerSegment(0.036f, 0.0105f, 0.0095f, false));
    add(s.fingers[1], looks.glove, fingerSegment(0.030f, 0.0095f, 0.0085f, true));
    add(s.fingers[2], looks.glove, fingerSegment(kProximal, 0.0085f, 0.008f, false));
    add(s.fingers[3], looks.glove, fingerSegment(0.036f, 0.008f, 0.0072f, true));
    {
        MeshPart proximal, distal;
        const float offsets[3] = {0.0f, -0.0195f, -0.038f};
        const float lengths[3] = {1.06f, 0.98f, 0.8f};
        const float radii[3] = {0.0086f, 0.0082f, 0.0074f};
        const float splay[3] = {0.0f, -3.0f, -7.0f};
        for (int i = 0; i < 3; ++i) {
            const float len = lengths[i];
            const glm::mat4 turn = rotateEuler({0.0f, 0.0f, splay[i] * x});
            proximal.append(fingerSegment(kProximal * len, radii[i], radii[i] * 0.95f, false),
                            translate({offsets[i] * x, (len - 1.0f) * 0.01f, 0.0f}) * turn);
            // The distal segment hangs on the same bone end; the splay carries its root sideways.
            const float drift = std::sin(glm::radians(splay[i] * x)) * kProximal * len;
            distal.append(fingerSegment(0.036f * len, radii[i] * 0.93f, radii[i] * 0.82f, true),
                          translate({offsets[i] * x - drift, kProximal * (len - 1.0f), 0.0f}) * turn);
        }
        add(s.fingers[4], looks.glove, proximal);
        add(s.fingers[5], looks.glove, distal);
    }
}
