// platform/physics/CharacterController.h — a capsule that moves by sweeps, sliding along what it
// meets, climbing low steps and standing on gentle slopes. It is not simulated: it only moves when
// move() is called, and other bodies meet it as a kinematic capsule. It does not push bodies itself
// (onControllerHit receivers may).
#pragma once
#include <optional>
#include <vector>

#include "platform/core/TypeFwd.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ControllerHit.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"

/// Where the last move touched something; bits, combined with |.
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) { return CollisionFlags(int(a) | int(b)); }
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) { return CollisionFlags(int(a) & int(b)); }
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
/// True when any bit of `bits` is set in `flags`.
constexpr bool hasAny(CollisionFlags flags, CollisionFlags bits) { return (int(flags) & int(bits)) != 0; }

class CharacterController : public Collider {
public:
    /// Metres (scaled by the larger horizontal scale of the object).
    float radius = 0.5f;
    /// Total height in metres including the round ends (scaled by the object's y scale).
    float height = 2.0f;
    /// Steepest ground, in degrees from horizontal, that the capsule stands and walks on; it
    /// slides down anything steeper.
    float slopeLimit = 45.0f;
    /// Highest step, in metres, that the capsule climbs while walking on the ground.
    float stepOffset = 0.3f;
    /// Gap in metres kept between the capsule and what it touches.
    float skinWidth = 0.08f;
    /// Moves shorter than this (metres) are not carried out.
    float minMoveDistance = 0.001f;

    static void describe(TypeBuilder<CharacterController>& t);

    /// Moves by `motion` (world space, metres), colliding and sliding. Returns where it touched.
    /// Calls onControllerHit on the object's components for each collider touched. A disabled or
    /// inactive controller does not move and returns None.
    CollisionFlags move(Vec3 motion);
    /// Whether the last move ended touching ground below.
    bool isGrounded() const { return m_grounded; }
    /// Actual displacement of the last move divided by the frame's time (fixed step when called
    /// from fixedUpdate), metres per second.
    Vec3 velocity() const { return m_velocity; }
    CollisionFlags collisionFlags() const { return m_flags; }

    /// PhysicsWorld::sphereCast as if this controller's own capsule were not there. A cast from
    /// inside the capsule (a ground probe from its centre) starts overlapping it, and working out
    /// that overlap (Bullet's penetration solver) costs far more than the rest of the cast, only
    /// for the result to be discarded: a sweep ignores what it overlaps where it starts. So the
    /// answer is the same, without that work.
    std::optional<RaycastHit> sphereCastPastSelf(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                 int layerMask = Physics::AllLayers,
                                                 QueryTriggers triggers = QueryTriggers::Ignore);

    ColliderKind kind() const override { return ColliderKind::Controller; }
    void appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    ShapeKey shapeKey() const override;
    btCollisionShape* createShape(Vec3 scale) const override;
    /// The capsule stays upright whatever the object's rotation.
    void shapePose(Vec3& position, Quat& rotation) const override;

    /// World-space radius and cylinder half height (between the centres of the round ends).
    float worldRadius() const;
    float worldHalfSegment() const;

private:
    bool m_grounded = false;
    Vec3 m_velocity;
    CollisionFlags m_flags = CollisionFlags::None;
    // Buffers a move takes out and gives back, so moving every physics step allocates nothing (a
    // move started from inside a hit receiver finds them taken and uses fresh ones).
    std::vector<ControllerHit> m_hitBuffer;
    std::vector<Ref<Component>> m_receiverBuffer;
};
