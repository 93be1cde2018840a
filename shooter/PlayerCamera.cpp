// shooter/PlayerCamera.cpp
#include "shooter/PlayerCamera.h"

#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "shooter/FPSController.h"
#include "shooter/ShooterInput.h"

// Turns look input into yaw on the parent body and pitch on the camera itself, then lays the shake
// and the head bob over that pose. start must record the rest position first, because update
// returns to it whenever the player stands still or is airborne. aimPoint reads the resulting
// transform, so it includes the current shake and bob.
void PlayerCamera::describe(TypeBuilder<PlayerCamera>& t) {
    t.name("PlayerCamera")
        .field("mainCamera", &PlayerCamera::mainCamera)
        .field("secondCamera", &PlayerCamera::secondCamera)
        .field("sensitivity", &PlayerCamera::sensitivity)
        .field("pitchSensitivity", &PlayerCamera::pitchSensitivity)
        .field("lockCursor", &PlayerCamera::lockCursor)
        .field("minPitch", &PlayerCamera::minPitch)
        .field("maxPitch", &PlayerCamera::maxPitch)
        .field("aimDistance", &PlayerCamera::aimDistance)
        .field("aimMask", &PlayerCamera::aimMask)
        .field("headBob", &PlayerCamera::headBob)
        .field("stepInterval", &PlayerCamera::stepInterval);
}
ZS_COMPONENT(PlayerCamera);

PlayerCamera* PlayerCamera::find(World& world) { return world.findComponent<PlayerCamera>(); }

void PlayerCamera::start() {
    if (!mainCamera) mainCamera = Ref<Camera>(getComponent<Camera>());
    m_rest = transform().localPosition();
    headBob.setup(m_rest, stepInterval);
    const float x = transform().localEulerAngles().x;
    // Brings an angle such as 350 to -10, so that it fits the signed pitch limits; unconverted,
    // the first clamp would throw the view to maxPitch.
    m_pitch = x > 180 ? x - 360 : x;
    if (lockCursor) updateCursorLock();
}

void PlayerCamera::updateCursorLock() {
    Input& in = world().input();
    // Escape is tested first, so it wins when both are released in one frame. With neither
    // released the last state is applied again.
    if (in.getKeyUp(Key::Escape))
        m_cursorIsLocked = false;
    else if (in.getMouseButtonUp(0))
        m_cursorIsLocked = true;
    in.setCursorLockState(m_cursorIsLocked ? CursorLockMode::Locked : CursorLockMode::None);
    in.setCursorVisible(!m_cursorIsLocked);
}

void PlayerCamera::update() {
    World& w = world();
    const float dt = w.clock().deltaTime();
    // The character turns about the vertical; the camera only pitches.
    if (Transform* body = transform().parent()) body->rotate(Vec3{0, ShooterInput::lookX(w) * sensitivity, 0});
    // Clamping the stored pitch, not just the applied angle, means that pushing past a limit
    // builds up no excess to undo.
    m_pitch = clamp(m_pitch - ShooterInput::lookY(w) * pitchDegreesPerUnit(), minPitch, maxPitch);
    if (lockCursor) updateCursorLock();
    // Decays in proportion to its size: 10 at a 0.02 s frame becomes 10 - 2 - 0.01 = 7.99. The
    // fixed 0.01 brings the tail to exactly zero.
    m_shake = std::max(0.0f, m_shake - 10 * m_shake * dt - 0.01f);
    // Shake is left out of m_pitch, so the view returns to the player's own aim as it settles.
    transform().setLocalEulerAngles({m_pitch - m_shake, 0, 0});
    const PlayerMotion& motion = FPSController::motion(w);
    if (motion.moving && motion.grounded) {
        const Vec3 p = headBob.doHeadBob(motion.running ? 1.5f : 1.0f, dt);
        m_bob = p - m_rest;
        transform().setLocalPosition(p);
    } else {
        m_bob = Vec3{};
        transform().setLocalPosition(m_rest);
    }
}

Vec3 PlayerCamera::aimPoint(Vec3 muzzle) const {
    const Vec3 eye = transform().position();
    const Vec3 forward = transform().forward();
    auto hit = Physics::raycast(world(), eye, forward, Physics::Infinity, aimMask);
    // A hit closer to the eye than the muzzle could lie beside or behind the muzzle and twist the
    // shot. With the muzzle 0.8 m away and a wall at 0.5 m, the point aimDistance ahead is used
    // instead.
    if (hit && hit->distance > (muzzle - eye).magnitude()) return hit->point;
    return eye + forward * aimDistance;
}

// The stronger kick wins; rapid shots do not add up.
void PlayerCamera::Shake(float strength) { m_shake = std::max(m_shake, strength * 10); }
