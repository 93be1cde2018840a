// tools/assetgen/HumanClips.h — the humanoids' animation clips as pose functions.
//
// Gaits are solved, not keyed by hand: the feet follow stance and swing paths (a planted foot moves
// backward at exactly the walking speed) and the legs reach them by two-bone IK, so the walk
// covers its stride without sliding at rate 1. One-shot clips blend a few key poses with eased
// spherical interpolation.
#pragma once
#include "tools/assetgen/HumanRig.h"

#include <vector>

namespace human {

/// How a zombie carries itself; every variant moves a little differently.
struct Gait {
    float armsForward = 1.0f;  ///< 1: arms reach ahead, 0: they hang and swing
    float lean = 1.0f;         ///< forward stoop multiplier
    float headTilt = 10.0f;    ///< degrees the head lolls to one side
    float limp = 0.0f;         ///< 0–1: the right foot drags
    bool noRightForearm = false;
};

/// Idle, Walk, Run, Attack, HitFront, HitBack, DeathForward, DeathBackward.
std::vector<ClipPlan> zombieClips(const Gait& gait);

/// The gunner's rifle: where the hand holds it, relative to the rifle's own frame (rifle origin at
/// the grip, barrel along +Z).
struct RifleHold {
    glm::quat handInRifle{1, 0, 0, 0};  ///< the right hand's rotation when the rifle is level
    glm::vec3 gripInHand{0.0f};         ///< the grip's position in the hand's frame
    glm::vec3 foregrip{0, 0.01f, 0.24f};  ///< where the left hand holds, in the rifle's frame
};
RifleHold rifleHold();

/// Idle, Aim, Fire, Death.
std::vector<ClipPlan> gunnerClips();

}  // namespace human
