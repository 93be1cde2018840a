// game/player/FirstPersonController.h — moves the player with the on-screen joystick and turns
// the view with the touch look axes: ground-following movement, gravity, jump, footsteps paced by a
// step cycle, head bob and landing bob, and pushing loose rigid bodies.
#pragma once
#include <memory>
#include <vector>

#include "game/weapons/WeaponCarrier.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "platform/shooter/HeadBob.h"

class FixedJoystick;
class Input;

/// Turns touch-look input into the yaw of the root and the pitch of the camera, and carries the
/// weapon's view kick.
struct MouseLook {
    float XSensitivity = 200;  ///< degrees of yaw per unit of "mouseX"
    float YSensitivity = 100;  ///< degrees of pitch per unit of "mouseY"
    bool clampVerticalRotation = true;
    float MinimumX = -90;
    float MaximumX = 90;
    bool smooth = false;
    float smoothTime = 5;      ///< easing rate, fraction per second
    bool lockCursor = true;
    float recoil = 0;          ///< current view kick, degrees per frame; written by the weapon

    static void describe(TypeBuilder<MouseLook>& t);

    void Init(const Transform& character, const Transform& camera);
    void LookRotation(Transform& character, Transform& camera, Input& input, float deltaTime);
    void StartRecoil(float recoilParam) { recoil = recoilParam; }
    void SetCursorLock(bool value, Input& input);
    void UpdateCursorLock(Input& input);

    Quat m_CharacterTargetRot;
    Quat m_CameraTargetRot;
    bool m_cursorIsLocked = true;

private:
    Quat ClampRotationAroundXAxis(Quat q) const;
};

class FirstPersonController : public WeaponCarrier {
public:
    Ref<FixedJoystick> joystick;
    bool m_IsWalking = true;
    float m_WalkSpeed = 5;
    bool m_IsAiming = false;
    float m_RunSpeed = 10;
    float m_RunstepLenghten = 0.7f;
    float m_JumpSpeed = 6;
    float m_StickToGroundForce = 10;
    float m_GravityMultiplier = 2;
    MouseLook m_MouseLook;
    bool m_UseHeadBob = true;
    CurveControlledBob m_HeadBob;
    LerpControlledBob m_JumpBob;
    float m_StepInterval = 5;
    std::vector<std::shared_ptr<AudioClip>> m_FootstepSounds;
    std::shared_ptr<AudioClip> m_JumpSound;
    std::shared_ptr<AudioClip> m_LandSound;

    static void describe(TypeBuilder<FirstPersonController>& t);

    MouseLook& mouseLook() { return m_MouseLook; }
    bool IsGrounded() const override;
    bool IsRunning() const override { return !m_IsWalking; }
    bool IsAiming() const override { return m_IsAiming; }
    void setIsAiming(bool v) override { m_IsAiming = v; }
    void StartRecoil(float recoil) override { m_MouseLook.StartRecoil(recoil); }

    // Working state, readable for tests and the autopilot.
    Vec2 input() const { return m_Input; }
    Vec3 moveDir() const { return m_MoveDir; }
    bool jumping() const { return m_Jumping; }

protected:
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onControllerHit(const ControllerHit& hit) override;

private:
    void GetInput(float& speed);
    void ProgressStepCycle(float speed, float dt);
    void PlayFootStepAudio();
    void PlayLandingSound();
    void PlayJumpSound();
    void UpdateCameraPosition(float speed, float dt);

    Ref<Camera> m_Camera;
    Ref<CharacterController> m_CharacterController;
    Ref<AudioSource> m_AudioSource;
    bool m_Jump = false;
    Vec2 m_Input;
    Vec3 m_MoveDir;
    CollisionFlags m_CollisionFlags = CollisionFlags::None;
    bool m_PreviouslyGrounded = false;
    Vec3 m_OriginalCameraPosition;
    float m_StepCycle = 0;
    float m_NextStep = 0;
    bool m_Jumping = false;
    bool skipMovement = false;
    float moveHozBeforeJump = 0;
    float moveVertBeforeJump = 0;
    bool m_warnedFootsteps = false;
};
