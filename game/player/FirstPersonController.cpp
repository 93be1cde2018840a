// game/player/FirstPersonController.cpp
#include "game/player/FirstPersonController.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "game/player/FixedJoystick.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/ControllerHit.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

// Turns look input into rotations and joystick input into character motion. On a frame, update
// turns the view, latches a jump request and detects landings; on a physics step, fixedUpdate
// reads the stick, builds m_moveDir, moves the character, then advances footsteps and camera bob
// from the resulting velocity. The two share m_jump, m_jumping and m_moveDir. start must run
// first, because it fetches the camera, controller and audio source that both use unchecked.
void MouseLook::describe(TypeBuilder<MouseLook>& t) {
    t.name("MouseLook")
        .field("XSensitivity", &MouseLook::xSensitivity)
        .field("YSensitivity", &MouseLook::ySensitivity)
        .field("clampVerticalRotation", &MouseLook::clampVerticalRotation)
        .field("MinimumX", &MouseLook::minimumX)
        .field("MaximumX", &MouseLook::maximumX)
        .field("smooth", &MouseLook::smooth)
        .field("smoothTime", &MouseLook::smoothTime)
        .field("lockCursor", &MouseLook::lockCursor);
}

// Takes over the rotations the scene set, so the first LookRotation turns on from there instead of
// snapping to another view.
void MouseLook::Init(const Transform& character, const Transform& camera) {
    characterTargetRot = character.localRotation();
    cameraTargetRot = camera.localRotation();
}

void MouseLook::LookRotation(Transform& character, Transform& camera, Input& input, float deltaTime) {
    const float yRot = input.getAxis("mouseX") * xSensitivity;
    const float xRot = input.getAxis("mouseY") * ySensitivity;
    characterTargetRot = characterTargetRot * Quat::euler(0, yRot, 0);
    // Recoil turns the camera the same way as positive "mouseY" input. It is added per call but
    // fades by 2 per second, so a kick of 1 is gone after about half a second.
    cameraTargetRot = cameraTargetRot * Quat::euler(-xRot - recoil, 0, 0);
    if (recoil > 0)
        recoil -= 2 * deltaTime;
    else
        recoil = 0;
    // The stored target is clamped, not just the shown rotation, so input past the limit does not
    // pile up and turning back responds at once.
    if (clampVerticalRotation) cameraTargetRot = ClampRotationAroundXAxis(cameraTargetRot);
    if (smooth) {
        // Covers a fraction of the remaining angle per frame: with smoothTime 5 and a 0.02 s
        // frame, a tenth of it.
        character.setLocalRotation(Quat::slerp(character.localRotation(), characterTargetRot, smoothTime * deltaTime));
        camera.setLocalRotation(Quat::slerp(camera.localRotation(), cameraTargetRot, smoothTime * deltaTime));
    } else {
        character.setLocalRotation(characterTargetRot);
        camera.setLocalRotation(cameraTargetRot);
    }
    if (lockCursor) UpdateCursorLock(input);
}

Quat MouseLook::ClampRotationAroundXAxis(Quat q) const {
    // The pitch of a rotation about x alone, read from its normalised-by-w form.
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    // For a pure x rotation, x / w is the tangent of half the angle, and 114.59156 is 2 * 180 /
    // pi, so this yields whole degrees. A pitch of 90 gives x = 1, atan 0.7854, and 90 again.
    float angleX = 114.59156f * std::atan(q.x);
    angleX = clamp(angleX, minimumX, maximumX);
    q.x = std::tan(0.5f * kDeg2Rad * angleX);
    return q;
}

// Only releasing acts at once. Turning the lock on just lets UpdateCursorLock run again, which
// applies the state cursorIsLocked last had.
void MouseLook::SetCursorLock(bool value, Input& input) {
    lockCursor = value;
    if (!lockCursor) {
        input.setCursorLockState(CursorLockMode::None);
        input.setCursorVisible(true);
    }
}

void MouseLook::UpdateCursorLock(Input& input) {
    if (input.getKeyUp(Key::Escape))
        cursorIsLocked = false;
    else if (input.getMouseButtonUp(0))
        cursorIsLocked = true;
    // Written on every call, so while lockCursor is set, a cursor state set elsewhere lasts only
    // until the next call.
    input.setCursorLockState(cursorIsLocked ? CursorLockMode::Locked : CursorLockMode::None);
    input.setCursorVisible(!cursorIsLocked);
}

void FirstPersonController::describe(TypeBuilder<FirstPersonController>& t) {
    t.name("FirstPersonController")
        .field("m_IsWalking", &FirstPersonController::isWalking)
        .field("m_WalkSpeed", &FirstPersonController::walkSpeed)
        .field("m_RunSpeed", &FirstPersonController::runSpeed)
        .field("m_RunstepLenghten", &FirstPersonController::runstepLengthen)
        .field("m_JumpSpeed", &FirstPersonController::jumpSpeed)
        .field("m_StickToGroundForce", &FirstPersonController::stickToGroundForce)
        .field("m_GravityMultiplier", &FirstPersonController::gravityMultiplier)
        .field("m_MouseLook", &FirstPersonController::mouseLook)
        .field("m_UseHeadBob", &FirstPersonController::useHeadBob)
        .field("m_HeadBob", &FirstPersonController::headBob)
        .field("m_JumpBob", &FirstPersonController::jumpBob)
        .field("m_StepInterval", &FirstPersonController::stepInterval)
        .field("m_FootstepSounds", &FirstPersonController::footstepSounds)
        .field("m_JumpSound", &FirstPersonController::jumpSound)
        .field("m_LandSound", &FirstPersonController::landSound);
}
ZS_COMPONENT(FirstPersonController);

bool FirstPersonController::IsGrounded() const {
    CharacterController* cc = m_characterController.get();
    return cc && cc->isGrounded();
}

void FirstPersonController::start() {
    m_characterController = object().getComponent<CharacterController>();
    m_camera = Camera::main(world());
    m_originalCameraPosition = m_camera->transform().localPosition();
    // The bob is built around the camera's resting position, so that must be read before anything
    // moves the camera.
    headBob.setup(m_originalCameraPosition, stepInterval);
    m_stepCycle = 0;
    m_nextStep = m_stepCycle / 2;
    m_jumping = false;
    m_audioSource = object().getComponent<AudioSource>();
    mouseLook.Init(transform(), m_camera->transform());
    // May find nothing; GetInput then reads the stick as 0, 0.
    joystick = world().findComponent<FixedJoystick>();
}

void FirstPersonController::update() {
    Input& in = world().input();
    mouseLook.LookRotation(transform(), m_camera->transform(), in, world().clock().deltaTime());
    const bool grounded = m_characterController->isGrounded();
    // A jump is only requested on the ground; a press in the air is not remembered.
    if (!m_jump && grounded) m_jump = in.getButtonDown("Jump");
    // m_previouslyGrounded starts false, so a player who is on the ground at the first update also
    // goes through the landing branch.
    if (!m_previouslyGrounded && grounded) {
        startRoutine(jumpBob.doBobCycle(world().clock()), "JumpBob");
        PlayLandingSound();
        m_moveDir.y = 0;
        m_jumping = false;
    }
    // Walking off an edge: the downward stick speed from fixedUpdate is dropped so the fall starts
    // from 0. A jump is excluded by m_jumping, or its upward speed would be lost.
    if (!grounded && !m_jumping && m_previouslyGrounded) m_moveDir.y = 0;
    m_previouslyGrounded = grounded;
}

void FirstPersonController::fixedUpdate() {
    CharacterController& cc = *m_characterController;
    const float dt = world().clock().fixedDeltaTime();
    float speed = 0;
    GetInput(speed);
    Vec3 desiredMove = transform().forward() * m_input.y + transform().right() * m_input.x;

    auto& physics = world().system<PhysicsWorld>();
    // The probe starts inside the player's own capsule, which a sweep ignores anyway.
    auto hit = cc.sphereCastPastSelf(transform().position(), cc.radius, Vec3::down(), cc.height / 2,
                                     Physics::AllLayers, QueryTriggers::Ignore);
    // No hit leaves a zero normal, which skips the projection and keeps the move level.
    const Vec3 normal = hit ? hit->normal : Vec3::zero();
    if (normal.sqrMagnitude() >= std::numeric_limits<float>::denorm_min())
        desiredMove = projectOnPlane(desiredMove, normal);
    // Stick deflection is lost here: a half push (0, 0.5) on flat ground still moves at full
    // speed. On a 45 degree slope straight ahead the horizontal part is about 0.71, so a speed of
    // 5 gives about 3.5.
    desiredMove = desiredMove.normalized();

    m_moveDir.x = desiredMove.x * speed;
    m_moveDir.z = desiredMove.z * speed;
    if (cc.isGrounded()) {
        // A constant downward speed holds the player to slopes and steps; it is set afresh each
        // step, so it does not build up. A pending jump replaces it.
        m_moveDir.y = -stickToGroundForce;
        if (m_jump) {
            m_moveDir.y = jumpSpeed;
            PlayJumpSound();
            // Cleared only here, so a press latched in update survives frames that have no physics
            // step.
            m_jump = false;
            m_jumping = true;
        }
    } else {
        m_moveDir = m_moveDir + physics.gravity() * gravityMultiplier * dt;
    }
    // m_moveDir is a velocity, so it is scaled to this step's distance. The step cycle and camera
    // follow the move because they read the velocity it leaves.
    m_collisionFlags = cc.move(m_moveDir * dt);
    ProgressStepCycle(speed, dt);
    UpdateCameraPosition(speed, dt);
    if (mouseLook.lockCursor) mouseLook.UpdateCursorLock(world().input());
}

void FirstPersonController::GetInput(float& speed) {
    float h = 0, v = 0;
    if (FixedJoystick* j = joystick.get()) {
        h = j->horizontal();
        v = j->vertical();
    }
    // In the air the input is frozen to what it was when the player left the ground.
    if (m_characterController->isGrounded()) {
        m_skipMovement = false;
    } else if (m_skipMovement) {
        h = m_moveHorizontalBeforeJump;
        v = m_moveVerticalBeforeJump;
    } else {
        // First step in the air: the current stick values are stored and used, and later steps
        // reuse them until the ground resets m_skipMovement.
        m_moveHorizontalBeforeJump = h;
        m_moveVerticalBeforeJump = v;
        m_skipMovement = true;
    }
    // Aiming wins over running: 5 * 0.8 gives 4. Speed is not frozen in the air, unlike the stick
    // values.
    speed = isAiming ? walkSpeed * 0.8f : (isWalking ? walkSpeed : runSpeed);
    m_input = {h, v};
    // Caps diagonals: (1, 1) becomes about (0.71, 0.71), while shorter input stays as it is.
    if (m_input.sqrMagnitude() > 1) m_input = m_input.normalized();
}

void FirstPersonController::ProgressStepCycle(float speed, float dt) {
    const Vec3 velocity = m_characterController->velocity();
    if (velocity.sqrMagnitude() > 0 && (m_input.x != 0 || m_input.y != 0))
        m_stepCycle += (velocity.magnitude() + speed * (isWalking ? 1.0f : runstepLengthen)) * dt;
    if (!(m_stepCycle > m_nextStep)) return;
    m_nextStep = m_stepCycle + stepInterval;
    PlayFootStepAudio();
}

void FirstPersonController::PlayFootStepAudio() {
    // The caller has already moved the threshold, so a step that falls due in the air is skipped,
    // not postponed.
    if (!m_characterController->isGrounded()) return;
    if (footstepSounds.size() < 2) {
        // One clip cannot alternate with itself; the template needs two or more.
        if (!m_warnedFootsteps)
            Log::warning(fmt::format("{}: needs at least two footstep sounds; no footsteps are played", logName()));
        m_warnedFootsteps = true;
        return;
    }
    // Slot 0 holds the clip played last, so the same clip never plays twice in a row.
    const int n = world().random().range(1, int(footstepSounds.size()));
    m_audioSource->clip = footstepSounds[std::size_t(n)];
    m_audioSource->playOneShot(m_audioSource->clip);
    std::swap(footstepSounds[std::size_t(n)], footstepSounds[0]);
}

void FirstPersonController::PlayLandingSound() {
    m_audioSource->clip = landSound;
    m_audioSource->play();
    // Brings the next footstep close to the landing: 0.5 cycle units away instead of up to a whole
    // stepInterval.
    m_nextStep = m_stepCycle + .5f;
}

void FirstPersonController::PlayJumpSound() {
    m_audioSource->clip = jumpSound;
    m_audioSource->play();
}

void FirstPersonController::UpdateCameraPosition(float speed, float dt) {
    // Turns off the landing dip as well, since jumpBob's offset is applied only below.
    if (!useHeadBob) return;
    Transform& cam = m_camera->transform();
    const Vec3 velocity = m_characterController->velocity();
    Vec3 newPos;
    if (velocity.magnitude() > 0 && m_characterController->isGrounded()) {
        cam.setLocalPosition(
            headBob.doHeadBob(velocity.magnitude() + speed * (isWalking ? 1.0f : runstepLengthen), dt));
        newPos = cam.localPosition();
        newPos.y = cam.localPosition().y - jumpBob.offset();
    } else {
        newPos = cam.localPosition();
        // Standing or airborne, the height returns to rest less the landing dip, while x and z
        // keep their last bob value.
        newPos.y = m_originalCameraPosition.y - jumpBob.offset();
    }
    cam.setLocalPosition(newPos);
}

void FirstPersonController::onControllerHit(const ControllerHit& hit) {
    // Standing on something is not a push.
    if (m_collisionFlags == CollisionFlags::Below) return;
    // Colliders without a body, and kinematic bodies, which forces do not move, are left alone.
    RigidBody* body = hit.rigidbody();
    if (!body || body->isKinematic) return;
    // The push grows with the player's speed: at 5 the impulse is 0.5. Applying it at the contact
    // point can also spin the body.
    body->addForceAtPosition(m_characterController->velocity() * 0.1f, hit.point, ForceMode::Impulse);
}
