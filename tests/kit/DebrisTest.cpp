// Debris: pieces thrown apart by mass, kinematic pieces left alone, colliders dropped after
// `lifetime` and the group destroyed 0.75 s later.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/Debris.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "tests/kit/KitWorld.h"

using Fieldcraft::Debris;

namespace {

struct Rig {
    KitWorld w;
    SceneObject* group;
    Debris* debris;
    std::vector<RigidBody*> bodies;
    std::vector<BoxCollider*> colliders;

    /// Pieces 2 m from the centre along x; the group starts switched off and is switched on by the test.
    explicit Rig(std::vector<std::pair<float, bool>> pieces, float lifetime = 7) {
        w.system<AppServices>();
        group = &w.create("Rubble");
        group->transform().setPosition({0, 10, 0});
        group->setActive(false);
        debris = &group->add<Debris>();
        debris->lifetime = lifetime;
        int i = 0;
        for (auto [mass, kinematic] : pieces) {
            SceneObject& p = w.create("Piece" + std::to_string(i), group);
            // Spread round the centre so the pieces do not touch one another.
            const float a = float(i++) * 1.7f;
            p.transform().setLocalPosition({2 * std::cos(a), 0, 2 * std::sin(a)});
            colliders.push_back(&p.add<BoxCollider>());
            auto& b = p.add<RigidBody>();
            b.mass = mass;
            b.isKinematic = kinematic;
            b.useGravity = false;
            bodies.push_back(&b);
        }
    }
};

}  // namespace

TEST(KitDebris, ImpulsesFallWithMassAboveOne) {
    // Expected speed: force × 1.75 / max(m, 1) × (1 − d / radius), an impulse, so ÷ m once more.
    Rig rig({{0.5f, false}, {1.0f, false}, {4.0f, false}});
    rig.group->setActive(true);
    rig.w.step();  // the push comes at the end of the frame of the activation
    const Debris& d = *rig.debris;
    for (RigidBody* b : rig.bodies) {
        const float dist = 2.0f;
        const float m = b->mass;
        const float expected = d.force * 1.75f / std::max(m, 1.0f) * (1 - dist / d.radius) / m;
        EXPECT_NEAR(b->velocity().magnitude(), expected, expected * 0.02f) << "mass " << m;
        // Thrown away from the centre and upward.
        const Vec3 out = b->transform().position() - rig.group->transform().position();
        EXPECT_GT(dot(b->velocity(), out), 0);
        EXPECT_GT(b->velocity().y, 0);
    }
}

TEST(KitDebris, KinematicPiecesStayButLoseTheirColliders) {
    Rig rig({{1.0f, true}, {1.0f, false}}, 0.5f);
    rig.group->setActive(true);
    rig.w.step();
    EXPECT_FLOAT_EQ(rig.bodies[0]->velocity().magnitude(), 0.0f);
    EXPECT_GT(rig.bodies[1]->velocity().magnitude(), 0.0f);
    rig.w.simulate(0.6f);
    EXPECT_FALSE(rig.colliders[0]->enabled);
    EXPECT_FALSE(rig.colliders[1]->enabled);
}

TEST(KitDebris, LifetimeZeroDropsCollidersAtOnceAndGoesAfterThreeQuarters) {
    Rig rig({{1.0f, false}}, 0.0f);
    rig.group->setActive(true);
    rig.w.step();
    EXPECT_FALSE(rig.colliders[0]->enabled) << "on the first step of the routine";
    EXPECT_NE(rig.w.find("LevelCache/Rubble"), nullptr) << "moved under the level cache";
    rig.w.simulate(0.7f);
    EXPECT_NE(rig.w.findPath("LevelCache/Rubble"), nullptr);
    rig.w.simulate(0.1f);
    EXPECT_EQ(rig.w.findPath("LevelCache/Rubble"), nullptr);
}
