// platform/render/FigurePose.h — the figure of a character (a zombie): which of its objects are the
// body, the head and the arms, and the animator whose state the figure shows. The renderer poses
// the parts procedurally from the animator's state and normalised time (arms swinging while
// walking, striking while attacking, a flinch when hit, lying down when dead); the pose is drawn
// only: the objects' transforms, colliders and every game rule stay as they are.
#pragma once
#include <string>
#include <unordered_map>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Mat4.h"

template <class T>
class TypeBuilder;
class SceneObject;
class World;

class FigurePose : public Component {
public:
    static void describe(TypeBuilder<FigurePose>& t);
};

/// The renderer's side: world matrices of the posed parts for one frame.
class FigurePoser {
public:
    /// Computes this frame's poses.
    void update(World& world);
    /// The matrix to draw an object with: its posed matrix when it belongs to a figure's part.
    Mat4 worldMatrix(const SceneObject& object) const;

private:
    std::unordered_map<const SceneObject*, Mat4> m_posed;
};
