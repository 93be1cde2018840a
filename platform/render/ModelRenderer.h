// platform/render/ModelRenderer.h — draws a model file (glTF 2.0, or anything Assimp reads) at its
// object, posed by the clips its animator's states name.
//
//   {"type": "ModelRenderer", "model": "models/zombie_a.glb",
//    "variants": ["models/zombie_a.glb", "models/zombie_b.glb"], "animator": ".",
//    "castShadows": true, "offset": [0, -0.9, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//    "strideSpeed": 1.0, "hitComponent": "HealthManager", "hitField": "health",
//    "placeholderSize": [0.6, 1.8, 0.4], "player": "Gun/Model"}
//
// The window's renderer loads the model the first time it draws the object (a headless run loads
// none), through the world's Assets, so every object naming a file shares one copy. Everything here
// is drawing only: the pose follows the animator and the object, and nothing of it goes back.
//
// Clips: a state plays the model's clip named like the state, or the one its "clip" field names.
// A state named "Dead" whose model has no "Dead" clip plays "DeathForward" or "DeathBackward",
// chosen when it begins by where the main camera stands (shot from the front, the figure falls on
// its back; seen from behind, on its face), and holds the clip's last pose for as long as the
// state lasts. While the object moves on the ground in a looping state that plays "Walk" (or
// "Run"), the clip's rate follows the measured speed so the feet keep their hold on the ground.
// A decrease of the hit field overlays "HitFront" or "HitBack" when the model has them.
//
// An object moved by an AnimationPlayer instead (the kit's weapons) names it in "player": every
// clip the player plays poses the model's clip of the same name, at the player's time scaled to the
// model clip's length and with the player's weight, over whatever the animator posed (the rest pose
// when there is none); a clip fading in from nothing eases out of the rest pose.
//
// A model that cannot be read, lacks a clip a state needs, or has too many bones is one error line
// naming the file and what is wrong; the object then draws as a magenta box (placeholderSize) and
// the game goes on.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec.h"

template <class T>
class TypeBuilder;
class Animator;
class AnimationPlayer;
class Assets;
class ModelAsset;
struct LocalPose;

class ModelRenderer : public Component {
public:
    ModelRenderer();
    ~ModelRenderer() override;

    static void describe(TypeBuilder<ModelRenderer>& t);

    /// The model file (an asset path); used when `variants` is empty.
    std::string model;
    /// When not empty, the file is picked from these by the object's identity (a choice for the
    /// eye only: the world's random numbers are never drawn).
    std::vector<std::string> variants;
    /// The animator whose states choose the clips; empty: the model stands in its rest pose.
    Ref<Animator> animator;
    /// A clip player whose playing clips pose the model's clips of the same names; empty: none.
    Ref<AnimationPlayer> player;
    bool castShadows = true;
    /// The model's placement in the object's space: metres, Euler degrees, factors.
    Vec3 offset{0, 0, 0};
    Vec3 rotation{0, 0, 0};
    Vec3 scale{1, 1, 1};
    /// Metres per second the "Walk" clip covers at rate 1 ("Run" covers three times as much);
    /// 0 plays them at the controller's rate.
    float strideSpeed = 0;
    /// Type and number field whose decrease is a hit ("HealthManager", "health"); empty for none.
    std::string hitComponent;
    std::string hitField;
    /// Size of the box drawn when the model cannot be had, metres, standing on the model's origin.
    Vec3 placeholderSize{0.6f, 1.8f, 0.4f};

    // ---- the renderer's side (display state only, never copied with the object) ----

    /// The file this object draws (a variant or `model`).
    const std::string& chosenFile() const;
    /// Loads the model and matches the animator's states to clips when that has not been done (or
    /// the file or the controller changed). Errors are returned in `error` once, when found.
    void bind(Assets* assets, std::string& error);
    /// The model drawn (the placeholder when the real one failed); nullptr before bind().
    const ModelAsset* drawn() const;
    std::shared_ptr<const ModelAsset> drawnShared() const;
    bool isPlaceholder() const;
    /// Computes this frame's pose at `now` (seconds of scaled time) into the palette. `eye` is the
    /// main camera's position (which way a hit or a fall goes).
    void updatePose(double now, Vec3 eye, LocalPose& scratchA, LocalPose& scratchB, std::vector<Mat4>& scratchM);
    /// Bone matrices (12 floats each: the top three rows) in the object's space, placement included.
    const std::vector<float>& palette() const;
    /// Whether the last pose was the fall of a "Dead" state (or its held end).
    bool inDeathPose() const;
    /// A clip mixed into the last pose, for tests and debugging.
    struct MixedClip {
        std::string name;
        float weight;
        float seconds;  ///< the clip time sampled
    };
    std::vector<MixedClip> lastClips() const;
    /// Frame number of the last pose (the renderer updates far figures less often).
    std::uint64_t posedFrame = 0;
    bool posed = false;
    /// The level of detail the last camera pass drew it with (tests, debugging).
    int drawnLevel = 0;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
