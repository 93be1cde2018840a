// platform/core/Transform.h — position, rotation and scale of a scene object, local to its parent.
//
// World values are derived on demand from the chain of parents (position = parent position +
// parent rotation * (parent scale * local position)). Every change bumps a version so that systems
// mirroring transforms (physics, rendering) can skip what did not move. The version that also
// covers the ancestors is stamped down the tree when something changes, so reading it is one load
// (it is read for every collider and agent at every step). The stamp only goes where it is read:
// a transform whose hierarchy version was never asked for is left alone, and so is a subtree
// without such a transform, so that moving a character does not touch the memory of its meshes.
// A transform can also ask to be listed in its world's moved list whenever that version changes
// (trackMoves): a system mirroring many transforms then visits the few that moved, not them all.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

template <class T>
class TypeBuilder;

enum class Space { Self, World };

class Transform : public Component {
public:
    Transform() { declareNoFrameHooks(); }
    ~Transform() override;
    static void describe(TypeBuilder<Transform>& t);

    Vec3 localPosition() const { return m_localPosition; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return m_localRotation; }
    void setLocalRotation(Quat q);
    Vec3 localScale() const { return m_localScale; }
    void setLocalScale(Vec3 s);
    /// Degrees, each in [0, 360).
    Vec3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    void setLocalEulerAngles(Vec3 degrees);

    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    /// Degrees, each in [0, 360).
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
    /// Scale in the world (the product of the local scales up the chain).
    Vec3 lossyScale() const;
    void setPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    /// Turns the object so that its forward axis points along `direction`.
    void setForward(Vec3 direction);

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    /// Rotation only.
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
    /// Rotation and scale.
    Vec3 transformVector(Vec3 local) const;
    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    void translate(Vec3 delta, Space space = Space::Self);
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());

    // ---- hierarchy (kept by the scene object) ----
    Transform* parent() const;
    void setParent(Transform* parent, bool worldPositionStays = true);
    std::size_t childCount() const;
    Transform& child(std::size_t index) const;
    /// Descendant by path "A/B/C"; nullptr when none.
    Transform* find(std::string_view path) const;
    Transform& root() const;

    /// Changes whenever this transform or any ancestor changes or it is re-parented. The first call
    /// walks the parents once and asks for later changes to be stamped here; then it is one load.
    /// Not for concurrent use (the first call writes).
    std::uint64_t hierarchyVersion() const {
        if (!m_watched) watch();
        return m_hierarchyVersion;
    }
    std::uint64_t version() const { return m_version; }

    /// The newest stamp of any transform in the process: unchanged means nothing moved anywhere.
    static std::uint64_t globalStamp();
    /// Changes whenever a scale is set or an object is re-parented, anywhere in the process:
    /// unchanged means every world scale and every chain of parents is as it was (poses aside).
    static std::uint64_t structureStamp();
    /// From now on, lists this transform in its world's movedTransforms() whenever its hierarchy
    /// version changes (it moved, an ancestor moved, it was re-parented). Starts watching it.
    void trackMoves();
    bool tracksMoves() const { return m_tracked; }
    /// Marks the transform as moved (re-parenting does this).
    void markMoved();
    /// Marks the transform as moved to another parent.
    void markReparented();

private:
    void touch();
    /// Gives the watched descendants the stamp `s` as their hierarchy version.
    void stampChildren(std::uint64_t s);
    /// Reads the hierarchy version by walking the parents and has later changes stamped here.
    void watch() const;
    /// Marks the chain of parents as having watched transforms below.
    void flagParents() const;
    /// Puts a tracked transform on its world's moved list, once until the list is cleared.
    void listMoved();
    bool listed() const;
    friend class World;

    Vec3 m_localPosition;
    Quat m_localRotation;
    Vec3 m_localScale = Vec3::one();
    std::uint64_t m_version = 1;
    /// The newest m_version on the chain from here to the root, while m_watched.
    mutable std::uint64_t m_hierarchyVersion = 1;
    mutable bool m_watched = false;      ///< the hierarchy version was asked for: keep it stamped
    mutable bool m_watchedBelow = false; ///< some descendant is watched (then so are its parents)
    bool m_tracked = false;               ///< trackMoves: listed in the world's moved list on a change
    /// Its entry in that list when it is on it: it is exactly when that entry points here (so that
    /// emptying the list need not visit what was on it, and the transform stays as small as it was).
    std::uint32_t m_movedIndex = 0;
};
