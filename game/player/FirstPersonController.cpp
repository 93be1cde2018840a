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

void MouseLook::describe(TypeBuilder<MouseLook>& t) {
    t.name("MouseLook")
        .field("XSensitivity", &MouseLook::XSensitivity)
        .field("YSensitivity", &MouseLook::YSensitivity)
        .field("clampVerticalRotation", &MouseLook::clampVerticalRotation)
        .field("MinimumX", &MouseLook::MinimumX)
        .field("MaximumX", &MouseLook::MaximumX)
        .field("smooth", &MouseLook::smooth)
        .field("smoothTime", &MouseLook::smoothTime)
        .field("lockCursor", &MouseLook::lockCursor);
}

void MouseLook::Init(const Transform& character, const Transform& camera) {
    m_CharacterTargetRot = character.localRotation();
    m_CameraTargetRot = camera.localRotation();
}

void MouseLook::LookRotation(Transform& character, Transform& camera, Input& input, float deltaTime) {
    const float yRot = input.getAxis("mouseX") * XSensitivity;
    const float xRot = input.getAxis("mouseY") * YSensitivity;
    m_CharacterTargetRot = m_CharacterTargetRot * Quat::euler(0, yRot, 0);
    m_CameraTargetRot = m_CameraTargetRot * Quat::euler(-xRot - recoil, 0, 0);
    if (recoil > 0)
        recoil -= 2 * deltaTime;
    else
        recoil = 0;
    if (clampVerticalRotation) m_CameraTargetRot = ClampRotationAroundXAxis(m_CameraTargetRot);
    if (smooth) {
        character.setLocalRotation(Quat::slerp(character.localRotation(), m_CharacterTargetRot, smoothTime * deltaTime));
        camera.setLocalRotation(Quat::slerp(camera.localRotation(), m_CameraTargetRot, smoothTime * deltaTime));
    } else {
        character.setLocalRotation(m_CharacterTargetRot);
        camera.setLocalRotation(m_CameraTargetRot);
    }
    if (lockCursor) UpdateCursorLock(input);
}

Quat MouseLook::ClampRotationAroundXAxis(Quat q) const {
    // The pitch of a rotation about x alone, read from its normalised-by-w form.
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    float angleX = 114.59156f * std::atan(q.x);
    angleX = clamp(angleX, MinimumX, MaximumX);
    q.x = std::tan(0.5f * kDeg2Rad * angleX);
    return q;
}

void MouseLook::SetCursorLock(bool value, Input& input) {
    lockCursor = value;
    if (!lockCursor) {
        input.setCursorLockState(CursorLockMode::None);
        input.setCursorVisible(true);
    }
}

void MouseLook::UpdateCursorLock(Input& input) {
    if (input.getKeyUp(Key::Escape))
        m_cursorIsLocked = false;
    else if (input.getMouseButtonUp(0))
        m_cursorIsLocked = true;
    input.setCursorLockState(m_cursorIsLocked ? CursorLockMode::Locked : CursorLockMode::None);
    input.setCursorVisible(!m_cursorIsLocked);
}

void FirstPersonController::describe(TypeBuilder<FirstPersonController>& t) {
    t.name("FirstPersonController")
        .field("m_IsWalking", &FirstPersonController::m_IsWalking)
        .field("m_WalkSpeed", &FirstPersonController::m_WalkSpeed)
        .field("m_RunSpeed", &FirstPersonController::m_RunSpeed)
        .field("m_RunstepLenghten", &FirstPersonController::m_RunstepLenghten)
        .field("m_JumpSpeed", &FirstPersonController::m_JumpSpeed)
        .field("m_StickToGroundForce", &FirstPersonController::m_StickToGroundForce)
        .field("m_GravityMultiplier", &FirstPersonController::m_GravityMultiplier)
        .field("m_MouseLook", &FirstPersonController::m_MouseLook)
        .field("m_UseHeadBob", &FirstPersonController::m_UseHeadBob)
        .field("m_HeadBob", &FirstPersonController::m_HeadBob)
        .field("m_JumpBob", &FirstPersonController::m_JumpBob)
        .field("m_StepInterval", &FirstPersonController::m_StepInterval)
        .field("m_FootstepSounds", &FirstPersonController::m_FootstepSounds)
        .field("m_JumpSound", &FirstPersonController::m_JumpSound)
        .field("m_LandSound", &FirstPersonController::m_LandSound);
}
ZS_COMPONENT(FirstPersonController);

bool FirstPersonController::IsGrounded() const {
    CharacterController* cc = m_CharacterController.get();
    return cc && cc->isGrounded();
}

void FirstPersonController::start() {
    m_CharacterController = object().getComponent<CharacterController>();
    m_Camera = Camera::main(world());
    m_OriginalCameraPosition = m_Camera->transform().localPosition();
    m_HeadBob.setup(m_OriginalCameraPosition, m_StepInterval);
    m_StepCycle = 0;
    m_NextStep = m_StepCycle / 2;
    m_Jumping = false;
    m_AudioSource = object().getComponent<AudioSource>();
    m_MouseLook.Init(transform(), m_Camera->transform());
    joystick = world().findComponent<FixedJoystick>();
}

void FirstPersonController::update() {
    Input& in = world().input();
    m_MouseLook.LookRotation(transform(), m_Camera->transform(), in, world().clock().deltaTime());
    const bool grounded = m_CharacterController->isGrounded();
    // A jump is only requested on the ground; a press in the air is not remembered.
    if (!m_Jump && grounded) m_Jump = in.getButtonDown("Jump");
    if (!m_PreviouslyGrounded && grounded) {
        startRoutine(m_JumpBob.doBobCycle(world().clock()), "JumpBob");
        PlayLandingSound();
        m_MoveDir.y = 0;
        m_Jumping = false;
    }
    if (!grounded && !m_Jumping && m_PreviouslyGrounded) m_MoveDir.y = 0;
    m_PreviouslyGrounded = grounded;
}

void FirstPersonController::fixedUpdate() {
    CharacterController& cc = *m_CharacterController;
    const float dt = world().clock().fixedDeltaTime();
    float speed = 0;
    GetInput(speed);
    Vec3 desiredMove = transform().forward() * m_Input.y + transform().right() * m_Input.x;

    auto& physics = world().system<PhysicsWorld>();
    // The probe starts inside the player's own capsule, which a sweep ignores anyway.
    auto hit = cc.sphereCastPastSelf(transform().position(), cc.radius, Vec3::down(), cc.height / 2,
                                     Physics::AllLayers, QueryTriggers::Ignore);
    const Vec3 normal = hit ? hit->normal : Vec3::zero();
    if (normal.sqrMagnitude() >= std::numeric_limits<float>::denorm_min())
        desiredMove = projectOnPlane(desiredMove, normal);
    desiredMove = desiredMove.normalized();

    m_MoveDir.x = desiredMove.x * speed;
    m_MoveDir.z = desiredMove.z * speed;
    if (cc.isGrounded()) {
        m_MoveDir.y = -m_StickToGroundForce;
        if (m_Jump) {
            m_MoveDir.y = m_JumpSpeed;
            PlayJumpSound();
            m_Jump = false;
            m_Jumping = true;
        }
    } else {
        m_MoveDir = m_MoveDir + physics.gravity() * m_GravityMultiplier * dt;
    }
    m_CollisionFlags = cc.move(m_MoveDir * dt);
    ProgressStepCycle(speed, dt);
    UpdateCameraPosition(speed, dt);
    if (m_MouseLook.lockCursor) m_MouseLook.UpdateCursorLock(world().input());
}

void FirstPersonController::GetInput(float& speed) {
    float h = 0, v = 0;
    if (FixedJoystick* j = joystick.get()) {
        h = j->horizontal();
        v = j->vertical();
    }
    // In the air the input is frozen to what it was when the player left the ground.
    if (m_CharacterController->isGrounded()) {
        skipMovement = false;
    } else if (skipMovement) {
        h = moveHozBeforeJump;
        v = moveVertBeforeJump;
    } else {
        moveHozBeforeJump = h;
        moveVertBeforeJump = v;
        skipMovement = true;
    }
    speed = m_IsAiming ? m_WalkSpeed * 0.8f : (m_IsWalking ? m_WalkSpeed : m_RunSpeed);
    m_Input = {h, v};
    if (m_Input.sqrMagnitude() > 1) m_Input = m_Input.normalized();
}

void FirstPersonController::ProgressStepCycle(float speed, float dt) {
    const Vec3 velocity = m_CharacterController->velocity();
    if (velocity.sqrMagnitude() > 0 && (m_Input.x != 0 || m_Input.y != 0))
        m_StepCycle += (velocity.magnitude() + speed * (m_IsWalking ? 1.0f : m_RunstepLenghten)) * dt;
    if (!(m_StepCycle > m_NextStep)) return;
    m_NextStep = m_StepCycle + m_StepInterval;
    PlayFootStepAudio();
}

void FirstPersonController::PlayFootStepAudio() {
    if (!m_CharacterController->isGrounded()) return;
    if (m_FootstepSounds.size() < 2) {
        // One clip cannot alternate with itself; the template needs two or more.
        if (!m_warnedFootsteps)
            Log::warning(fmt::format("{}: needs at least two footstep sounds; no footsteps are played", logName()));
        m_warnedFootsteps = true;
        return;
    }
    // Slot 0 holds the clip played last, so the same clip never plays twice in a row.
    const int n = world().random().range(1, int(m_FootstepSounds.size()));
    m_AudioSource->clip = m_FootstepSounds[std::size_t(n)];
    m_AudioSource->playOneShot(m_AudioSource->clip);
    std::swap(m_FootstepSounds[std::size_t(n)], m_FootstepSounds[0]);
}

void FirstPersonController::PlayLandingSound() {
    m_AudioSource->clip = m_LandSound;
    m_AudioSource->play();
    m_NextStep = m_StepCycle + .5f;
}

void FirstPersonController::PlayJumpSound() {
    m_AudioSource->clip = m_JumpSound;
    m_AudioSource->play();
}

void FirstPersonController::UpdateCameraPosition(float speed, float dt) {
    if (!m_UseHeadBob) return;
    Transform& cam = m_Camera->transform();
    const Vec3 velocity = m_CharacterController->velocity();
    Vec3 newPos;
    if (velocity.magnitude() > 0 && m_CharacterController->isGrounded()) {
        cam.setLocalPosition(
            m_HeadBob.doHeadBob(velocity.magnitude() + speed * (m_IsWalking ? 1.0f : m_RunstepLenghten), dt));
        newPos = cam.localPosition();
        newPos.y = cam.localPosition().y - m_JumpBob.offset();
    } else {
        newPos = cam.localPosition();
        newPos.y = m_OriginalCameraPosition.y - m_JumpBob.offset();
    }
    cam.setLocalPosition(newPos);
}

void FirstPersonController::onControllerHit(const ControllerHit& hit) {
    // Standing on something is not a push.
    if (m_CollisionFlags == CollisionFlags::Below) return;
    RigidBody* body = hit.rigidbody();
    if (!body || body->isKinematic) return;
    body->addForceAtPosition(m_CharacterController->velocity() * 0.1f, hit.point, ForceMode::Impulse);
}
