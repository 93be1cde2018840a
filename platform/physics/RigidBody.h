// platform/physics/RigidBody.h — puts an object under the physics simulation.
//
// A dynamic body moves by gravity, forces and contacts, and writes its pose into its object's
// transform after every physics step. A kinematic body follows its transform and pushes dynamic
// bodies without being pushed. The non-trigger box, sphere, capsule and convex mesh colliders on the
// body's object and below it (down to another body) form its shape.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

struct BodyState;

/// How addForce and friends interpret their vector.
enum class ForceMode {
    Force,           ///< newtons, applied over the next physics step (depends on mass)
    Impulse,         ///< newton-seconds, applied at once (depends on mass)
    VelocityChange,  ///< metres per second added at once (ignores mass)
    Acceleration,    ///< metres per second² over the next physics step (ignores mass)
};
ZS_ENUM_NAMES(ForceMode, {ForceMode::Force, "Force"}, {ForceMode::Impulse, "Impulse"},
              {ForceMode::VelocityChange, "VelocityChange"}, {ForceMode::Acceleration, "Acceleration"});

class RigidBody : public Component {
public:
    ~RigidBody() override;

    /// Kilograms (values below 1e-7 count as 1e-7).
    float mass = 1.0f;
    /// Follows the transform instead of being simulated.
    bool isKinematic = false;
    bool useGravity = true;
    /// Linear damping: the fraction of velocity lost per second, roughly (0 = none).
    float drag = 0.0f;
    /// Angular damping, as drag for spinning.
    float angularDrag = 0.05f;
    /// Keeps the body from turning under contacts and torques.
    bool freezeRotation = false;

    static void describe(TypeBuilder<RigidBody>& t);

    /// Metres per second, world space.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    /// Radians per second about each world axis.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    /// Rotation of the principal axes of the inertia tensor relative to the object (identity
    /// unless set); the tensor's diagonal comes from the shape and the mass.
    Quat inertiaTensorRotation() const { return m_inertiaRotation; }
    void setInertiaTensorRotation(Quat q);
    /// The centre of mass in world space (the object's origin: shapes are placed around it).
    Vec3 worldCenterOfMass() const;

    /// Pushes the body at its centre of mass.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// Turns the body; `torque` about world axes, in the units of `mode`.
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// Pushes at a world point, which also turns the body.
    void addForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
    /// An explosion at `centre` pushes the body's centre of mass away from it with
    /// `force` × (1 − distance / radius): full strength at the centre, nothing at `radius` metres or
    /// beyond (a radius of 0 means no fall-off). The direction is taken from the centre lowered by
    /// `upwardsModifier` metres, which throws the body upward too; the fall-off uses the true centre.
    void addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    /// Stops simulating the body until something touches it or wakeUp is called.
    void sleep();
    void wakeUp();
    bool isSleeping() const;

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    BodyState* m_state = nullptr;  ///< set while registered with the physics world
    // Kept while the body is not in the physics world, taken over when it joins.
    Vec3 m_velocity;
    Vec3 m_angularVelocity;
    Quat m_inertiaRotation;
};
