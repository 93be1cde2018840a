// tools/assetgen/ArmRig.h — first-person arms: a small skeleton per side (UpperArm, LowerArm,
// Hand, two bones each for the thumb, the index finger and the other three fingers together),
// skinned sleeves, forearms and gloves, and poses set by where each hand should be.
//
// A pose gives each hand's wrist position and orientation in model space (the hand's local +y
// runs from the wrist to the knuckles, +z out of the back of the hand; for the right hand the thumb
// lies along +x, for the left along −x) and how far the fingers curl. Two-bone IK places the
// elbow (pointing down and out); when a hand is out of reach the shoulder moves towards it, which
// the long sleeve hides behind the camera.
#pragma once
#include "tools/assetgen/ModelKit.h"

#include <array>
#include <string>

struct HandPose {
    glm::vec3 wrist{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    float fingers = 0.9f;  ///< curl of the three outer fingers, radians per joint
    float index = 0.9f;    ///< the index finger (the trigger finger on the right)
    float thumb = 0.5f;
};

/// A hand whose palm rests on `contact` with its fingers along `fingers` and the back of the hand
/// facing `back` (both in model space; they need not be exactly perpendicular).
HandPose handAt(const glm::vec3& contact, const glm::vec3& fingers, const glm::vec3& back, float curl = 1.2f,
                float index = 1.2f, float thumb = 0.6f);
/// A blend of two hand poses (positions linearly, rotations by slerp, curls linearly).
HandPose blendHands(const HandPose& a, const HandPose& b, float t);

struct ArmLooks {
    Look sleeve;
    Look skin;
    Look glove;
};

class ArmRig {
public:
    /// Builds the skeleton and skinned geometry in `model`, bound in the given pose. Shoulders are
    /// in model space. The arms' root node is "Arms".
    ArmRig(Model& model, const glm::vec3& rightShoulder, const glm::vec3& leftShoulder, const HandPose& right,
           const HandPose& left, const ArmLooks& looks);

    /// Keys every arm bone for `clip` at `time`.
    void key(const std::string& clip, float time, const HandPose& right, const HandPose& left);
    /// The model-space transform of a hand in a pose (to hang props, e.g. a shell, off it).
    int handNode(int side) const { return m_sides[side > 0 ? 0 : 1].hand; }

private:
    struct Side {
        int sign = 1;  ///< +1 right, −1 left
        glm::vec3 shoulder{0.0f};
        int upper = -1, lower = -1, hand = -1;
        std::array<int, 6> fingers{};  ///< Thumb1, Thumb2, Index1, Index2, Fingers1, Fingers2
        std::array<glm::quat, 3> fingerBase{};
    };
    struct Solved {
        glm::vec3 shoulder;
        glm::quat upper, lower, hand;  ///< local rotations
        std::array<glm::quat, 6> fingers;
    };

    Solved solve(const Side& side, const HandPose& pose) const;
    void build(Side& side, const HandPose& pose, const ArmLooks& looks);

    Model& m_model;
    std::array<Side, 2> m_sides;
    std::vector<int> m_joints;
};
