// tools/assetgen/HumanRig.cpp — skeleton table, forward and inverse kinematics, clip sampling.
#include "tools/assetgen/HumanRig.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace human {

namespace {

// The arms hang 40° out from the body: direction of the arm chain, glTF +X being the left.
constexpr float kArmSin = 0.6428f, kArmCos = 0.7660f;

// Point on the straight rest-pose arm, `along` metres from the shoulder joint, with side +1 or -1
// mirroring x. It drifts forward from z -0.02 to 0 at the fingertip (0.72). The left elbow, at
// 0.29, lands near (0.366, 1.178, -0.012).
constexpr glm::vec3 armPoint(float side, float along) {
    return {side * (0.18f + kArmSin * along), 1.40f - kArmCos * along, -0.02f + 0.02f * along / 0.72f};
}

// Rows are indexed by the bone constants, so both orders must match. A parent must come before its
// children, because solve() and addSkeleton() make a single forward pass. Each limb's three bones
// must stay consecutive, because reach() finds the lower and end bones as upper + 1 and upper + 2.
// Heads and tails are model-space positions in the rest pose, not offsets from the parent.
const std::array<BoneInfo, BoneCount> kSkeleton = {{
    {"Armature", -1, {0, 0, 0}, {0, 0.95f, 0}},
    {"Hips", Armature, {0, 0.95f, 0}, {0, 1.05f, 0}},
    {"Spine", Hips, {0, 1.05f, 0}, {0, 1.25f, -0.01f}},
    {"Chest", Spine, {0, 1.25f, -0.01f}, {0, 1.45f, -0.01f}},
    {"Neck", Chest, {0, 1.45f, -0.01f}, {0, 1.54f, 0}},
    {"Head", Neck, {0, 1.54f, 0}, {0, 1.76f, 0}},
    {"Jaw", Head, {0, 1.585f, 0.02f}, {0, 1.535f, 0.085f}},
    {"LeftShoulder", Chest, {0.03f, 1.41f, -0.01f}, armPoint(1, 0)},
    {"LeftUpperArm", LeftShoulder, armPoint(1, 0), armPoint(1, 0.29f)},
    {"LeftLowerArm", LeftUpperArm, armPoint(1, 0.29f), armPoint(1, 0.55f)},
    {"LeftHand", LeftLowerArm, armPoint(1, 0.55f), armPoint(1, 0.72f)},
    {"RightShoulder", Chest, {-0.03f, 1.41f, -0.01f}, armPoint(-1, 0)},
    {"RightUpperArm", RightShoulder, armPoint(-1, 0), armPoint(-1, 0.29f)},
    {"RightLowerArm", RightUpperArm, armPoint(-1, 0.29f), armPoint(-1, 0.55f)},
    {"RightHand", RightLowerArm, armPoint(-1, 0.55f), armPoint(-1, 0.72f)},
    {"LeftUpperLeg", Hips, {0.10f, 0.91f, 0}, {0.10f, 0.49f, 0}},
    {"LeftLowerLeg", LeftUpperLeg, {0.10f, 0.49f, 0}, {0.10f, 0.08f, 0}},
    {"LeftFoot", LeftLowerLeg, {0.10f, 0.08f, 0}, {0.10f, 0.02f, 0.15f}},
    {"RightUpperLeg", Hips, {-0.10f, 0.91f, 0}, {-0.10f, 0.49f, 0}},
    {"RightLowerLeg", RightUpperLeg, {-0.10f, 0.49f, 0}, {-0.10f, 0.08f, 0}},
    {"RightFoot", RightLowerLeg, {-0.10f, 0.08f, 0}, {-0.10f, 0.02f, 0.15f}},
}};

// World rotation of the bone's parent under the pose as it stands now, or identity for the root.
// It solves the whole skeleton again on each call, so changes just made to ancestors are seen.
glm::quat parentRotation(const Pose& pose, int bone) {
    const int parent = kSkeleton[static_cast<std::size_t>(bone)].parent;
    if (parent < 0) return glm::quat(1, 0, 0, 0);
    return solve(pose).rotation[static_cast<std::size_t>(parent)];
}

}  // namespace

const std::array<BoneInfo, BoneCount>& skeleton() { return kSkeleton; }

// Identity everywhere is the rest pose, since bones carry no rest rotation of their own and their
// axes line up with the model's.
Pose::Pose() { local.fill(glm::quat(1, 0, 0, 0)); }

// Forward kinematics: one pass in table order gives each bone's world head position and rotation
// from its parent's finished result.
WorldPose solve(const Pose& pose) {
    WorldPose w;
    for (std::size_t b = 0; b < BoneCount; ++b) {
        const BoneInfo& info = kSkeleton[b];
        if (info.parent < 0) {
            w.position[b] = info.head;
            w.rotation[b] = pose.local[b];
            continue;
        }
        const std::size_t p = static_cast<std::size_t>(info.parent);
        // The rest offset between the two heads turns with the parent; the bone's own rotation
        // moves only what hangs below it.
        w.position[b] = w.position[p] + w.rotation[p] * (info.head - kSkeleton[p].head);
        // Added after the parent's rotation, so the offset is in model axes. The rest of the body
        // follows, because its positions build on the hips.
        if (b == Hips) w.position[b] += pose.hipsOffset;
        // Normalizing at each level stops rounding errors from building up along a chain.
        w.rotation[b] = glm::normalize(w.rotation[p] * pose.local[b]);
    }
    return w;
}

// Angles are in degrees. The rightmost factor acts first: roll, then pitch, then yaw.
glm::quat euler(float pitchX, float yawY, float rollZ) {
    return glm::angleAxis(glm::radians(yawY), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(pitchX), glm::vec3(1, 0, 0)) *
           glm::angleAxis(glm::radians(rollZ), glm::vec3(0, 0, 1));
}

// Shortest rotation turning one direction onto another. The lengths don't matter, but neither
// vector may be zero.
glm::quat arc(const glm::vec3& from, const glm::vec3& to) {
    const glm::vec3 a = glm::normalize(from), b = glm::normalize(to);
    const float d = glm::dot(a, b);
    if (d > 0.999999f) return glm::quat(1, 0, 0, 0);
    // Opposite directions leave the cross product without an axis, so a half turn about some
    // perpendicular is used. The Y axis steps in when the vector lies along X.
    if (d < -0.999999f) {
        glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), a);
        if (glm::length(axis) < 1e-4f) axis = glm::cross(glm::vec3(0, 1, 0), a);
        return glm::angleAxis(3.14159265f, glm::normalize(axis));
    }
    const glm::vec3 c = glm::cross(a, b);
    // For angle t this is (1 + cos t, axis * sin t), which normalizes to the half-angle
    // quaternion. At 90° it is (1, axis), giving 0.7071 for both parts.
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

// Turns a bone so that its rest head-to-tail line points along a model-space direction. Pose the
// ancestors first: the local rotation is worked out against their current state, and moving them
// later swings this bone too.
void pointBone(Pose& pose, int bone, const glm::vec3& dir, float twistDegrees) {
    const BoneInfo& info = kSkeleton[static_cast<std::size_t>(bone)];
    const glm::vec3 rest = info.tail - info.head;
    const glm::quat parent = parentRotation(pose, bone);
    const glm::vec3 wantLocal = glm::inverse(parent) * glm::normalize(dir);
    // The twist acts first, about the bone's own rest axis, so it rolls the bone without changing
    // where it ends up pointing.
    pose.local[static_cast<std::size_t>(bone)] =
        glm::normalize(arc(rest, wantLocal) * glm::angleAxis(glm::radians(twistDegrees), glm::normalize(rest)));
}

// World rotation is parent * local, so the local part is the parent's inverse times the wanted
// one. As with pointBone(), the ancestors must be final.
void orientBone(Pose& pose, int bone, const glm::quat& world) {
    pose.local[static_cast<std::size_t>(bone)] = glm::normalize(glm::inverse(parentRotation(pose, bone)) * world);
}

// Two-bone inverse kinematics: bends a limb so that the head of its third bone lands on the
// target, with the middle joint pushed toward `pole`. The third bone keeps its local rotation, so
// orient a hand or foot afterwards.
void reach(Pose& pose, int upper, const glm::vec3& target, const glm::vec3& pole) {
    const int lower = upper + 1, end = upper + 2;
    const float l1 = glm::length(kSkeleton[static_cast<std::size_t>(lower)].head - kSkeleton[static_cast<std::size_t>(upper)].head);
    const float l2 = glm::length(kSkeleton[static_cast<std::size_t>(end)].head - kSkeleton[static_cast<std::size_t>(lower)].head);
    const glm::vec3 root = solve(pose).position[static_cast<std::size_t>(upper)];
    glm::vec3 toTarget = target - root;
    float d = glm::length(toTarget);
    const glm::vec3 dir = d > 1e-6f ? toTarget / d : glm::vec3(0, -1, 0);
    // Keeps the triangle solvable. A leg of 0.42 and 0.41 m is held between 0.0101 and about
    // 0.8296 m, so a target farther off is aimed at but not touched, and the knee never quite
    // locks.
    d = std::clamp(d, std::abs(l1 - l2) + 1e-4f, (l1 + l2) * 0.9995f);
    // The middle joint lies in the plane of dir and pole, on pole's side.
    glm::vec3 bendDir = pole - dir * glm::dot(pole, dir);
    // A pole parallel to the limb gives no side to bend to, so forward (+Z) is used with its part
    // along the limb removed.
    if (glm::length(bendDir) < 1e-6f) bendDir = glm::vec3(0, 0, 1) - dir * dir.z;
    bendDir = glm::normalize(bendDir);
    // Law of cosines for the angle between the upper bone and the line to the target. For the leg
    // with d = 0.6 the cosine is 0.731, about 43°.
    const float cosA = std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0f, 1.0f);
    const float a = std::acos(cosA);
    const glm::vec3 mid = root + (dir * std::cos(a) + bendDir * std::sin(a)) * l1;
    const glm::vec3 tip = root + dir * d;
    // The upper bone goes first, because aiming the lower one reads its parent's new rotation from
    // the pose.
    pointBone(pose, upper, mid - root);
    pointBone(pose, lower, tip - mid);
}

gltf::Animation sampleClip(const ClipPlan& plan, const std::array<int, BoneCount>& nodeOfBone) {
    gltf::Animation anim;
    anim.name = plan.name;
    // At least one step, so even a very short clip gets a first and a last key. One second at 30
    // keys per second gives 30 steps and 31 keys.
    const int steps = std::max(1, static_cast<int>(std::lround(plan.length * plan.keysPerSecond)));
    std::vector<Pose> poses;
    std::vector<float> times;
    for (int k = 0; k <= steps; ++k) {
        const float t = k == steps ? plan.length : plan.length * static_cast<float>(k) / static_cast<float>(steps);
        times.push_back(t);
        // A loop's last key is its first, bit for bit, so the seam does not jump.
        poses.push_back(plan.loop && k == steps ? poses.front() : plan.pose(t));
    }
    std::vector<int> bones = plan.bones;
    // An empty list means every bone from the hips on; the root gets no track.
    const bool everything = bones.empty();
    if (everything)
        for (int b = Hips; b < BoneCount; ++b) bones.push_back(b);
    for (int b : bones) {
        gltf::Channel ch{nodeOfBone[static_cast<std::size_t>(b)], gltf::Path::Rotation, gltf::Interpolation::Linear, {}, {}};
        glm::quat prev(1, 0, 0, 0);
        for (std::size_t k = 0; k < poses.size(); ++k) {
            glm::quat q = glm::normalize(poses[k].local[static_cast<std::size_t>(b)]);
            // Keep neighbouring keys in the same hemisphere so interpolation takes the short way.
            if (k > 0 && glm::dot(q, prev) < 0.0f && !(plan.loop && k + 1 == poses.size())) q = -q;
            // Stored values run x, y, z, w while the glm constructor takes w first, hence index 3
            // in front. Reusing the stored first key also keeps its sign, which is why the flip
            // above skips this key.
            if (plan.loop && k + 1 == poses.size()) q = glm::quat(ch.values[3], ch.values[0], ch.values[1], ch.values[2]);
            gltf::appendKey(ch, times[k], q);
            prev = q;
        }
        anim.channels.push_back(std::move(ch));
    }
    if (everything || std::find(bones.begin(), bones.end(), static_cast<int>(Hips)) != bones.end()) {
        gltf::Channel ch{nodeOfBone[Hips], gltf::Path::Translation, gltf::Interpolation::Linear, {}, {}};
        // An animated translation replaces the node's own, so the rest offset of 0.95 m must be
        // part of each key, or the hips would drop to the root.
        const glm::vec3 rest = kSkeleton[Hips].head - kSkeleton[Armature].head;
        for (std::size_t k = 0; k < poses.size(); ++k) gltf::appendKey(ch, times[k], rest + poses[k].hipsOffset);
        anim.channels.push_back(std::move(ch));
    }
    return anim;
}

// Appends one node per bone and returns the node index of each bone. The document may already hold
// nodes, so indices start at `base`.
std::array<int, BoneCount> addSkeleton(gltf::Document& doc) {
    std::array<int, BoneCount> nodes{};
    const int base = static_cast<int>(doc.nodes.size());
    for (std::size_t b = 0; b < BoneCount; ++b) {
        const BoneInfo& info = kSkeleton[b];
        gltf::Node n;
        n.name = info.name;
        // glTF translations are relative to the parent. With no rotations set, the nodes stand in
        // the rest pose.
        n.translation = info.parent < 0 ? info.head : info.head - kSkeleton[static_cast<std::size_t>(info.parent)].head;
        nodes[b] = base + static_cast<int>(b);
        doc.nodes.push_back(n);
        // The parent's node already exists because the table lists it earlier.
        if (info.parent >= 0) doc.nodes[static_cast<std::size_t>(base + info.parent)].children.push_back(nodes[b]);
    }
    doc.sceneRoots.push_back(nodes[Armature]);
    return nodes;
}

gltf::Skin makeSkin(const std::array<int, BoneCount>& nodeOfBone) {
    gltf::Skin skin;
    skin.name = "Skeleton";
    skin.skeleton = nodeOfBone[Armature];
    for (std::size_t b = 0; b < BoneCount; ++b) {
        // Joints follow bone order, so a vertex can use a bone number directly as its joint index.
        skin.joints.push_back(nodeOfBone[b]);
        // Rest bones are unrotated, so the inverse bind matrix only moves the bone's head to the
        // origin. It comes from the table, not the nodes, so posing the nodes later leaves it
        // valid.
        skin.inverseBindMatrices.push_back(glm::translate(glm::mat4(1.0f), -kSkeleton[b].head));
    }
    return skin;
}

}  // namespace human
