// A shipped zombie that keeps moving (as its agent moves it, frame after frame) is still struck
// where it is now, in the head with the head's damage factor and in the body without: moved
// colliders take a cheaper path through the physics world than static geometry, and this is what
// that path must keep.
#include <gtest/gtest.h>

#include "tests/game/weapons/WeaponRig.h"

using weapontest::WeaponRig;

TEST(WeaponFiringAtMovingZombies, HeadAndBodyAreStruckWhereTheZombieIsNowWithTheirFactors) {
    struct Case {
        const char* what;
        float rootHeight;  ///< the gun's ray runs along +z at height 0
        float healthLeft;
    };
    // Head centre 0.72 above the root: a ray at the root's height crosses the body capsule only,
    // one 0.72 above it the head only (damage 10, head factor 2).
    for (const Case c : {Case{"body", 0.0f, 90}, Case{"head", -0.72f, 80}}) {
        SCOPED_TRACE(c.what);
        WeaponRig r;
        r.gun->damage = 10;
        r.gun->upgradeDamage = 0;
        r.gun->spread = 0;
        auto zombie = r.load<Template>("templates/zombie.json");
        ASSERT_TRUE(zombie);
        SceneObject& z = r.w.instantiate(*zombie, {6, c.rootHeight, 8}, Quat::identity());
        // Walk it across the aim line over several physics steps, turning as it goes; the shot
        // comes after the last move.
        for (int f = 0; f <= 12; ++f) {
            z.transform().setPositionAndRotation({6 - f * 0.5f, c.rootHeight, 8}, Quat::euler(0, f * 15.0f, 0));
            r.w.step();
        }
        ASSERT_NEAR(z.transform().position().x, 0, 1e-4f);
        r.ready();
        r.pull();
        EXPECT_FLOAT_EQ(z.getComponent<HealthManager>()->health(), c.healthLeft);
    }
}

TEST(WeaponFiringAtMovingZombies, AZombieThatWalkedAwayIsNotStruckWhereItWas) {
    WeaponRig r;
    r.gun->spread = 0;
    auto zombie = r.load<Template>("templates/zombie.json");
    ASSERT_TRUE(zombie);
    SceneObject& z = r.w.instantiate(*zombie, {0, 0, 8}, Quat::identity());
    r.w.step();
    for (int f = 1; f <= 8; ++f) {
        z.transform().setPosition({f * 0.5f, 0, 8});
        r.w.step();
    }
    r.ready();
    r.pull();
    EXPECT_FLOAT_EQ(z.getComponent<HealthManager>()->health(), 100);
}
