// tools/assetgen/HumanRig.h — the humanoid skeleton shared by the zombies and the gunners, poses
// on it, and clips sampled from pose functions.
//
// The skeleton stands on the origin facing glTF +Z (+X is its left), in metres, in an A-pose (arms
// 40° out from the body, so the implicit flesh of the arms does not melt into the hips). Every bone
// has the identity as its rest rotation: a bone's local frame at rest is the model's frame, and a
// pose is one local rotation per bone plus the hips' offset from rest.
#pragma once
#include "tools/assetgen/Gltf.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace human {

enum Bone : int {
    Armature,
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    Jaw,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    BoneCount
};

struct BoneInfo {
    const char* name;
    int parent;
    glm::vec3 head;  ///< rest position of the joint (model space)
    glm::vec3 tail;  ///< rest position of the segment's far end (the child joint, or the tip)
};

/// The bone table, in parent-first order.
const std::array<BoneInfo, BoneCount>& skeleton();

struct Pose {
    std::array<glm::quat, BoneCount> local;  ///< local rotation of each bone
    glm::vec3 hipsOffset{0.0f};              ///< the hips' translation from rest
    Pose();
};

/// A posed skeleton's model-space joint positions and rotations.
struct WorldPose {
    std::array<glm::vec3, BoneCount> position;
    std::array<glm::quat, BoneCount> rotation;
};

WorldPose solve(const Pose& pose);

/// Rotation by Euler angles in degrees, applied Y (yaw), then X (pitch), then Z (roll).
glm::quat euler(float pitchX, float yawY, float rollZ);
/// The shortest rotation taking direction a onto direction b.
glm::quat arc(const glm::vec3& a, const glm::vec3& b);

/// Sets bone's local rotation so that its segment points along the model-space direction dir,
/// given the pose of its parents; twist is the rotation about the segment (degrees).
void pointBone(Pose& pose, int bone, const glm::vec3& dir, float twistDegrees = 0.0f);
/// Sets bone's local rotation so its model-space rotation is `world`.
void orientBone(Pose& pose, int bone, const glm::quat& world);
/// Two-bone inverse kinematics: bends upper (and upper + 1) so the joint upper + 2 reaches target,
/// the middle joint bending toward pole (a model-space direction). Out-of-reach targets are
/// approached along the straight limb.
void reach(Pose& pose, int upper, const glm::vec3& target, const glm::vec3& pole);

/// A clip to be sampled: length in seconds, whether it loops (then the last key repeats the first
/// exactly), and the pose at time t in [0, length].
struct ClipPlan {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::function<Pose(float t)> pose;
    std::vector<int> bones;  ///< bones keyed (empty: every bone and the hips' translation)
    float keysPerSecond = 30.0f;
};

/// Samples the plan into channels on the given nodes (nodeOfBone[b] is bone b's node index).
gltf::Animation sampleClip(const ClipPlan& plan, const std::array<int, BoneCount>& nodeOfBone);

/// Adds the skeleton's nodes to doc (Armature first, as a scene root) and returns each bone's node
/// index; skin joints are every bone, in Bone order.
std::array<int, BoneCount> addSkeleton(gltf::Document& doc);
/// The skin over those nodes (inverse bind matrices of the rest pose).
gltf::Skin makeSkin(const std::array<int, BoneCount>& nodeOfBone);

}  // namespace human
