// The weapon's movement in view: the aiming step and the crosshair, the walking bob, and the sway
// against the look axes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/weapons/WeaponBob.h"
#include "game/weapons/WeaponSway.h"
#include "platform/core/TypeRegistry.h"
#include "tests/game/weapons/PlayerRig.h"
#include "tests/game/weapons/WeaponRig.h"

using weapontest::PlayerRig;
using weapontest::WeaponRig;

// Steps a weapon, a bobbing object or a swaying one frame by frame and compares its local
// position, and where it matters the crosshair sprite, aiming flag or bob phase, with values
// worked out beforehand. Buttons and axes are set first and take effect in the step that follows,
// so the order of input and steps matters. Movement covers a share of the remaining distance each
// frame, which is why many expectations start from the position before the step and scale by the
// frame time.
TEST(WeaponAim, OneAimingFrameAtFiftyFramesPerSecondCoversSixteenPercent) {
    WeaponRig r;
    // 0.02 s × aiming speed 8 = 0.16, the share of the remaining way covered in one frame.
    r.w.frameTime = 0.02f;
    auto& controller = r.w.create("Controller").add<FirstPersonController>();
    // Disabled, the controller only holds the aiming flag, and the weapon is left to write it.
    controller.enabled = false;
    r.gun->controller = controller;
    r.gun->aimingSpeed = 8;
    r.gun->aimPos = {0, -0.1f, 0.5f};
    r.w.input().tapButton("Fire2");
    r.w.step();
    const Vec3 p = r.gunObject->transform().localPosition();
    EXPECT_NEAR(p.y, -0.1f * 0.16f, 1e-6f);
    EXPECT_NEAR(p.z, 0.5f * 0.16f, 1e-6f);
    EXPECT_TRUE(controller.isAiming);
    EXPECT_EQ(r.crosshair->sprite->name, "Crosshair_Default_Aim");
    // While aiming, the bob takes over the height of aimPos, so that it swings around the aimed
    // position and not the resting one.
    EXPECT_FLOAT_EQ(r.gunObject->getComponent<WeaponBob>()->yOffset, -0.1f);
    // Aiming lasts only the frames "Fire2" went down: the next frame heads back to rest.
    r.w.step();
    // The gun stood at z = 0.08 and covers 16% of the way back to 0, which leaves 0.08 × 0.84 =
    // 0.0672.
    EXPECT_NEAR(r.gunObject->transform().localPosition().z, 0.5f * 0.16f * 0.84f, 1e-6f);
    EXPECT_FALSE(controller.isAiming);
    EXPECT_EQ(r.crosshair->sprite->name, "Crosshair_Default");
    EXPECT_FLOAT_EQ(r.gunObject->getComponent<WeaponBob>()->yOffset, 0.0f);
}

TEST(WeaponAim, AFire2PressDuringAReloadDoesNotAim) {
    WeaponRig r;
    auto& controller = r.w.create("Controller").add<FirstPersonController>();
    controller.enabled = false;
    r.gun->controller = controller;
    r.gun->aimPos = {0, -0.1f, 0.5f};
    r.gun->loadedBullets = 3;
    r.w.input().tapButton("Reload");
    r.w.step();
    ASSERT_TRUE(r.gun->IsReloading());
    // Raised by hand, so that the false expected below proves the weapon clears the flag during a
    // reload.
    controller.isAiming = true;
    r.w.input().tapButton("Fire2");
    r.w.step();
    EXPECT_EQ(r.gunObject->transform().localPosition(), Vec3::zero());
    EXPECT_FALSE(controller.isAiming);
    EXPECT_EQ(r.crosshair->sprite->name, "Crosshair_Default");
}

TEST(WeaponAim, CrosshairFollowsTheWeaponsTypeAndTheAimingState) {
    struct Case {
        CrosshairType type;
        bool aiming;
        const char* sprite;  ///< null: no sprite
    };
    // The last case casts 7 to the enum to check that a type without a crosshair clears the
    // sprite, even while aiming.
    for (const Case c : {Case{CrosshairType::CROSS, false, "Crosshair_Default"},
                         Case{CrosshairType::CROSS, true, "Crosshair_Default_Aim"},
                         Case{CrosshairType::CIRCLE, false, "Crosshair_Circle"},
                         Case{CrosshairType::CIRCLE, true, "Crosshair_Circle_Aim"},
                         Case{static_cast<CrosshairType>(7), true, nullptr}}) {
        WeaponRig r;
        r.gun->crosshairType = c.type;
        r.gun->UpdateCrosshair(c.aiming);
        if (c.sprite) {
            // A null sprite must end the test here, since the next line dereferences it.
            ASSERT_TRUE(r.crosshair->sprite);
            EXPECT_EQ(r.crosshair->sprite->name, c.sprite);
        } else {
            EXPECT_FALSE(r.crosshair->sprite);
        }
    }
}

namespace {

/// A bob on an object of its own, driven by the template player's controller (his pistol put away,
/// so that nothing else writes the aiming flag).
struct BobRig {
    PlayerRig r;
    WeaponBob* bob = nullptr;
    SceneObject* obj = nullptr;

    BobRig() {
        // Gives the player time to settle on the floor, because the bob moves only while he is
        // grounded.
        r.w.simulate(0.5f);
        r.weapon("Glock").Unload();
        obj = &r.w.create("Bobber");
        // Set before the bob is added and first stepped: the tests count this position as its
        // rest.
        obj->transform().setLocalPosition({0.2f, -0.1f, 0.3f});
        bob = &obj->add<WeaponBob>();
        bob->controller = r.fpc();
        r.w.step();
    }
    Vec3 pos() const { return obj->transform().localPosition(); }
    void axes(float h, float v) {
        r.w.input().setAxis("Horizontal", h);
        r.w.input().setAxis("Vertical", v);
    }
};

}  // namespace

TEST(WeaponBob, WaveSizeIsCappedAtStraightInputAndPaceFollowsTheGait) {
    struct Case {
        float h, v;
        bool running, aiming;
        float m, waveX, waveY, pace;
    };
    // m is |h| + |v| capped at 1: (-0.3, 0.4) gives 0.7, while (1, 1) stays at 1. Running scales
    // both waves by 1.5 and the pace by 1.2, but aiming brings a runner back to the walking
    // values.
    for (const Case c : {Case{1, 0, false, false, 1, 0.5f, -1, 1}, Case{1, 1, false, false, 1, 0.5f, -1, 1},
                         Case{-0.3f, 0.4f, false, false, 0.7f, 0.5f, -1, 1},
                         Case{0, 1, true, false, 1, 0.75f, -1.5f, 1.2f}, Case{0, 1, true, true, 1, 0.5f, -1, 1}}) {
        BobRig b;
        ASSERT_TRUE(b.r.fpc().IsGrounded());
        b.r.fpc().isWalking = !c.running;
        b.r.fpc().isAiming = c.aiming;
        b.axes(c.h, c.v);
        b.r.w.step();  // phase 0: the wave is still 0, the phase advances
        const float phase = 0.1f * c.pace;
        EXPECT_FLOAT_EQ(b.bob->Timer(), phase);
        const Vec3 p0 = b.pos();
        b.r.w.step();
        // The wave uses the phase as it stood before this step's advance, hence the value left by
        // the first step.
        const float s = std::sin(phase);
        const float dt = b.r.w.clock().deltaTime();
        // For the runner the phase is 0.12 and its sine about 0.1197, so the target is 0.2 +
        // 0.1197 × 0.75 × 0.3 ≈ 0.2269.
        const float tx = 0.2f + c.m * s * c.waveX * 0.3f;
        const float ty = -0.1f + c.m * s * c.waveY * 0.3f;
        EXPECT_NEAR(b.pos().x, p0.x + (tx - p0.x) * dt, 1e-6f) << c.h << " " << c.v;
        EXPECT_NEAR(b.pos().y, p0.y + (ty - p0.y) * dt, 1e-6f) << c.h << " " << c.v;
        EXPECT_FLOAT_EQ(b.pos().z, 0.3f);
        EXPECT_FLOAT_EQ(b.bob->Timer(), phase + 0.1f * c.pace);
    }
}

TEST(WeaponBob, ThePhaseWrapsAndStandingStillRecentresAndRestartsIt) {
    BobRig b;
    b.axes(1, 0);
    float highest = 0;
    // 150 steps add 15 in all, a little over two turns of about 6.28, so the phase ends near 2.4.
    for (int i = 0; i < 150; ++i) {
        b.r.w.step();
        highest = std::max(highest, b.bob->Timer());
    }
    EXPECT_LE(highest, WeaponBob::kTwoPi);
    EXPECT_GT(highest, 6.0f);
    EXPECT_LT(b.bob->Timer(), 6.0f);  // wrapped at least once in 150 steps of 0.1
    b.axes(0, 0);
    const Vec3 p0 = b.pos();
    b.r.w.step();
    // The phase drops to 0 at once, whereas the position only eases back towards rest.
    EXPECT_EQ(b.bob->Timer(), 0.0f);
    const float dt = b.r.w.clock().deltaTime();
    EXPECT_NEAR(b.pos().x, p0.x + (0.2f - p0.x) * dt, 1e-6f);
    b.r.w.simulate(20);
    EXPECT_NEAR(b.pos().x, 0.2f, 1e-3f);
    EXPECT_NEAR(b.pos().y, -0.1f, 1e-3f);
}

TEST(WeaponBob, AirborneTheWeaponAndThePhaseFreeze) {
    BobRig b;
    b.r.w.input().tapButton("Jump");
    b.r.w.simulate(0.1f);
    ASSERT_FALSE(b.r.fpc().IsGrounded());
    // In the air the stick is pushed: the bob would advance and swing the weapon on the ground.
    const Vec3 p0 = b.pos();
    b.axes(1, 1);
    b.r.w.simulate(0.25f);
    // Checked again after the wait, since a landing in between would let the bob move and void the
    // comparison below.
    ASSERT_FALSE(b.r.fpc().IsGrounded());
    EXPECT_EQ(b.pos(), p0);
    // No axis was pushed before the jump, so the frozen phase is still 0.
    EXPECT_EQ(b.bob->Timer(), 0.0f);
    b.r.w.simulate(1);  // landed, still pushing: it bobs again
    EXPECT_TRUE(b.r.fpc().IsGrounded());
    EXPECT_GT(b.bob->Timer(), 0.0f);
    EXPECT_NE(b.pos(), p0);
}

TEST(WeaponSway, OffsetsAgainstTheLookAxesWithinItsLimit) {
    struct Case {
        float axis;
        float offset;  ///< of the target from rest, against the axis
    };
    // The target is the axis × -0.1, limited to 0.3 either way: 1 gives -0.1, and -7 would give
    // 0.7 but is cut to 0.3.
    for (bool vertical : {false, true})
        for (const Case c : {Case{-3, 0.3f}, Case{-7, 0.3f}, Case{3, -0.3f}, Case{9, -0.3f}, Case{1, -0.1f}, Case{0, 0}}) {
            TestWorld w;
            registerGameTypes(TypeRegistry::instance());
            auto& o = w.create("Holder");
            o.transform().setLocalPosition({1, 2, 3});
            auto& sway = o.add<WeaponSway>();
            w.step();
            EXPECT_EQ(sway.InitPos(), (Vec3{1, 2, 3}));
            w.input().setAxis(vertical ? "mouseY" : "mouseX", c.axis);
            w.step();
            const float t = w.clock().deltaTime() * sway.smoothAmount;
            const Vec3 p = o.transform().localPosition();
            const float moved = vertical ? p.y - 2 : p.x - 1;
            EXPECT_NEAR(moved, c.offset * t, 1e-6f) << vertical << " " << c.axis;
            // The axis that was not moved keeps its resting value.
            EXPECT_FLOAT_EQ(vertical ? p.x : p.y, vertical ? 1.0f : 2.0f);
            EXPECT_FLOAT_EQ(p.z, 3);
            // Five seconds let the easing run out, so the full offset is compared here and not one
            // frame's share.
            w.simulate(5);
            const Vec3 q = o.transform().localPosition();
            EXPECT_NEAR(vertical ? q.y - 2 : q.x - 1, c.offset, 1e-5f) << vertical << " " << c.axis;
            w.input().setAxis(vertical ? "mouseY" : "mouseX", 0);
            w.simulate(5);
            EXPECT_NEAR(distance(o.transform().localPosition(), Vec3{1, 2, 3}), 0, 1e-5f);
        }
}
