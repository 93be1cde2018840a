// The first-person weapon view: sway (the 359 → 1 wrap, the idle divider, the border pull), the
// ironsight modes and their transitions, arrival by lengths, the aim spread, the drop-in, the full
// reset, and a paused game, a destroyed view and missing parts.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/animation/AnimationPlayer.h"
#include "shooter/ShooterInput.h"
#include "tests/kit/GunRig.h"

using Fieldcraft::FirstPersonWeaponSway;
using View = FirstPersonWeaponSway;

namespace {

// The tests drive a GunRig by holding or tapping buttons and setting motion flags, step frames,
// then read the shared view state, the pivot, the cameras and the gun's spread. ironsightZooming
// marks a transition under way and ironsightZoomed the position last reached; input is ignored
// during a transition, so most checks wait for it to end. The rig has already waited for its
// drop-in, so a test starts with the weapon at rest. A button held here stays down until it is
// released, whereas tapButton makes a single press.
void setZoom(GunRig& r, bool held) { r.w.input().setButton(ShooterInput::kZoom, held); }

// The condition is tested before each step, so one that already holds costs no frame. Running into
// the limit does not fail by itself, so callers must check the state they waited for.
int stepUntil(GunRig& r, const std::function<bool()>& done, int limit = 600) {
    int frames = 0;
    while (!done() && frames < limit) {
        r.w.step();
        ++frames;
    }
    return frames;
}

}  // namespace

TEST(KitWeaponView, TurningFrom359To1SwaysLikeATurnOfTwo) {
    Vec3 tilt[2];
    // Both cases turn the player by +2 degrees, one of them across the wrap. Plain subtraction
    // would read the first as -358.
    const float from[2] = {359, 0}, to[2] = {1, 2};
    for (int i = 0; i < 2; ++i) {
        GunRig r;
        r.player->transform().setLocalEulerAngles({0, from[i], 0});
        r.w.simulate(4.0f);  // settle at the start angle
        r.player->transform().setLocalEulerAngles({0, to[i], 0});
        r.w.step();
        // Read after a single step, while the sway is still reacting to the turn.
        tilt[i] = r.view->m_Parent->localEulerAngles();
    }
    // remainder folds angles into -180 to 180, so 359.99 and 0.01 compare as 0.02 apart.
    EXPECT_NEAR(std::remainder(tilt[0].y - tilt[1].y, 360.0f), 0, 1e-2f);
    EXPECT_GT(std::remainder(tilt[1].y, 360.0f), -1.0f);
    EXPECT_LT(std::remainder(tilt[1].y, 360.0f), -1e-3f) << "the weapon lags behind the turn";
}

// The fall from 800 to 400 takes 0.4 s, which is 1000 per second, so half way through it reads
// 600. The tolerance of 20 allows for 0.02 s of frame timing.
TEST(KitWeaponView, IdleDividerRisesTo800MovingAndFallsTo400In04Seconds) {
    GunRig r;
    r.w.simulate(1.0f);
    EXPECT_NEAR(r.view->divider, 400, 20);
    r.motion().moving = true;
    r.w.simulate(1.0f);
    EXPECT_NEAR(r.view->divider, 800, 20);
    r.motion().moving = false;
    r.w.simulate(0.2f);
    EXPECT_NEAR(r.view->divider, 600, 20);
    r.w.simulate(0.2f);
    EXPECT_NEAR(r.view->divider, 400, 20);
}

TEST(KitWeaponView, BorderPullTurnsTheWeaponAwayFromTheLookInput) {
    struct Case {
        float lookX;
        // No look input pulls to the same side as a look to the right; only a look to the left
        // turns the pull round.
        float side;  // sign of the pivot's sideways turn
    } cases[] = {{0.0f, -1}, {0.5f, -1}, {-0.5f, 1}};
    for (const Case& c : cases) {
        GunRig r;
        r.cam->sensitivity = 0;  // the look axis steers the pull only, not the view
        r.w.simulate(0.5f);
        r.view->m_Parent->setLocalEulerAngles({40, 0, 0});  // pitched beyond the 25 degree border
        r.w.input().setAxis(ShooterInput::kLookX, c.lookX);
        r.w.step();
        // In the camera's space a negative x points left. Multiplying by the expected side makes
        // both directions pass the same positive check.
        const Vec3 local = r.cam->transform().inverseTransformDirection(r.view->m_Parent->forward());
        EXPECT_GT(local.x * c.side, 1e-3f) << c.lookX;
    }
}

// The rig sets no ironsightMode here, so this is the default behaviour: the view follows the
// button whenever it is not in transition.
TEST(KitWeaponView, PressModeZoomsWhileHeldAndIgnoresInputDuringTransitions) {
    GunRig r;
    setZoom(r, true);
    r.w.step();
    EXPECT_TRUE(r.viewState().ironsightZooming);
    setZoom(r, false);  // a tap shorter than the zoom-in
    r.w.step();
    EXPECT_TRUE(r.viewState().ironsightZooming) << "the release is ignored during the transition";
    EXPECT_FALSE(r.viewState().ironsightZoomed);
    // The wait stops on the arrival frame, so the zoomed state can be seen before the next step
    // reads the released button.
    stepUntil(r, [&] { return !r.viewState().ironsightZooming; });
    EXPECT_TRUE(r.viewState().ironsightZoomed);
    r.w.step();
    EXPECT_TRUE(r.viewState().ironsightZooming) << "not held after arrival: the unzoom starts at once";
    stepUntil(r, [&] { return !r.viewState().ironsightZooming; });
    EXPECT_FALSE(r.viewState().ironsightZoomed);
}

TEST(KitWeaponView, ClickModeTogglesOnPresses) {
    GunRigOptions o;
    o.manager["ironsightMode"] = "Click";
    GunRig r(o);
    r.w.input().tapButton(ShooterInput::kZoom);
    r.w.step();
    EXPECT_TRUE(r.viewState().ironsightZooming);
    // This press must be dropped, not queued. If it were kept, the view would unzoom during the
    // half second that follows.
    r.w.input().tapButton(ShooterInput::kZoom);  // during the transition: ignored
    stepUntil(r, [&] { return !r.viewState().ironsightZooming; });
    EXPECT_TRUE(r.viewState().ironsightZoomed);
    r.w.simulate(0.5f);
    EXPECT_TRUE(r.viewState().ironsightZoomed) << "stays zoomed without input";
    r.w.input().tapButton(ShooterInput::kZoom);
    r.w.step();
    EXPECT_TRUE(r.viewState().ironsightZooming);
    stepUntil(r, [&] { return !r.viewState().ironsightZooming; });
    EXPECT_FALSE(r.viewState().ironsightZoomed);
}

TEST(KitWeaponView, MixedModeToggleAndReleaseAfterArrival) {
    GunRigOptions o;
    o.manager["ironsightMode"] = "Mixed";
    {
        GunRig r(o);
        setZoom(r, true);
        r.w.step();
        // The release passes while the transition ignores input, so no release is left to unzoom
        // the view after arrival.
        setZoom(r, false);  // short press: the release falls in the transition
        stepUntil(r, [&] { return !r.viewState().ironsightZooming; });
        r.w.simulate(0.3f);
        EXPECT_TRUE(r.viewState().ironsightZoomed) << "stays zoomed";
        r.w.input().tapButton(ShooterInput::kZoom);
        r.w.step();
        EXPECT_TRUE(r.viewState().ironsightZooming) << "the next press unzooms";
    }
    {
        GunRig r(o);
        setZoom(r, true);
        // Both flags are needed: before the first step nothing is zooming either, so waiting for
        // that alone would end at once.
        stepUntil(r, [&] { return r.viewState().ironsightZoomed && !r.viewState().ironsightZooming; });
        r.w.simulate(0.2f);
        EXPECT_TRUE(r.viewState().ironsightZoomed);
        setZoom(r, false);  // held past the arrival: the release unzooms
        r.w.step();
        EXPECT_TRUE(r.viewState().ironsightZooming);
    }
}

TEST(KitWeaponView, ZoomArrivalSetsTheSightsState) {
    GunRigOptions o;
    o.view["zoomPos"] = {0, -0.1, 0.3};
    GunRig r(o);
    // Read before zooming, as the base value for the spread check below.
    const float native = r.view->nativeDispersion;
    setZoom(r, true);
    stepUntil(r, [&] { return r.viewState().ironsightZoomed && !r.viewState().ironsightZooming; });
    Camera* main = r.cam->mainCamera.get();
    Camera* second = r.cam->secondCamera.get();
    // The main camera goes from the rig's 60 to 40 and the second from 50 to 30. The sway border
    // shrinks as well, from 25 to about 9.09.
    EXPECT_FLOAT_EQ(main->fieldOfView, 40.0f);
    EXPECT_FLOAT_EQ(second->fieldOfView, 30.0f);
    EXPECT_NEAR(r.view->borderSize, 25 / 2.75f, 1e-4f);
    // The spread glides to its target, so it gets time to settle before the halved value is
    // compared.
    r.w.simulate(3.0f);
    EXPECT_NEAR(r.gun->dispersion, native * 0.5f * r.view->multiplier, 1e-3f);
    setZoom(r, false);
    // Waiting for both flags to clear covers the whole way back, after which field of view and
    // border must be at their old values.
    stepUntil(r, [&] { return !r.viewState().ironsightZoomed && !r.viewState().ironsightZooming; });
    EXPECT_FLOAT_EQ(main->fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(r.view->borderSize, 25.0f);
}

TEST(KitWeaponView, ArrivalComparesLengthsNotPositions) {
    // Rest and sights at the same distance from the pivot's parent, and a glide so slow that the
    // first step hardly moves: the lengths agree at once, so the zoom arrives on its first step and
    // snaps the pivot to the sights, a quarter turn away.
    GunRigOptions o;
    // Without sway nothing else moves the pivot, so its position comes from the zoom alone.
    o.view["useSway"] = false;
    o.view["ironsightSmoothing"] = 1e6;
    o.view["pivotPosition"] = {0.3, 0, 0};
    o.view["zoomPos"] = {0, 0, 0.3};
    GunRig r(o);
    setZoom(r, true);
    r.w.step();
    EXPECT_TRUE(r.viewState().ironsightZoomed);
    EXPECT_FALSE(r.viewState().ironsightZooming);
    const Vec3 p = r.view->m_Parent->localPosition();
    // Rest and sights are about 0.42 apart. A comparison of positions could not have arrived in
    // one step this slow.
    EXPECT_NEAR((p - Vec3{0, 0, 0.3f}).magnitude(), 0, 1e-5f);
}

TEST(KitWeaponView, SpreadMultiplierSettlesByMovement) {
    // Moving gives 1.85, looking around adds 0.4 for 2.25, and running brings it to 3.4. Crouched
    // movement gives 1.0175, which is 1.85 × 0.55.
    struct Case {
        bool moving, look, running, crouched;
        float multiplier;
    } cases[] = {
        {false, false, false, false, 1.0f}, {true, false, false, false, 1.85f}, {true, true, false, false, 2.25f},
        {true, true, true, false, 3.4f},    {true, false, false, true, 1.0175f},
    };
    for (const Case& c : cases) {
        GunRig r;
        // With no sensitivity the look axis still counts as looking, but does not turn the view.
        r.cam->sensitivity = 0;
        r.motion().moving = c.moving;
        r.motion().running = c.running;
        r.motion().crouched = c.crouched;
        r.w.input().setAxis(ShooterInput::kLookY, c.look ? 0.3f : 0.0f);
        r.w.simulate(5.0f);
        EXPECT_NEAR(r.view->multiplier, c.multiplier, 1e-3f);
        // Not zoomed, so the gun's spread is the base value times the multiplier, without the
        // halving used at the sights.
        EXPECT_NEAR(r.gun->dispersion, c.multiplier * r.view->nativeDispersion, 0.05f);
    }
}

TEST(KitWeaponView, DropInFromSixtyDegreesEndsExactlyInTheHand) {
    GunRigOptions o;
    o.view["dropoutRotation"] = {60, 0, 0};
    GunRig r(o);
    r.view->DropinAnimation();
    EXPECT_TRUE(r.viewState().isChanging);
    // Read before any step: the call itself must already have tilted the weapon to the start of
    // the drop-in, or it would show in place for a frame.
    float x = r.view->transform().localEulerAngles().x;
    EXPECT_GT(x, 50.0f);
    EXPECT_LE(x, 60.0f);
    const int frames = stepUntil(r, [&] { return !r.viewState().isChanging; });
    // More than five frames show that the weapon glides in and does not jump.
    EXPECT_GT(frames, 5);
    // Compared exactly, because a glide that only comes close would leave a small tilt in the
    // hand.
    EXPECT_EQ(r.view->transform().localEulerAngles(), (Vec3{0, 0, 0}));
    r.view->DropoutAnimation();
    stepUntil(r, [&] { return !r.viewState().isChanging; });
    EXPECT_NEAR((r.view->transform().localEulerAngles() - Vec3{60, 0, 0}).magnitude(), 0, 1e-3f);
}

TEST(KitWeaponView, FullResetDuringAZoomInPutsThePivotBackAndLeavesTheFieldOfView) {
    GunRig r;
    setZoom(r, true);
    // Four frames bring the view part of the way, which the assertion and the lowered field of
    // view confirm.
    for (int i = 0; i < 4; ++i) r.w.step();
    ASSERT_TRUE(r.viewState().ironsightZooming);
    const float fov = r.cam->mainCamera->fieldOfView;
    EXPECT_LT(fov, 60.0f);
    // Released before the reset, because a button still held would start a new zoom on the next
    // frame and change the field of view again.
    setZoom(r, false);
    View::FullReset(r.w);
    EXPECT_FALSE(r.viewState().ironsightZooming);
    EXPECT_FALSE(r.viewState().ironsightZoomed);
    EXPECT_NEAR((r.view->m_Parent->localPosition() - r.view->nativePosition).magnitude(), 0, 1e-6f);
    // The reset returns the pivot but keeps the field of view where the transition had left it.
    EXPECT_FLOAT_EQ(r.cam->mainCamera->fieldOfView, fov);
    r.w.simulate(0.5f);
    EXPECT_FLOAT_EQ(r.cam->mainCamera->fieldOfView, fov) << "the zoom routine was stopped";
}

TEST(KitWeaponView, FullResetWithNoViewEverEnabledDoesNothing) {
    KitWorld w;
    // Set by hand as a marker: with no view to act on, the reset must return before it clears the
    // flag.
    View::state(w).isChanging = true;
    View::FullReset(w);
    EXPECT_TRUE(View::state(w).isChanging);
    EXPECT_FALSE(View::isPlaying(w));
}

TEST(KitWeaponView, DestroyedViewEmptiesTheInstance) {
    GunRig r;
    ASSERT_EQ(r.viewState().instance.get(), r.view);
    r.w.destroy(r.view->object());
    // The destruction takes effect over this step, after which the published instance must read as
    // empty.
    r.w.step();
    EXPECT_EQ(r.viewState().instance.get(), nullptr);
    EXPECT_FALSE(View::isPlaying(r.w));
    // Both calls must cope with having no view; reaching the end of the test is the check.
    View::IronsightUnzoom(r.w);
    View::FullReset(r.w);
}

TEST(KitWeaponView, PausedGameNeitherDividesByZeroNorMoves) {
    GunRig r;
    setZoom(r, true);
    // Pausing part way into the zoom keeps a routine running that uses the frame time, which is
    // zero from here on.
    for (int i = 0; i < 3; ++i) r.w.step();
    r.w.setTimeScale(0);
    r.w.simulate(3.0f);
    // Taken after 3 s of pause and compared after one more, so any drift while paused would show.
    const Vec3 p = r.view->m_Parent->localPosition();
    const Quat q = r.view->m_Parent->localRotation();
    r.w.simulate(1.0f);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(r.cam->mainCamera->fieldOfView));
    EXPECT_TRUE(std::isfinite(r.view->multiplier) && std::isfinite(r.gun->dispersion));
    EXPECT_EQ(r.view->m_Parent->localPosition(), p);
    // With time running again the interrupted zoom has to finish, so the pause must not have
    // cancelled it.
    r.w.setTimeScale(1);
    stepUntil(r, [&] { return r.viewState().ironsightZoomed && !r.viewState().ironsightZooming; });
    EXPECT_TRUE(r.viewState().ironsightZoomed);
}

TEST(KitWeaponView, MissingSecondCameraPivotOrClipIsSkipped) {
    // The capture spans both blocks, so the final zero counts cover the missing camera and clip as
    // well as the loose view.
    LogCapture log;
    {
        GunRigOptions o;
        o.secondCamera = false;
        // The rig's AnimationPlayer holds only "fire" and "reload", so this name matches no clip.
        o.view["fireClip"] = {{"name", "bang"}, {"length", 0.2}};
        GunRig r(o);
        r.gun->StartShooting();
        EXPECT_FALSE(View::isPlaying(r.w)) << "no such clip: nothing plays";
        setZoom(r, true);
        stepUntil(r, [&] { return r.viewState().ironsightZoomed && !r.viewState().ironsightZooming; });
        EXPECT_FLOAT_EQ(r.cam->mainCamera->fieldOfView, 40.0f);
    }
    {
        KitWorld w;
        auto& loose = w.create("LooseModel").add<View>();  // no pivot, no firearm: a melee view
        w.simulate(0.5f);
        // With no firearm to be found the view takes itself for a melee weapon. It must still
        // complete a drop-in, or isChanging would stay set.
        EXPECT_TRUE(loose.meleeWeapon);
        loose.DropinAnimation();
        w.simulate(2.0f);
        EXPECT_FALSE(View::state(w).isChanging);
    }
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
}

TEST(KitWeaponView, ReloadWaitsForTheFireAnimationAndUnzooms) {
    GunRig r;
    setZoom(r, true);
    stepUntil(r, [&] { return r.viewState().ironsightZoomed && !r.viewState().ironsightZooming; });
    // The shot comes first, so its clip is still playing when the reload is asked for.
    r.gun->StartShooting();
    EXPECT_TRUE(View::isPlaying(r.w));
    r.gun->StartReloading();
    // Reloading counts from the request, although the view must unzoom and the fire clip must end
    // first.
    EXPECT_TRUE(r.gun->isReloading);
    EXPECT_TRUE(r.viewState().ironsightZooming) << "the reload unzooms first";
    stepUntil(r, [&] { return !r.gun->isReloading; });
    EXPECT_FALSE(r.viewState().ironsightZoomed);
    EXPECT_EQ(r.gun->currentSlot().currentAmmo, 32);
}

TEST(KitWeaponView, TheViewInHandIsPublishedFromTheFirstFrame) {
    // Both weapons have a view; the spare's, later in the holder, is enabled last and then switched
    // off by the manager at start. Everything that reads the published view must see the gun's.
    GunRigOptions o;
    o.spare = true;
    // The two speed factors differ, 0.8 against 0.3, so the published speed tells which view wrote
    // it. Zoomed, the gun's 0.8 × 0.5 gives 0.4.
    o.view = {{"fpMoveSpeed", 0.8}, {"ironsightMoveSpeed", 0.5}};
    o.spareView = {{"fpMoveSpeed", 0.3}};
    GunRig r(o);
    ASSERT_EQ(r.manager->current(), r.gun);
    auto* spareView = r.player->find("Camera/Holder/Spare/Pivot/Model")->getComponent<View>();
    ASSERT_TRUE(spareView);
    // The spare's view has to be switched off by now, otherwise the checks on the published view
    // would not cover the hand-over.
    ASSERT_FALSE(spareView->object().activeInHierarchy());
    EXPECT_EQ(r.viewState().instance.get(), r.view);
    EXPECT_FLOAT_EQ(r.motion().moveSpeed, 0.8f) << "the gun's speed factor, not the spare's";

    setZoom(r, true);
    stepUntil(r, [&] { return r.viewState().ironsightZoomed && !r.viewState().ironsightZooming; });
    ASSERT_TRUE(r.viewState().ironsightZoomed);
    EXPECT_FLOAT_EQ(r.motion().moveSpeed, 0.4f) << "zoomed: the gun's factor times its ironsight factor";

    // A reload unzooms the gun first and waits for its fire clip before the reload clip starts.
    r.gun->StartShooting();
    AnimationPlayer* anim = r.view->m_Animation.get();
    ASSERT_TRUE(anim);
    EXPECT_TRUE(View::isPlaying(r.w)) << "the gun's fire clip";
    // The button goes up before the reload, so that nothing asks for a new zoom once the reload
    // has unzoomed.
    setZoom(r, false);
    r.gun->StartReloading();
    EXPECT_TRUE(r.viewState().ironsightZooming) << "the reload unzooms first";
    r.w.step();
    EXPECT_FALSE(anim->isPlaying("reload")) << "the fire clip and the unzoom come first";
    stepUntil(r, [&] { return !r.gun->isReloading; });
    EXPECT_FALSE(r.viewState().ironsightZoomed);
    EXPECT_EQ(r.gun->currentSlot().currentAmmo, 32);

    // Running while zoomed unzooms the gun.
    setZoom(r, true);
    stepUntil(r, [&] { return r.viewState().ironsightZoomed && !r.viewState().ironsightZooming; });
    ASSERT_TRUE(r.viewState().ironsightZoomed);
    // The zoom button is still held here, so running must win over it.
    r.motion().running = true;
    r.w.step();
    EXPECT_TRUE(r.viewState().ironsightZooming) << "running unzooms";
    stepUntil(r, [&] { return !r.viewState().ironsightZooming; });
    EXPECT_FALSE(r.viewState().ironsightZoomed);
}

TEST(KitWeaponView, IronsightDecisionTable) {
    // Each input covers two frames. Held is down in both, None is up in both, Released is down and
    // then up, and Pressed is up and then tapped.
    enum In { None, Held, Pressed, Released };
    enum Act { Stay, Zoom, Unzoom };
    struct Row {
        const char* mode;
        In input;
        bool zoomed;
        Act action;
    } rows[] = {
        {"Press", Held, false, Zoom},      {"Press", Held, true, Stay},       {"Press", None, true, Unzoom},
        {"Press", None, false, Stay},      {"Press", Pressed, false, Zoom},   {"Click", Pressed, false, Zoom},
        {"Click", Pressed, true, Unzoom},  {"Click", Held, false, Stay},      {"Click", Released, true, Stay},
        {"Mixed", Pressed, false, Zoom},   {"Mixed", Pressed, true, Unzoom},  {"Mixed", Released, true, Unzoom},
        {"Mixed", Released, false, Stay},  {"Mixed", Held, true, Stay},       {"Mixed", None, false, Stay},
    };
    for (const Row& row : rows) {
        GunRigOptions o;
        o.manager["ironsightMode"] = row.mode;
        GunRig r(o);
        // The frame before: a transition under way ignores whatever the input does. A zoomed view
        // has its pivot at the sights (an unzoom from the rest position would arrive at once).
        r.viewState().ironsightZooming = true;
        r.viewState().ironsightZoomed = row.zoomed;
        if (row.zoomed) r.view->m_Parent->setLocalPosition(r.view->zoomPos);
        // Sets the button as the frame before saw it; the next step records it without acting on
        // it.
        setZoom(r, row.input == Held || row.input == Released);
        r.w.step();
        // Ends the forced transition and restores the zoom state, so the second step decides from
        // exactly the row's state and input.
        r.viewState().ironsightZooming = false;
        r.viewState().ironsightZoomed = row.zoomed;
        if (row.input == Pressed) r.w.input().tapButton(ShooterInput::kZoom);
        if (row.input == Released || row.input == None) setZoom(r, false);
        r.w.step();
        // A started transition is the only sign of a decision, and its direction follows from the
        // state before. Mixed, Released, zoomed: the button goes up, zooming begins, the view was
        // zoomed, so the act is Unzoom.
        const Act seen = !r.viewState().ironsightZooming ? Stay : row.zoomed ? Unzoom : Zoom;
        EXPECT_EQ(seen, row.action) << row.mode << " input " << row.input << " zoomed " << row.zoomed;
    }
}
