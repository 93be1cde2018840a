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
#include "platform/animation/HeadBob.h"

class FixedJoystick;
class Input;

/// Turns touch-look input into the yaw of the root and the pitch of the camera, and carries the
/// weapon's view kick.
struct MouseLook {
    float xSensitivity = 200;  ///< degrees of yaw per unit of "mouseX"
    float ySensitivity = 100;  ///< degrees of pitch per unit of "mouseY"
    bool clampVerticalRotation = true;
    float minimumX = -90;
    float maximumX = 90;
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

    Quat characterTargetRot;
    Quat cameraTargetRot;
    bool cursorIsLocked = true;

private:
    Quat ClampRotationAroundXAxis(Quat q) const;
};

class FirstPersonController : public WeaponCarrier {
public:
    Ref<FixedJoystick> joystick;
    bool isWalking = true;
    float walkSpeed = 5;
    bool isAiming = false;
    float runSpeed = 10;
    float runstepLengthen = 0.7f;
    float jumpSpeed = 6;
    float stickToGroundForce = 10;
    float gravityMultiplier = 2;
    MouseLook mouseLook;
    bool useHeadBob = true;
    CurveControlledBob headBob;
    LerpControlledBob jumpBob;
    float stepInterval = 5;
    std::vector<std::shared_ptr<AudioClip>> footstepSounds;
    std::shared_ptr<AudioClip> jumpSound;
    std::shared_ptr<AudioClip> landSound;

    static void describe(TypeBuilder<FirstPersonController>& t);

    bool IsGrounded() const override;
    bool IsRunning() const override { return !isWalking; }
    bool IsAiming() const override { return isAiming; }
    void setIsAiming(bool v) override { isAiming = v; }
    void StartRecoil(float recoil) override { mouseLook.StartRecoil(recoil); }

    // Working state, readable for tests and the autopilot.
    Vec2 input() const { return m_input; }
    Vec3 moveDir() const { return m_moveDir; }
    bool jumping() const { return m_jumping; }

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

    Ref<Camera> m_camera;
    Ref<CharacterController> m_characterController;
    Ref<AudioSource> m_audioSource;
    bool m_jump = false;
    Vec2 m_input;
    Vec3 m_moveDir;
    CollisionFlags m_collisionFlags = CollisionFlags::None;
    bool m_previouslyGrounded = false;
    Vec3 m_originalCameraPosition;
    float m_stepCycle = 0;
    float m_nextStep = 0;
    bool m_jumping = false;
    bool m_skipMovement = false;
    float m_moveHorizontalBeforeJump = 0;
    float m_moveVerticalBeforeJump = 0;
    bool m_warnedFootsteps = false;
};
