// kit/FirstPersonWeaponSway.h — the first-person weapon view: on the visible model of a weapon, it
// makes the weapon move like a held object (idle drift, lag behind turning, running pose, border
// pull), publishes the movement-speed factor, aims down the sights and spreads the aim with the
// player's movement, and plays the fire, reload, drop-in and drop-out animations.
//
// Expected structure: this object is the model; its parent is the sway pivot; the Firearms is on
// this object or above it (none: a melee weapon); an AnimationPlayer is on it or below it.
// Several views exist, one per weapon; the class-wide state follows the one enabled last.
#pragma once
#include <cstdint>

#include "platform/animation/AnimationClipInfo.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Vec.h"
#include "shooter/HudCrosshair.h"
#include "shooter/IWeaponView.h"

class AnimationPlayer;
class Camera;

namespace Fieldcraft {

class Firearms;

class FirstPersonWeaponSway : public Component, public IWeaponView {
public:
    bool useSway = true;
    float swaySmoothing = 2.2f;          ///< × smoothed frame time
    float borderSize = 25;               ///< degrees between the pivot's and the camera's forward
    float fpMoveSpeed = 1;
    AnimationClipInfo fireClip;          ///< empty name: none
    float fireAnimSpeed = 1;
    AnimationClipInfo reloadClip;        ///< empty name: none; its length also times the reload
    float reloadAnimSpeed = 1;
    float dropoutSmoothing = 4.5f;       ///< × smoothed frame time
    Vec3 dropoutRotation;                ///< local Euler angles of the lowered model
    Vec3 runOffset;                      ///< degrees of the running pose
    bool useIronsighting = true;
    float ironsightSmoothing = 3.5f;     ///< × smoothed frame time
    float ironsightDispersion = 0.5f;
    float addMove = 0.85f;
    float addLook = 0.4f;
    float addRunAndInAir = 1.15f;
    float crouched = 0.55f;
    float zoomFOV = 20;                  ///< degrees off both cameras' field of view when zoomed
    float ironsightMoveSpeed = 1;
    Vec3 zoomPos;                        ///< pivot's local position when zoomed
    CrosshairView crosshairView = CrosshairView::All;
    Vec3 pivotPosition;

    // ---- class-wide state ----
    static inline bool isChanging = false;
    static inline bool ironsightZoomed = false;
    static inline bool ironsightZooming = false;
    /// The most recently enabled view; empty again once that view is destroyed.
    static inline Ref<FirstPersonWeaponSway> instance;
    /// The movement-speed factor the character controller applies (0 until a view is enabled).
    static float moveSpeed();
    static void setMoveSpeed(float v);
    /// The animation player of `instance` plays a clip; false with no view enabled.
    static bool isPlaying();

    // ---- working state ----
    Ref<Transform> m_Parent;
    Ref<Transform> m_Transform;
    Ref<Transform> cameraTransform;
    Vec3 nativePosition;
    Vec3 noisePosition;
    Vec3 prevRotation;
    Vec3 prevVelocity;
    float halfBorderSize = 0;
    float fullBorderSize = 0;
    float divider = 400;
    float vel01 = 0, vel02 = 0, vel03 = 0;
    float magVel = 0;
    float idleX = 0, idleY = 0;
    float multiplier = 1;
    Ref<AnimationPlayer> m_Animation;
    Vec3 dropinRotation;
    Vec3 velRotation;
    bool meleeWeapon = false;
    float mainCamNativeFOV = 60;
    float secondCamNativeFOV = 60;
    Vec3 zoomVel;
    float camFovVel = 0;
    Ref<Firearms> m_Firearm;
    float nativeDispersion = 0;
    static constexpr int ironsightingDigits = 4;
    Vec3 parentPosition;
    Vec3 prevPivotPosition;

    static constexpr const char* kZoomRoutine = "IronsightZoomming";
    static constexpr const char* kUnzoomRoutine = "IronsightUnzoomming";

    static void describe(TypeBuilder<FirstPersonWeaponSway>& t);

    // ---- ironsight (class-wide) and animations ----
    static void IronsightUnzoom();
    static void FullReset();
    void PlayFireAnimation() override;
    void PlayReloadAnimation();
    void DropinAnimation() override;
    void DropoutAnimation() override;
    Routine IronsightZoomming();
    Routine IronsightUnzoomming();
    Routine StartDropinAnimation();
    Routine StartDropoutAnimation();

    bool viewBusy() const override { return ironsightZooming || isChanging; }
    void unzoomActive() override { IronsightUnzoom(); }
    void resetAll() override { FullReset(); }

protected:
    void awake() override;
    void start() override;
    void onEnable() override;
    void update() override;
    void lateUpdate() override;

private:
    void SetPivot();
    void Sway();
    void Ironsighting();
    void StartZoom();
    void StartUnzoom();
    void UpdateSpread();
    bool DropAnimationPlay(Vec3 target);
    Camera* mainCamera() const;
    Camera* secondCamera() const;
    Transform* characterTransform() const;
    Routine zoomTransition(bool in);
};

}  // namespace Fieldcraft
