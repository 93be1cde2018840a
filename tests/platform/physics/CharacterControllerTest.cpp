// The capsule mover: steps, walls, slopes, landing, what it reports, and what it leaves alone.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/physics/PhysicsTestSupport.h"

#include "platform/core/TypeRegistry.h"

namespace {

/// Walks at a constant horizontal speed under gravity each physics step, as a player controller would.
class Walker : public Component {
public:
    static void describe(TypeBuilder<Walker>&) {}
    Vec3 speed;  ///< metres per second, horizontal
    float vy = 0;
    CollisionFlags flags = CollisionFlags::None;
    bool everUngrounded = false;

protected:
    void fixedUpdate() override {
        auto* cc = getComponent<CharacterController>();
        const float dt = world().clock().deltaTime();
        if (cc->isGrounded())
            vy = -2;
        else
            vy -= 9.81f * dt;
        flags = cc->move((speed + Vec3{0, vy, 0}) * dt);
        if (!cc->isGrounded()) everUngrounded = true;
    }
};

struct Player {
    SceneObject* object;
    CharacterController* cc;
    Walker* walker;
    PhysicsRecorder* recorder;
    /// Height of the capsule's lowest point.
    float feet() const { return object->transform().position().y - 1.0f; }
    Vec3 position() const { return object->transform().position(); }
};

Player makePlayer(PhysicsTestWorld& w, Vec3 feetAt) {
    SceneObject& o = w.create("Player");
    o.transform().setPosition(feetAt + Vec3{0, 1, 0});
    Player p{&o, &o.add<CharacterController>(), &o.add<Walker>(), &o.add<PhysicsRecorder>()};
    p.recorder->label = "player";
    return p;
}

}  // namespace

TEST(PhysicsCharacterController, ClimbsStepsUpToItsStepOffsetAndNotWalls) {
    struct Case {
        float height;
        bool climbs;
    } cases[] = {{0.1f, true}, {0.2f, true}, {0.28f, true}, {0.6f, false}, {1.5f, false}};
    for (const Case& c : cases) {
        PhysicsTestWorld w;
        w.floor(0);
        w.box("Step", {2.5f, c.height * 0.5f, 0}, {3, c.height, 6});  // from x = 1 to x = 4
        Player p = makePlayer(w, {-1, 0.1f, 0});
        p.walker->speed = {2, 0, 0};
        w.simulate(2.0f);
        const float skin = p.cc->skinWidth;
        if (c.climbs) {
            EXPECT_GT(p.position().x, 2.0f) << c.height;
            EXPECT_NEAR(p.feet(), c.height + skin, 0.03f) << c.height;
            EXPECT_TRUE(p.cc->isGrounded()) << c.height;
        } else {
            // Stopped at the face at x = 1 (within the skin: the lifted capsule met the top edge
            // with its round end), back on the floor.
            EXPECT_LE(p.position().x, 1.0f - p.cc->radius) << c.height;
            EXPECT_GE(p.position().x, 1.0f - p.cc->radius - skin - 0.01f) << c.height;
            EXPECT_NEAR(p.feet(), skin, 0.03f) << c.height;
            EXPECT_TRUE(hasAny(p.walker->flags, CollisionFlags::Sides)) << c.height;
            EXPECT_TRUE(hasAny(p.walker->flags, CollisionFlags::Below)) << c.height;
        }
    }
}

TEST(PhysicsCharacterController, StandsOnASlopeUnderItsLimitAndSlidesOffASteeperOne) {
    struct Case {
        float degrees;
        bool stands;
    } cases[] = {{20, true}, {35, true}, {55, false}, {65, false}};
    for (const Case& c : cases) {
        PhysicsTestWorld w;
        SceneObject& ramp = w.box("Ramp", {0, 0, 0}, {40, 1, 6});
        ramp.transform().setEulerAngles({0, 0, c.degrees});
        const Vec3 n = ramp.transform().up();
        const Vec3 surface = n * 0.5f;  // the top face through the ramp's middle
        Player p = makePlayer(w, surface + Vec3{0, 0.5f, 0});
        w.simulate(0.5f);  // drops onto the ramp
        const Vec3 settled = p.position();
        w.simulate(1.0f);
        const Vec3 moved = p.position() - settled;
        if (c.stands) {
            EXPECT_LT(moved.magnitude(), 0.02f) << c.degrees;
            EXPECT_TRUE(p.cc->isGrounded()) << c.degrees;
        } else {
            // Down the slope: along the surface, away from the normal's upward lean.
            EXPECT_LT(moved.y, -1.0f) << c.degrees;
            EXPECT_GT(dot(moved, Vec3{n.x, 0, n.z}), 0.5f) << c.degrees;
            EXPECT_FALSE(p.cc->isGrounded()) << c.degrees;
        }
    }
}

TEST(PhysicsCharacterController, LandsAndIsGroundedWithBelowAndItsVelocity) {
    PhysicsTestWorld w;
    w.floor(0);
    Player p = makePlayer(w, {0, 2, 0});
    w.simulate(0.1f);
    EXPECT_FALSE(p.cc->isGrounded());
    EXPECT_LT(p.cc->velocity().y, -0.5f);
    w.simulate(1.0f);
    EXPECT_TRUE(p.cc->isGrounded());
    EXPECT_EQ(p.walker->flags, CollisionFlags::Below);
    EXPECT_NEAR(p.feet(), p.cc->skinWidth, 0.02f);

    p.walker->speed = {3, 0, 0};
    w.simulate(0.5f);
    EXPECT_TRUE(p.cc->isGrounded());
    EXPECT_NEAR(p.cc->velocity().x, 3.0f, 1e-3f);
    EXPECT_NEAR(p.cc->velocity().y, 0.0f, 0.05f);
    EXPECT_NEAR(p.feet(), p.cc->skinWidth, 0.02f);
}

TEST(PhysicsCharacterController, SlidesAlongWallsAndReportsWhatItTouches) {
    PhysicsTestWorld w;
    w.floor(0);
    SceneObject& wall = w.box("Wall", {2, 1.5f, 0}, {1, 3, 20});
    Player p = makePlayer(w, {0, 0.1f, 0});
    p.walker->speed = {2, 0, 1};
    w.simulate(2.0f);
    EXPECT_NEAR(p.position().x, 1.5f - p.cc->radius - p.cc->skinWidth, 0.02f);
    EXPECT_GT(p.position().z, 1.5f);  // kept moving along the wall
    EXPECT_TRUE(hasAny(p.walker->flags, CollisionFlags::Sides));

    bool sawWall = false, sawFloor = false;
    for (const ControllerHit& h : p.recorder->hits) {
        ASSERT_TRUE(h.collider);
        EXPECT_EQ(h.controller.get(), p.cc);
        EXPECT_NEAR(h.moveDirection.magnitude(), 1.0f, 1e-4f);
        EXPECT_GE(h.moveLength, 0.0f);
        if (h.object() == &wall) {
            sawWall = true;
            EXPECT_NEAR(h.normal.x, -1.0f, 1e-3f);
            EXPECT_NEAR(h.point.x, 1.5f, 0.01f);
            EXPECT_EQ(h.rigidbody(), nullptr);
        }
        if (h.object()->name == "Floor") sawFloor = true;
    }
    EXPECT_TRUE(sawWall);
    EXPECT_TRUE(sawFloor);
}

TEST(PhysicsCharacterController, LeavesBodiesAloneAndPassesIgnoredColliders) {
    PhysicsTestWorld w;
    w.floor(0);
    SceneObject& crate = w.box("Crate", {2, 0.5f, 0}, Vec3::one());
    crate.add<RigidBody>();
    SceneObject& fence = w.box("Fence", {2, 1.5f, 4}, {1, 3, 1});
    Player a = makePlayer(w, {0, 0.1f, 0});
    a.walker->speed = {2, 0, 0};
    w.simulate(2.0f);
    // Blocked by the crate, which it does not push.
    EXPECT_NEAR(a.position().x, 1.5f - a.cc->radius - a.cc->skinWidth, 0.02f);
    EXPECT_NEAR(crate.transform().position().x, 2.0f, 1e-3f);

    // The pair filter: the fence lets this controller through.
    a.object->transform().setPosition({0, 1.1f, 4});
    w.physics().ignoreCollision(*a.cc, *fence.getComponent<BoxCollider>());
    w.simulate(2.0f);
    EXPECT_GT(a.position().x, 3.0f);

    // Other bodies meet it as a capsule; rays strike it and name its object.
    auto hit = w.physics().raycast(a.position() + Vec3{0, 5, 0}, Vec3::down());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.get(), a.cc);
    EXPECT_EQ(hit->object.get(), a.object);
    EXPECT_NEAR(hit->distance, 5 - a.cc->height * 0.5f, 1e-3f);

    // A disabled controller does not move.
    a.cc->enabled = false;
    const Vec3 before = a.position();
    EXPECT_EQ(a.cc->move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(a.position(), before);
}

TEST(PhysicsCharacterController, GroundProbeFromInsideTheCapsuleAndIgnoredFallingBodies) {
    PhysicsTestWorld w;
    w.floor(0);
    Player p = makePlayer(w, {0, 0.1f, 0});
    w.simulate(0.2f);
    // A sphere cast from the player's own centre does not stop at the capsule it starts inside.
    const float r = p.cc->radius;
    auto ground = w.physics().sphereCast(p.position(), r, Vec3::down(), p.cc->height * 0.5f, Physics::AllLayers);
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->object->name, "Floor");
    EXPECT_NEAR(ground->distance, p.position().y - r, 0.01f);
    EXPECT_NEAR(ground->normal.y, 1.0f, 1e-3f);

    // Two cases fall on the player's head; the one whose pair is ignored drops through him.
    SceneObject& kept = w.box("Kept", {0, 2.6f, 0}, {0.2f, 0.2f, 0.2f});
    kept.add<RigidBody>().mass = 0.05f;
    SceneObject& ignored = w.box("Ignored", {0, 2.6f, 0.05f}, {0.2f, 0.2f, 0.2f});
    ignored.add<RigidBody>().mass = 0.05f;
    w.physics().ignoreCollision(*p.cc, *ignored.getComponent<BoxCollider>());
    w.physics().ignoreCollision(*kept.getComponent<BoxCollider>(), *ignored.getComponent<BoxCollider>());
    w.simulate(0.6f);
    EXPECT_GT(kept.transform().position().y, 1.9f);
    EXPECT_LT(ignored.transform().position().y, 1.2f);
}


TEST(PhysicsCharacterController, IsPushedOutOfGeometryThatMovedIntoIt) {
    PhysicsTestWorld w;
    w.floor(0);
    Player p = makePlayer(w, {0, 0.1f, 0});
    w.simulate(0.2f);
    // A wall appears with its face 0.2 m inside the capsule; the next move pushes the capsule out.
    w.box("Door", {0.3f + 0.5f, 1.5f, 0}, {1, 3, 4});
    w.simulate(0.1f);
    EXPECT_NEAR(p.position().x, 0.3f - p.cc->radius, 0.01f);
    EXPECT_TRUE(p.cc->isGrounded());
}

TEST(PhysicsCharacterController, ACastPastItsOwnCapsuleAnswersAsTheWorldsSphereCast) {
    PhysicsTestWorld w;
    w.floor(0);
    w.box("Wall", {3, 1, 0}, {1, 2, 4});
    SceneObject& zone = w.box("Zone", {0, 0.5f, -3}, {2, 1, 2});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    Player p = makePlayer(w, {0, 0.1f, 0});
    w.simulate(0.2f);
    struct Case {
        Vec3 direction;
        float distance;
        int mask;
        QueryTriggers triggers;
        const char* struck;  ///< what both casts meet, if anything
    };
    const Case cases[] = {
        {Vec3::down(), 1.0f, Physics::AllLayers, QueryTriggers::Ignore, "Floor"},    // the ground probe
        {Vec3::right(), 5.0f, Physics::AllLayers, QueryTriggers::Ignore, "Wall"},   // the wall
        {Vec3::up(), 5.0f, Physics::AllLayers, QueryTriggers::Ignore, nullptr},      // nothing
        {Vec3::down(), 1.0f, 0, QueryTriggers::Ignore, nullptr},                     // masked out
        {Vec3::back(), 5.0f, Physics::AllLayers, QueryTriggers::Collide, "Zone"},   // the trigger
        {Vec3::back(), 5.0f, Physics::AllLayers, QueryTriggers::Ignore, nullptr},
        {Vec3::zero(), 5.0f, Physics::AllLayers, QueryTriggers::Ignore, nullptr},    // no direction
    };
    for (bool enabled : {true, false}) {
        p.cc->enabled = enabled;  // a switched-off capsule is not in Bullet: plain casts
        for (const Case& c : cases) {
            const Vec3 origin = p.position();  // the capsule's centre, inside it
            auto mine = p.cc->sphereCastPastSelf(origin, p.cc->radius, c.direction, c.distance, c.mask, c.triggers);
            auto world = w.physics().sphereCast(origin, p.cc->radius, c.direction, c.distance, c.mask, c.triggers);
            ASSERT_EQ(bool(mine), bool(world)) << c.direction.x << c.direction.y << c.direction.z << enabled;
            ASSERT_EQ(bool(mine), c.struck != nullptr);
            if (!mine) continue;
            EXPECT_EQ(mine->object->name, c.struck);
            EXPECT_EQ(mine->object.get(), world->object.get());
            EXPECT_EQ(mine->collider.get(), world->collider.get());
            EXPECT_EQ(mine->point, world->point);
            EXPECT_EQ(mine->normal, world->normal);
            EXPECT_EQ(mine->distance, world->distance);
            EXPECT_EQ(mine->triangleIndex, world->triangleIndex);
        }
    }
}
