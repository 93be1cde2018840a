// shooter/PlayerCamera.h — the shooter framework's player camera: mouse look (the character
// turns, the camera pitches), the main and the second (weapon) camera, the aim point under the
// crosshair, a one-shot camera shake and the head-bob offsets of the step cycle. Like the game's own
// mouse look it asks the host to hold the cursor while the player plays: locked from the start, let
// go when Escape is released, taken again when the primary pointer button is released.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Vec.h"
#include "platform/animation/HeadBob.h"

class Camera;
class World;

class PlayerCamera : public Component {
public:
    Ref<Camera> mainCamera;      ///< the view; its transform is this object's
    Ref<Camera> secondCamera;    ///< draws the weapon; may be empty
    float sensitivity = 2;       ///< degrees of yaw per unit of the horizontal look axis
    /// Degrees of pitch per unit of the vertical look axis; 0 or less: the same as `sensitivity`.
    float pitchSensitivity = 0;
    bool lockCursor = true;      ///< run the cursor-lock update each frame
    float minPitch = -80, maxPitch = 80;
    float aimDistance = 25;      ///< metres ahead when the crosshair is over nothing near
    int aimMask = ~(1 << 2);     ///< layers the aim ray sees
    CurveControlledBob headBob;
    float stepInterval = 2;      ///< metres of one bob cycle

    static void describe(TypeBuilder<PlayerCamera>& t);

    /// The world's player camera (the first active one), or nullptr.
    static PlayerCamera* find(World& world);

    /// The point a muzzle at `muzzle` must look at to hit what is under the crosshair.
    Vec3 aimPoint(Vec3 muzzle) const;
    /// A kick of the view of `strength` degrees that settles by itself.
    void Shake(float strength);
    /// The head bob's current sideways and vertical offsets (metres).
    float bobHorizontal() const { return m_bob.x; }
    float bobVertical() const { return m_bob.y; }
    float shakeAmount() const { return m_shake; }
    /// Degrees of pitch per unit of the vertical look axis in force.
    float pitchDegreesPerUnit() const { return pitchSensitivity > 0 ? pitchSensitivity : sensitivity; }

protected:
    void start() override;
    void update() override;

private:
    void updateCursorLock();

    bool m_cursorIsLocked = true;
    float m_pitch = 0;
    float m_shake = 0;
    Vec3 m_rest;
    Vec3 m_bob;
};
