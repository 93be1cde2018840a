// kit/FirstPersonWeaponSway.cpp
#include "kit/FirstPersonWeaponSway.h"

#include <cmath>

#include "kit/Firearms.h"
#include "kit/PlayerCharacter.h"
#include "platform/animation/AnimationPlayer.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quat.h"
#include "platform/render/Camera.h"
#include "shooter/FPSController.h"
#include "shooter/GameSettings.h"
#include "shooter/PlayerCamera.h"
#include "shooter/ShooterInput.h"
#include "shooter/WeaponHolder.h"

namespace Fieldcraft {

namespace {
// Moves the first-person weapon model: idle and look sway, sighting in, drawing and lowering, and
// its fire and reload clips. update reads the zoom input and starts zoomTransition; lateUpdate
// then runs Sway and, for sighted firearms, UpdateSpread, which sets the firearm's dispersion and
// the crosshair's spread. The views share one WeaponViewState per world, whose ironsightZooming
// flag decides who places the pivot: Sway while it is clear, zoomTransition while it is set. awake
// has to record the rest pose, border and dispersion before anything changes them. The static
// functions work on the published instance or the world's shared state.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// Rounded to `digits` decimals, halves to even (the arrival tests compare lengths this way).
double roundTo(float value, int digits) {
    // With 2 digits, 0.125 becomes 12.5, rounds to the even 12 and returns 0.12, while 0.375
    // becomes 37.5, rounds to 38 and returns 0.38.
    const double scale = std::pow(10.0, digits);
    return std::nearbyint(double(value) * scale) / scale;
}
}  // namespace

void FirstPersonWeaponSway::describe(TypeBuilder<FirstPersonWeaponSway>& t) {
    t.name("FirstPersonWeaponSway")
        .field("useSway", &FirstPersonWeaponSway::useSway)
        .field("swaySmoothing", &FirstPersonWeaponSway::swaySmoothing)
        .field("borderSize", &FirstPersonWeaponSway::borderSize)
        .field("fpMoveSpeed", &FirstPersonWeaponSway::fpMoveSpeed)
        .field("fireClip", &FirstPersonWeaponSway::fireClip)
        .field("fireAnimSpeed", &FirstPersonWeaponSway::fireAnimSpeed)
        .field("reloadClip", &FirstPersonWeaponSway::reloadClip)
        .field("reloadAnimSpeed", &FirstPersonWeaponSway::reloadAnimSpeed)
        .field("dropoutSmoothing", &FirstPersonWeaponSway::dropoutSmoothing)
        .field("dropoutRotation", &FirstPersonWeaponSway::dropoutRotation)
        .field("runOffset", &FirstPersonWeaponSway::runOffset)
        .field("useIronsighting", &FirstPersonWeaponSway::useIronsighting)
        .field("ironsightSmoothing", &FirstPersonWeaponSway::ironsightSmoothing)
        .field("ironsightDispersion", &FirstPersonWeaponSway::ironsightDispersion)
        .field("addMove", &FirstPersonWeaponSway::addMove)
        .field("addLook", &FirstPersonWeaponSway::addLook)
        .field("addRunAndInAir", &FirstPersonWeaponSway::addRunAndInAir)
        .field("crouched", &FirstPersonWeaponSway::crouched)
        .field("zoomFOV", &FirstPersonWeaponSway::zoomFOV)
        .field("ironsightMoveSpeed", &FirstPersonWeaponSway::ironsightMoveSpeed)
        .field("zoomPos", &FirstPersonWeaponSway::zoomPos)
        .field("crosshairView", &FirstPersonWeaponSway::crosshairView)
        .field("pivotPosition", &FirstPersonWeaponSway::pivotPosition);
}
ZS_COMPONENT(FirstPersonWeaponSway);

// One state per world, not per view, so code without a view at hand, such as a firearm's reload,
// can ask about the zoom.
WeaponViewState& FirstPersonWeaponSway::state(World& world) { return world.system<WeaponViewState>(); }
float FirstPersonWeaponSway::moveSpeed(World& world) { return FPSController::motion(world).moveSpeed; }
void FirstPersonWeaponSway::setMoveSpeed(World& world, float v) { FPSController::motion(world).moveSpeed = v; }

// Asks about the published view's clips, whichever view calls it; false when there is no published
// view or it has no animation player.
bool FirstPersonWeaponSway::isPlaying(World& world) {
    const FirstPersonWeaponSway* v = state(world).instance.get();
    const AnimationPlayer* a = v ? v->m_Animation.get() : nullptr;
    return a && a->isPlaying();
}

Camera* FirstPersonWeaponSway::mainCamera() const {
    PlayerCamera* pc = PlayerCamera::find(world());
    return pc ? pc->mainCamera.get() : nullptr;
}

Camera* FirstPersonWeaponSway::secondCamera() const {
    PlayerCamera* pc = PlayerCamera::find(world());
    return pc ? pc->secondCamera.get() : nullptr;
}

// The body whose turning drives the sway. Without a PlayerCharacter above, the camera's parent
// stands in; cameraTransform is filled by start, so before that the result can be null.
Transform* FirstPersonWeaponSway::characterTransform() const {
    if (PlayerCharacter* p = object().getComponentInParent<PlayerCharacter>()) return &p->transform();
    if (Transform* cam = cameraTransform.get()) return cam->parent();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void FirstPersonWeaponSway::awake() {
    WeaponViewState& st = shared();
    st.isChanging = st.ironsightZooming = st.ironsightZoomed = false;
    // zoomTransition swaps these two into borderSize. From a border of 5.5 the tighter one is 5.5
    // / 2.75 = 2.
    halfBorderSize = borderSize / 2.75f;
    fullBorderSize = borderSize;
    m_Transform = Ref<Transform>(transform());
    m_Parent = Ref<Transform>(transform().parent());
    m_Animation = Ref<AnimationPlayer>(object().getComponentInChildren<AnimationPlayer>(true));
    // The drawn pose, which both drop routines and the end of a draw rely on; it has to be read
    // before any of them turns the view.
    dropinRotation = transform().localEulerAngles();
    if (AnimationPlayer* a = m_Animation.get()) {
        // A clip the player does not know is skipped, not an error at every shot.
        if (!fireClip.name.empty() && a->hasClip(fireClip.name)) a->setSpeed(fireClip.name, fireAnimSpeed);
        if (!reloadClip.name.empty() && a->hasClip(reloadClip.name)) a->setSpeed(reloadClip.name, reloadAnimSpeed);
    }
    // Read before SetPivot moves the parent: SetPivot derives the view's offset from this original
    // position on every later call too.
    if (Transform* pivot = m_Parent.get()) parentPosition = pivot->localPosition();
    Firearms* f = object().getComponentInParent<Firearms>();
    m_Firearm = Ref<Firearms>(f);
    if (f) {
        // The unscaled value that UpdateSpread multiplies; the firearm's own field is overwritten
        // from then on and cannot serve as the base.
        nativeDispersion = f->dispersion;
    } else {
        // A view with no firearm above it counts as melee: no sighting and no spread.
        meleeWeapon = true;
        useIronsighting = false;
    }
    SetPivot();
    noisePosition = nativePosition;
    if (Transform* pivot = m_Parent.get()) pivot->setLocalPosition(nativePosition);
}

// Moves the centre of rotation without moving an unturned model. With parentPosition z 0.5 and
// pivotPosition z 0.2, the view goes to 0.3 below a pivot at 0.2, which is 0.5 again. It also
// resets the rest position that sway and unzooming return to.
void FirstPersonWeaponSway::SetPivot() {
    Transform* pivot = m_Parent.get();
    if (!pivot) return;
    transform().setLocalPosition(parentPosition - pivotPosition);
    pivot->setLocalPosition(pivotPosition);
    nativePosition = pivot->localPosition();
    prevPivotPosition = pivotPosition;
}

void FirstPersonWeaponSway::start() {
    if (PlayerCamera* pc = PlayerCamera::find(world())) cameraTransform = Ref<Transform>(pc->transform());
    if (Camera* c = mainCamera()) mainCamNativeFOV = c->fieldOfView;
    if (Camera* c = secondCamera()) secondCamNativeFOV = c->fieldOfView;
}

void FirstPersonWeaponSway::onEnable() {
    WeaponViewState& st = shared();
    const Ref<FirstPersonWeaponSway> self(this);
    // Removing itself first keeps one entry per view and puts the newest at the back, where
    // onDisable looks for the successor.
    std::erase(st.enabled, self);
    st.enabled.push_back(self);
    st.instance = self;
    setMoveSpeed(world(), restMoveSpeed());
}

void FirstPersonWeaponSway::onDisable() {
    // A level starts with every weapon's view enabled and the weapons manager then switches off
    // all but the one in hand: the view in hand, not the last one enabled, must be the published
    // one, with its speed, from the first frame.
    WeaponViewState& st = shared();
    const Ref<FirstPersonWeaponSway> self(this);
    // Dropping dead references as well guarantees that the back of the list is a live view, which
    // is dereferenced below without a check.
    std::erase_if(st.enabled, [&](const Ref<FirstPersonWeaponSway>& v) { return v == self || !v; });
    // A view that was not the published one changes nothing. When the last view goes, it stays
    // published although switched off, so users of the instance have to check that it is active.
    if (st.instance != self || st.enabled.empty()) return;
    FirstPersonWeaponSway* next = st.enabled.back().get();
    st.instance = st.enabled.back();
    setMoveSpeed(world(), next->restMoveSpeed());
}

void FirstPersonWeaponSway::update() {
    // Zoom input is ignored while a clip plays or the weapon is being drawn or lowered.
    if (useIronsighting && !meleeWeapon && !isPlaying(world()) && !shared().isChanging) Ironsighting();
    // Lets pivotPosition change while running. The squared limit 1e-10 means a shift of 1e-5 or
    // more; SetPivot stores the new value, so each change is applied once.
    if ((pivotPosition - prevPivotPosition).sqrMagnitude() >= 1e-10f) SetPivot();
}

void FirstPersonWeaponSway::lateUpdate() {
    Sway();
    if (!meleeWeapon && useIronsighting) UpdateSpread();
}

// ---------------------------------------------------------------------------------------------
// Sway

void FirstPersonWeaponSway::Sway() {
    World& w = world();
    const float sdt = w.clock().smoothDeltaTime();
    Transform* pivot = m_Parent.get();
    const PlayerCamera* cam = PlayerCamera::find(w);
    const float bobH = cam ? cam->bobHorizontal() : 0.0f;
    const float bobV = cam ? cam->bobVertical() : 0.0f;
    const WeaponViewState& st = shared();
    const PlayerMotion& motion = FPSController::motion(w);

    if (useSway) {
        const float time = w.clock().time();
        // The two axes run at different rates, so the weapon wanders instead of swinging along one
        // line.
        idleX = std::sin(1.25f * time) + 50 * bobH;
        idleY = std::sin(1.5f * time) + 50 * bobV;
        // The divider sets how small the idle sway is: it climbs towards 1600 when zoomed, heads
        // for 800 when moving and falls towards 400 at rest. Moving by 1000 per second, it needs
        // about 0.4 s from 400 to 800, where the plain sine shrinks from 1/400 to 1/800 unit. It
        // may pass its goal by one step.
        const float step = 1000 * sdt;
        if (st.ironsightZoomed) {
            if (divider < 1600) divider += step;
            idleX /= divider;
            idleY /= divider;
            // Starting from the base position again each frame keeps the additions below from
            // piling up into a drift.
            if (!st.ironsightZooming) noisePosition = zoomPos;
        } else {
            if (motion.moving) {
                if (divider < 800)
                    divider += step;
                else if (divider > 800)
                    divider -= step;
            } else if (divider > 400) {
                divider -= step;
            }
            idleX /= divider;
            idleY /= divider;
            if (!st.ironsightZooming) noisePosition = nativePosition;
        }
    } else {
        idleX = idleY = 0;
    }

    // During a zoom the transition routine places the pivot and adds the idle offset itself;
    // writing here too would fight it.
    if (!st.ironsightZooming) {
        noisePosition.x += idleX;
        noisePosition.y += idleY;
        if (pivot) pivot->setLocalPosition(noisePosition);
    }
    // The run offset and the unzoom on running lie below this exit, so they depend on useSway as
    // well.
    if (!useSway || !pivot) return;

    const Transform* body = characterTransform();
    const Transform* camT = cameraTransform.get();
    const Vec3 rot = (body ? body->localEulerAngles() : Vec3{}) + (camT ? camT->localEulerAngles() : Vec3{});
    const float fixedDt = w.clock().fixedDeltaTime();
    const Vec3 rate = (rot - prevRotation) / fixedDt;
    const Vec3 oldRate = prevVelocity;
    prevRotation = rot;
    prevVelocity = rate;
    const float dt = sdt > 0 ? sdt : w.clock().deltaTime();
    const float smooth = swaySmoothing * sdt;
    const Vec3 current = pivot->localEulerAngles();
    // The step time cancels out: the target is minus the turn of the last two frames, so the
    // weapon trails the view. Turns of 3 and then 2 degrees give -5. A wrap from 359 to 1 reads as
    // -358 and yields 358, the same angle as -2.
    const Vec3 target = (rate + oldRate) * -fixedDt;
    // smoothDamp holds still on a zero time step and never divides by a zero smooth time, so a
    // paused game (smoothed frame time 0) leaves the pivot where it is.
    Vec3 angle{smoothDampAngle(current.x, target.x, swayVelX, smooth, kInfinity, dt),
               smoothDampAngle(current.y, target.y, swayVelY, smooth, kInfinity, dt),
               smoothDampAngle(current.z, target.z, swayVelZ, smooth, kInfinity, dt)};
    if (motion.running) {
        // Can be called every frame: it returns at once unless the view is fully zoomed with no
        // transition running.
        IronsightUnzoom(w);
        angle.x = angle.x - runOffset.x - 10 * bobV;
        angle.y = angle.y - runOffset.y + 15 * bobH;
        angle.z = angle.z + runOffset.z;
    }
    // At 60 frames per second this covers 25 / 60, about 0.42, of the remaining turn each frame.
    pivot->setLocalRotation(Quat::slerp(pivot->localRotation(), Quat::euler(angle), 25 * sdt));

    if (!camT) return;
    const Vec3 pf = pivot->forward();
    const Vec3 cf = camT->forward();
    float a = 0;
    // The angle is taken only for directions with a length; otherwise it stays 0 and the limit
    // below does not act.
    if (pf.magnitude() * cf.magnitude() >= 1e-15f) a = ::angle(pf, cf);
    // Limits how far the weapon may point away from the camera. Beyond borderSize it is eased
    // towards the camera's direction turned by borderSize, to the negative side for a look axis of
    // zero or more. Sighting in shrinks borderSize and so tightens the limit. Running is exempt,
    // because its offset turns the weapon on purpose.
    if (a > borderSize && !motion.running) {
        const float side = ShooterInput::lookX(w) >= 0 ? -borderSize : borderSize;
        const Quat goal = Quat::lookRotation(Quat::angleAxis(side, Vec3::up()) * cf);
        pivot->setRotation(Quat::slerp(pivot->rotation(), goal, 20 * sdt));
    }
}

// ---------------------------------------------------------------------------------------------
// Ironsight

void FirstPersonWeaponSway::Ironsighting() {
    World& w = world();
    const WeaponViewState& st = shared();
    // Input during a transition is dropped, not queued, so a zoom once begun runs to its end
    // before the next one starts.
    if (FPSController::motion(w).running || st.ironsightZooming) return;
    const WeaponHolder* m = object().getComponentInParent<WeaponHolder>();
    // Without a weapon holder above, the view behaves as hold-to-zoom.
    const IronsightMode mode = m ? m->ironsightMode : IronsightMode::Press;
    switch (mode) {
        case IronsightMode::Press:
            if (ShooterInput::zoomHeld(w)) {
                if (!st.ironsightZoomed) StartZoom();
            } else if (st.ironsightZoomed) {
                StartUnzoom();
            }
            break;
        case IronsightMode::Click:
            if (ShooterInput::zoomPressed(w)) st.ironsightZoomed ? StartUnzoom() : StartZoom();
            break;
        // A press toggles, and a release lowers the sights only once they are fully up. A short
        // tap, released during the transition, therefore leaves the view zoomed, while a long hold
        // ends with the release.
        case IronsightMode::Mixed:
            if (ShooterInput::zoomPressed(w))
                st.ironsightZoomed ? StartUnzoom() : StartZoom();
            else if (ShooterInput::zoomReleased(w) && st.ironsightZoomed)
                StartUnzoom();
            break;
    }
}

void FirstPersonWeaponSway::StartZoom() {
    // The crosshair stays hidden until an unzoom arrives and restores it.
    if (HudCrosshair* c = HudCrosshair::find(world())) c->setView(CrosshairView::None);
    // The opposite routine is stopped first, so that two transitions never drive the same pivot
    // and cameras.
    stopRoutine(std::string_view(kUnzoomRoutine));
    startRoutine(IronsightZooming(), kZoomRoutine);
}

void FirstPersonWeaponSway::StartUnzoom() {
    stopRoutine(std::string_view(kZoomRoutine));
    startRoutine(IronsightUnzooming(), kUnzoomRoutine);
}

void FirstPersonWeaponSway::IronsightUnzoom(World& world) {
    const WeaponViewState& st = state(world);
    FirstPersonWeaponSway* v = st.instance.get();
    if (!v || !st.ironsightZoomed || st.ironsightZooming) return;
    // A view switched off cannot carry the routine; it is put to rest by the next full reset.
    if (!v->object().activeInHierarchy()) return;
    v->stopRoutine(std::string_view(kZoomRoutine));
    v->startRoutine(v->IronsightUnzooming(), kUnzoomRoutine);
}

Routine FirstPersonWeaponSway::IronsightZooming() { return zoomTransition(true); }
Routine FirstPersonWeaponSway::IronsightUnzooming() { return zoomTransition(false); }

// One routine serves both directions; `in` selects the goals and the values applied on arrival.
// Position and fields of view are damped frame by frame, while border, dispersion and move speed
// change only at the end.
Routine FirstPersonWeaponSway::zoomTransition(bool in) {
    shared().ironsightZooming = true;
    for (;;) {
        // Two ways lead here: arrival clears the flag and the routine leaves on the following
        // frame, or a reset clears it from outside.
        if (!shared().ironsightZooming) co_return;
        World& w = world();
        const float sdt = w.clock().smoothDeltaTime();
        const float dt = w.clock().deltaTime();
        const float smooth = ironsightSmoothing * sdt;
        const Vec3 base = in ? zoomPos : nativePosition;
        // Aims at the base plus the current idle offset, so there is no jump when Sway takes the
        // pivot back.
        noisePosition = Vec3{base.x + idleX, base.y + idleY, base.z};
        // zoomFOV is an amount taken off, not the zoomed angle: 60 with a zoomFOV of 20 gives 40.
        const float mainGoal = (in ? mainCamNativeFOV - zoomFOV : mainCamNativeFOV);
        const float secondGoal = (in ? secondCamNativeFOV - zoomFOV : secondCamNativeFOV);
        Camera* mainCam = mainCamera();
        Camera* second = secondCamera();
        // Both fields of view share one damping velocity; a missing camera is skipped.
        if (mainCam) mainCam->fieldOfView = smoothDamp(mainCam->fieldOfView, mainGoal, camFovVel, smooth, kInfinity, dt);
        if (second) second->fieldOfView = smoothDamp(second->fieldOfView, secondGoal, camFovVel, smooth, kInfinity, dt);
        Transform* pivot = m_Parent.get();
        const Vec3 pos = pivot ? smoothDamp(pivot->localPosition(), noisePosition, zoomVel, smooth, kInfinity, dt)
                               : noisePosition;
        if (pivot) pivot->setLocalPosition(pos);
        // Damping only creeps up on its goal, so arrival is judged on rounded distances from the
        // parent's origin: with 2 digits, 0.304 and 0.296 both count as 0.30. Fewer digits end the
        // zoom sooner. Position and fields of view are then set exactly to their goals.
        if (roundTo(pos.magnitude(), ironsightingDigits) == roundTo(noisePosition.magnitude(), ironsightingDigits)) {
            shared().ironsightZooming = false;
            shared().ironsightZoomed = in;
            if (pivot) pivot->setLocalPosition(noisePosition);
            if (mainCam) mainCam->fieldOfView = mainGoal;
            if (second) second->fieldOfView = secondGoal;
            borderSize = in ? halfBorderSize : fullBorderSize;
            if (Firearms* f = m_Firearm.get()) f->dispersion = in ? ironsightDispersion : nativeDispersion;
            // ironsightMoveSpeed is a factor: a speed of 5 with 0.5 gives 2.5 while zoomed.
            setMoveSpeed(w, in ? fpMoveSpeed * ironsightMoveSpeed : fpMoveSpeed);
            if (!in)
                if (HudCrosshair* c = HudCrosshair::find(w))
                    c->setView(GameSettings::of(w).crosshairShown() ? crosshairView : CrosshairView::None);
        }
        co_await nextFrame();
    }
}

void FirstPersonWeaponSway::UpdateSpread() {
    World& w = world();
    const float sdt = w.clock().smoothDeltaTime();
    const PlayerMotion& motion = FPSController::motion(w);
    // Additions come first, then the crouch factor scales the sum. Moving with addMove 0.5 and
    // looking with addLook 0.25 gives 1.75; a crouched factor of 0.5 makes it 0.875, and a native
    // dispersion of 50 settles at 43.75.
    float target = motion.moving ? 1 + addMove : 1;
    if (ShooterInput::lookX(w) != 0 || ShooterInput::lookY(w) != 0) target += addLook;
    if (motion.running || !motion.grounded) target += addRunAndInAir;
    if (motion.crouched) target *= crouched;
    multiplier = smoothDamp(multiplier, target, magVel, 5 * sdt, kInfinity, w.clock().deltaTime());
    // Built from the native value every frame, never from the firearm's current one, which would
    // compound.
    float spread = multiplier * nativeDispersion;
    if (shared().ironsightZoomed) spread *= ironsightDispersion;
    if (Firearms* f = m_Firearm.get()) f->dispersion = spread;
    if (HudCrosshair* c = HudCrosshair::find(w)) c->setSpread(spread);
}

// ---------------------------------------------------------------------------------------------
// Animations and reset

void FirstPersonWeaponSway::PlayFireAnimation() {
    AnimationPlayer* a = m_Animation.get();
    if (fireClip.name.empty() || !a || !a->hasClip(fireClip.name)) return;
    a->setSpeed(fireClip.name, fireAnimSpeed);
    // Rewinding restarts the clip on every shot, even when the last shot's clip is still playing.
    a->rewind(fireClip.name);
    a->play(fireClip.name);
}

void FirstPersonWeaponSway::PlayReloadAnimation() {
    AnimationPlayer* a = m_Animation.get();
    if (reloadClip.name.empty() || !a || !a->hasClip(reloadClip.name)) return;
    a->setSpeed(reloadClip.name, reloadAnimSpeed);
    a->rewind(reloadClip.name);
    a->crossFade(reloadClip.name, 0.33f);
}

void FirstPersonWeaponSway::DropinAnimation() {
    // The flag blocks sighting until the routine ends. On an inactive object no routine starts, so
    // the flag then stays set until something else clears it.
    shared().isChanging = true;
    if (object().activeInHierarchy()) startRoutine(StartDropinAnimation());
}

void FirstPersonWeaponSway::DropoutAnimation() {
    shared().isChanging = true;
    if (object().activeInHierarchy()) startRoutine(StartDropoutAnimation());
}

Routine FirstPersonWeaponSway::StartDropinAnimation() {
    // Starts from the lowered pose and eases to the drawn one; the exact angles are set at the
    // end, since the loop stops at a rounded match.
    transform().setLocalEulerAngles(dropoutRotation);
    while (DropAnimationPlay(dropinRotation)) co_await nextFrame();
    transform().setLocalEulerAngles(dropinRotation);
    shared().isChanging = false;
}

Routine FirstPersonWeaponSway::StartDropoutAnimation() {
    transform().setLocalEulerAngles(dropinRotation);
    while (DropAnimationPlay(dropoutRotation)) co_await nextFrame();
    transform().setLocalEulerAngles(dropoutRotation);
    shared().isChanging = false;
}

// Advances the turn by one frame and returns true while more are needed, so each call belongs to
// exactly one frame. Both directions share the velocity and dropoutSmoothing.
bool FirstPersonWeaponSway::DropAnimationPlay(Vec3 target) {
    World& w = world();
    const Vec3 now = smoothDamp(transform().localEulerAngles(), target, velRotation,
                                dropoutSmoothing * w.clock().smoothDeltaTime(), kInfinity, w.clock().deltaTime());
    transform().setLocalEulerAngles(now);
    return roundTo(transform().localEulerAngles().magnitude(), 2) != roundTo(target.magnitude(), 2);
}

void FirstPersonWeaponSway::FullReset(World& world) {
    WeaponViewState& st = state(world);
    FirstPersonWeaponSway* v = st.instance.get();
    if (!v) return;
    // Routines go first; one still alive could move the weapon again after the reset.
    v->stopAllRoutines();
    if (st.ironsightZoomed || st.ironsightZooming)
        if (Transform* pivot = v->m_Parent.get()) pivot->setLocalPosition(v->nativePosition);
    // A change cut short ends in the lowered pose, whether the weapon was being drawn or put away.
    if (st.isChanging) v->transform().setLocalEulerAngles(v->dropoutRotation);
    if (isPlaying(world))
        if (AnimationPlayer* a = v->m_Animation.get()) a->stop();
    // Cleared last, because the steps above read these flags to decide what needs undoing.
    st.isChanging = st.ironsightZooming = st.ironsightZoomed = false;
}

}  // namespace Fieldcraft
