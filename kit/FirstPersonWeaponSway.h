// kit/FirstPersonWeaponSway.h — the first-person weapon view: on the visible model of a weapon, it
// makes the weapon move like a held object (idle drift, lag behind turning, running pose, border
// pull), publishes the movement-speed factor, aims down the sights and spreads the aim with the
// player's movement, and plays the fire, reload, drop-in and drop-out animations.
//
// Expected structure: this object is the model; its parent is the sway pivot; the Firearms is on
// this object or above it (none: a melee weapon); an AnimationPlayer is on it or below it.
// Several views exist, one per weapon; the state they share is the world's (WeaponViewState) and
// follows the view in hand.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/animation/AnimationClipInfo.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/core/WorldSystem.h"
#include "platform/math/Vec.h"
#include "shooter/HudCrosshair.h"
#include "shooter/IWeaponView.h"

class AnimationPlayer;
class Camera;

namespace Fieldcraft {

class Firearms;
class FirstPersonWeaponSway;

/// What the weapon views of one world share: the view in hand, whether it is changing weapons or
/// zooming, and the views switched on, in the order they were switched on. A world's player holds
/// one weapon at a time, so "the view" is the world's.
class WeaponViewState : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    /// After every engine system: it takes part in no phase, and one made during a phase (a scene
    /// loaded at the frame's end) is appended instead of shifting the systems still to run.
    SystemOrder order() const override { return SystemOrder::StateOnly; }

    bool isChanging = false;
    bool ironsightZoomed = false;
    bool ironsightZooming = false;
    /// The view in hand: the most recently enabled view that is still enabled; when the last one is
    /// switched off it stays published until another is enabled, and reads as empty once destroyed.
    Ref<FirstPersonWeaponSway> instance;
    /// The enabled views, oldest first.
    std::vector<Ref<FirstPersonWeaponSway>> enabled;
};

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

    // ---- the world's shared state ----
    /// The world's view state (made on first use).
    static WeaponViewState& state(World& world);
    /// The movement-speed factor the character controller applies (0 until a view is enabled).
    static float moveSpeed(World& world);
    static void setMoveSpeed(World& world, float v);
    /// The animation player of the view in hand plays a clip; false with no view enabled.
    static bool isPlaying(World& world);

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
    float swayVelX = 0, swayVelY = 0, swayVelZ = 0;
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

    // ---- ironsight (of the view in hand) and animations ----
    static void IronsightUnzoom(World& world);
    static void FullReset(World& world);
    void PlayFireAnimation() override;
    void PlayReloadAnimation();
    void DropinAnimation() override;
    void DropoutAnimation() override;
    Routine IronsightZooming();
    Routine IronsightUnzooming();
    Routine StartDropinAnimation();
    Routine StartDropoutAnimation();

    bool viewBusy() const override { return shared().ironsightZooming || shared().isChanging; }
    void unzoomActive() override { IronsightUnzoom(world()); }
    void resetAll() override { FullReset(world()); }

protected:
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void lateUpdate() override;

private:
    WeaponViewState& shared() const { return state(world()); }
    /// The speed factor this view publishes while not zoomed.
    float restMoveSpeed() const { return useSway ? fpMoveSpeed : 1.0f; }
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
