// Rigid bodies: falling and resting, force modes, explosions, kinematic bodies, compounds, and the
// collision filters (ignored pairs, the layer matrix).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/CapsuleCollider.h"
#include "tests/platform/physics/PhysicsTestSupport.h"

namespace {

// Drives rigid bodies through a small PhysicsTestWorld that is built afresh for each scenario.
// Objects come from the world's helpers and get bodies and colliders; time then advances through
// simulate, in seconds, or through physicsStep, one explicit 0.02 s step. Results are read back
// from transforms, velocities, raycasts and the dump text. Where exact numbers are expected,
// floatingBody supplies a body without gravity or angular drag, so that only the effect under test
// changes its motion.
RigidBody& floatingBody(PhysicsTestWorld& w, const std::string& name, Vec3 position, float mass) {
    SceneObject& o = w.sphere(name, position, 0.5f);
    auto& rb = o.add<RigidBody>();
    rb.mass = mass;
    rb.useGravity = false;
    rb.angularDrag = 0;
    return rb;
}

// The tolerance bounds the length of the difference, not each component on its own.
bool near(Vec3 a, Vec3 b, float tolerance) { return (a - b).magnitude() <= tolerance; }

}  // namespace

TEST(PhysicsBodies, ADynamicBodyFallsAndComesToRestOnTheFloor) {
    PhysicsTestWorld w;
    w.floor(0);
    SceneObject& crate = w.box("Crate", {0, 5, 0}, Vec3::one());
    auto& rb = crate.add<RigidBody>();
    // Free fall first: after 0.5 s (25 steps of 0.02 s, velocity updated before position) the body
    // has dropped g·dt²·n(n+1)/2.
    w.simulate(0.5f);
    // The sum gives a drop of 9.81 · 0.0004 · 325 = 1.275 m, so y is about 3.725. The continuous
    // ½gt² would give 3.774, which the 0.01 tolerance rejects: this pins the integration order as
    // well as gravity.
    const float n = 25, dt = 0.02f;
    EXPECT_NEAR(crate.transform().position().y, 5 - 9.81f * dt * dt * n * (n + 1) / 2, 0.01f);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.5f, 0.01f);
    w.simulate(3.0f);
    // A unit box resting on a floor at height 0 has its centre at 0.5. The 4.5 m fall takes just
    // under a second, so the rest of the time is for settling.
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(rb.velocity().magnitude(), 0.05f);
    // A cube that had tipped onto another face would lie at the same height, so its up axis is
    // checked separately.
    EXPECT_NEAR(crate.transform().up().y, 1.0f, 1e-3f);
    // Queries find it where it lies.
    auto hit = w.physics().raycast({0, 10, 0}, Vec3::down());
    // Stops the test here on a miss, since the lines below dereference the hit.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), &crate);
    EXPECT_NEAR(hit->point.y, 1.0f, 0.03f);
}

TEST(PhysicsBodies, ForceModesChangeVelocityByTheirOwnRules) {
    struct Case {
        ForceMode mode;
        float amount;
        float mass;
        float expectedDv;  // after one 0.02 s step
    } cases[] = {
        {ForceMode::Impulse, 4, 2, 2},           // J / m
        {ForceMode::VelocityChange, 4, 2, 4},    // ignores mass
        {ForceMode::Force, 100, 2, 1},           // F · dt / m
        {ForceMode::Acceleration, 100, 2, 2},    // a · dt
    };
    for (const Case& c : cases) {
        PhysicsTestWorld w;
        RigidBody& rb = floatingBody(w, "Ball", {0, 0, 0}, c.mass);
        rb.addForce({c.amount, 0, 0}, c.mode);  // before the first sync: the body joins first
        w.physics().physicsStep(0.02f);
        EXPECT_NEAR(rb.velocity().x, c.expectedDv, 1e-4f) << enumName(c.mode);
        // Continuous modes last one step only.
        w.physics().physicsStep(0.02f);
        // A force still in place would add its change again: the Force row would read 2 instead of
        // 1.
        EXPECT_NEAR(rb.velocity().x, c.expectedDv, 1e-4f) << enumName(c.mode);
    }
}

TEST(PhysicsBodies, ExplosionPushesAwayFromTheLoweredCentreWeakeningWithDistance) {
    PhysicsTestWorld w;
    const Vec3 centre{0, 0, 0};
    const float force = 10, radius = 5, upwards = 1;
    struct Case {
        Vec3 position;
        float mass;
    } cases[] = {{{2, 0, 0}, 1}, {{0, 0, -3}, 2}, {{1, 2, 1}, 1}, {{0, -0.5f, 2}, 1}, {{6, 0, 0}, 1}, {{3, 4, 0}, 1}};
    std::vector<RigidBody*> bodies;
    for (const Case& c : cases) bodies.push_back(&floatingBody(w, "B", c.position, c.mass));
    // No physics step follows, so velocity() has to show the impulses at once.
    for (RigidBody* rb : bodies) rb->addExplosionForce(force, centre, radius, upwards, ForceMode::Impulse);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const Case& c = cases[i];
        // Falloff uses the distance to the real centre; only the direction below uses the lowered
        // one.
        const float d = (c.position - centre).magnitude();
        const Vec3 v = bodies[i]->velocity();
        // The edge counts as outside: {3, 4, 0} lies exactly 5 away and must stay still, like {6,
        // 0, 0}.
        if (d >= radius) {
            EXPECT_EQ(v, Vec3::zero()) << i;
            continue;
        }
        // For {2, 0, 0} with mass 1, the direction is (2, 1, 0) normalized and the speed 10 · (1 -
        // 2/5) = 6, giving about (5.37, 2.68, 0).
        const Vec3 dir = (c.position - (centre - Vec3{0, upwards, 0})).normalized();
        const float speed = force * (1 - d / radius) / c.mass;
        EXPECT_TRUE(near(v, dir * speed, 1e-4f)) << i << ": " << v.x << ", " << v.y << ", " << v.z;
        EXPECT_GT(v.y, 0) << i;  // thrown upward, even from below the centre's height
    }
}

TEST(PhysicsBodies, KinematicBodiesFollowTheirTransformAndPushDynamicOnes) {
    PhysicsTestWorld w;
    SceneObject& paddle = w.box("Paddle", {-2, 0.5f, 0}, {1, 1, 3});
    auto& kb = paddle.add<RigidBody>();
    kb.isKinematic = true;
    w.floor(0);
    SceneObject& ball = w.sphere("Ball", {0, 0.5f, 0}, 0.5f);
    ball.add<RigidBody>();
    w.simulate(0.5f);
    EXPECT_TRUE(near(paddle.transform().position(), {-2, 0.5f, 0}, 1e-5f));  // no gravity for it
    for (int i = 0; i < 30; ++i) {
        // 0.05 m per 0.02 s step is 2.5 m/s. The paddle's face starts at x = -1.5 and reaches the
        // ball's near side at -0.5 after 20 steps, leaving 10 steps of pushing.
        paddle.transform().translate({0.05f, 0, 0}, Space::World);
        w.physics().physicsStep(0.02f);
    }
    EXPECT_NEAR(paddle.transform().position().x, -0.5f, 1e-4f);
    // The paddle's face ends at x = 0, so a ball of radius 0.5 must be near 0.5 or beyond; 0.4
    // leaves room for slight overlap.
    EXPECT_GT(ball.transform().position().x, 0.4f);  // pushed ahead of the paddle
    EXPECT_GT(ball.getComponent<RigidBody>()->velocity().x, 0.5f);
}

TEST(PhysicsBodies, ChildCollidersFormOneBodyAndReportThemselves) {
    PhysicsTestWorld w;
    w.floor(0);
    SceneObject& cart = w.create("Cart");
    cart.transform().setPosition({0, 3, 0});
    cart.add<RigidBody>().mass = 5;
    SceneObject& left = w.box("Left", {-1, 3, 0}, Vec3::one(), &cart);
    SceneObject& right = w.box("Right", {1, 3, 0}, Vec3::one(), &cart);
    w.simulate(3.0f);
    // Both halves rest on the floor together, as one body.
    EXPECT_NEAR(left.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(right.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(right.transform().position().x - left.transform().position().x, 2.0f, 1e-3f);
    for (SceneObject* part : {&left, &right}) {
        Vec3 p = part->transform().position();
        auto hit = w.physics().raycast({p.x, 5, p.z}, Vec3::down());
        ASSERT_TRUE(hit);
        // The collider names the child that was struck, while the hit's object names the owner of
        // the body.
        EXPECT_EQ(&hit->collider->object(), part);
        EXPECT_EQ(hit->object.get(), &cart);
    }
    EXPECT_NE(w.physics().dump().find("body Cart dynamic mass 5.000 shapes 2"), std::string::npos);

    // Without its colliders the body drops through the floor.
    left.getComponent<BoxCollider>()->enabled = false;
    right.getComponent<BoxCollider>()->enabled = false;
    // The body was at rest, so losing its shapes must also set it moving; a second of free fall
    // covers about 5 m.
    w.simulate(1.0f);
    EXPECT_LT(cart.transform().position().y, -1.0f);
}

TEST(PhysicsBodies, IgnoredPairsAndTheLayerMatrixLetBodiesPassThrough) {
    struct Case {
        const char* name;
        void (*setUp)(PhysicsWorld&, Collider& body, Collider& floor);
        bool fallsThrough;
    } cases[] = {
        {"plain", [](PhysicsWorld&, Collider&, Collider&) {}, false},
        {"ignored pair", [](PhysicsWorld& p, Collider& b, Collider& f) { p.ignoreCollision(b, f); }, true},
        {"ignored then restored",
         [](PhysicsWorld& p, Collider& b, Collider& f) {
             p.ignoreCollision(b, f);
             // Restoring with the arguments swapped shows that the pair has no order.
             p.ignoreCollision(f, b, false);
         },
         false},
        {"layers apart", [](PhysicsWorld& p, Collider&, Collider&) { p.setLayerCollision(8, 9, false); }, true},
        {"other layers apart", [](PhysicsWorld& p, Collider&, Collider&) { p.setLayerCollision(8, 8, false); }, false},
    };
    for (const Case& c : cases) {
        PhysicsTestWorld w;
        SceneObject& floor = w.floor(0);
        floor.layer = 9;
        SceneObject& crate = w.box("Crate", {0, 0.6f, 0}, Vec3::one());
        crate.layer = 8;
        crate.add<RigidBody>();
        // The crate starts 0.1 m above the floor and needs about 0.14 s to land.
        w.simulate(0.2f);  // resting contact exists before the filter changes
        c.setUp(w.physics(), *crate.getComponent<BoxCollider>(), *floor.getComponent<BoxCollider>());
        w.simulate(1.0f);
        const float y = crate.transform().position().y;
        if (c.fallsThrough)
            EXPECT_LT(y, -1.0f) << c.name;
        else
            EXPECT_NEAR(y, 0.5f, 0.03f) << c.name;
    }
    PhysicsTestWorld w;
    EXPECT_TRUE(w.physics().layersCollide(3, 4));
    w.physics().setLayerCollision(3, 4, false);
    // Set as (3, 4) and read as (4, 3): the matrix is symmetric.
    EXPECT_FALSE(w.physics().layersCollide(4, 3));
    LogCapture log;
    w.physics().setLayerCollision(3, 40, false);
    EXPECT_EQ(log.count(LogLevel::Error, "layers must be 0..31"), 1);
}

TEST(PhysicsBodies, SettingsAndStateReadBack) {
    PhysicsTestWorld w;
    RigidBody& rb = floatingBody(w, "Ball", {0, 0, 0}, 3);
    rb.setVelocity({1, 2, 3});
    rb.setAngularVelocity({0, 1, 0});
    EXPECT_EQ(rb.velocity(), (Vec3{1, 2, 3}));
    EXPECT_EQ(rb.angularVelocity(), (Vec3{0, 1, 0}));
    const Quat q = Quat::euler(10, 20, 30);
    rb.setInertiaTensorRotation(q);
    EXPECT_TRUE(approximately(rb.inertiaTensorRotation(), q));
    // One step moves the body by velocity · dt, here (0.02, 0.04, 0.06), and 1 rad/s about y turns
    // it by 0.02 rad, about 1.15 degrees.
    w.physics().physicsStep(0.02f);
    // The body's frame turned by the inertia rotation does not turn the object.
    EXPECT_TRUE(approximately(rb.transform().rotation(), Quat::euler(0, 0.02f * 57.29578f, 0), 1e-3f));
    EXPECT_TRUE(near(rb.transform().position(), {0.02f, 0.04f, 0.06f}, 1e-4f));
    rb.sleep();
    EXPECT_TRUE(rb.isSleeping());
    rb.wakeUp();
    EXPECT_FALSE(rb.isSleeping());

    // Drag slows a body: with drag 1 it keeps 1 / (1 + 0.02) of its speed per step.
    rb.setAngularVelocity({});
    rb.setVelocity({10, 0, 0});
    rb.drag = 1;
    for (int i = 0; i < 50; ++i) w.physics().physicsStep(0.02f);
    // About 3.715 after 50 steps. A factor of 1 - 0.02 per step would give 3.642, outside the
    // tolerance.
    EXPECT_NEAR(rb.velocity().x, 10 * std::pow(1 / 1.02f, 50.0f), 0.05f);
}
