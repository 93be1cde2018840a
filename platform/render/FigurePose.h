// platform/render/FigurePose.h — the figure of a character (a zombie): which of its objects are the
// body, the head and the arms, and the animator whose state the figure shows. The renderer poses
// the parts procedurally from the animator's state and normalised time (arms reaching and swinging
// while walking, striking while attacking, a flinch when hit, lying down when dead); the pose is
// drawn only: the objects' transforms, colliders and every game rule stay as they are.
//
// "Hit" is not an animator state of the game's zombies: the figure flinches when a number field of
// one of its components (its health) goes down, read by name through the type registry so that the
// engine needs no game type.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Mat4.h"

template <class T>
class TypeBuilder;
class Animator;
class SceneObject;
class World;

class FigurePose : public Component {
public:
    static void describe(TypeBuilder<FigurePose>& t);

    /// The animator whose state is shown; may be empty (the figure then stands idle).
    Ref<Animator> animator;
    /// The parts; each may be empty. Arms turn about their objects' origins (the shoulders).
    Ref<SceneObject> body;
    Ref<SceneObject> head;
    Ref<SceneObject> leftArm;
    Ref<SceneObject> rightArm;
    /// Height of the feet below the object's origin, metres: a dead figure falls about them.
    float footHeight = -0.9f;
    /// Type and field whose decrease is a hit ("HealthManager", "health"); empty for none.
    std::string hitComponent;
    std::string hitField;
    /// Seconds of scaled time a hit flinch lasts.
    float hitDuration = 0.3f;

protected:
    void onEnable() override;
    void onDisable() override;
};

/// What a figure shows.
enum class FigureAction { Idle, Walk, Attack, Hit, Dead };

/// One part's turn, in the figure's own space, about the part's pivot.
struct PartTurn {
    Vec3 eulerDegrees;  ///< rotation (z, then x, then y, like every Euler angle here)
    Vec3 offset;        ///< metres, after the rotation
};

struct FigureFrame {
    PartTurn whole;  ///< the whole figure, about its feet
    PartTurn body, head, leftArm, rightArm;
};

/// The pose of `action` at `phase` (the state's normalised time; its fraction is the cycle) and
/// `seconds` into the state; `hit` in 0..1 is how much of a flinch is left.
FigureFrame figureFrame(FigureAction action, float phase, float seconds, float hit);
/// The action an animator state's name stands for (unknown names read as Idle).
FigureAction figureActionOf(const std::string& stateName);

/// The renderer's side: world matrices of the posed parts for one frame.
class FigurePoser {
public:
    /// Computes this frame's poses.
    void update(World& world);
    /// The matrix to draw an object with: its posed matrix when it belongs to a figure's part.
    Mat4 worldMatrix(const SceneObject& object) const;
    /// The action each figure showed in the last update (tests, debug).
    FigureAction actionOf(const FigurePose& figure) const;

private:
    struct Tracked {
        double lastValue = 0;
        bool hasValue = false;
        double hitAt = -1e9;
        Ref<Component> source;
        FigureAction action = FigureAction::Idle;
        bool seen = false;
    };
    std::unordered_map<const SceneObject*, Mat4> m_posed;
    std::unordered_map<const FigurePose*, Tracked> m_tracked;
};
