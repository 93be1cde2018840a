// Colliders without a rigid body that move every step (a character's hit boxes carried by its
// agent): they trigger what they meet, wake what rests on them, and are found where they are now.
// The physics world takes a cheaper path for them than for geometry moved once; these are what
// that path must keep.
#include <gtest/gtest.h>

#include "tests/platform/physics/PhysicsTestSupport.h"

namespace {
using Lines = std::vector<std::string>;
}

TEST(PhysicsMovingColliders, AColliderMovedEveryStepTriggersAsItPassesThroughABodysZone) {
    // The zone rides on a kinematic body (as a pickup's or a sensor's does); a zone without a body
    // is static geometry, and static meets static silently however it moves.
    for (const bool zoneOnBody : {true, false}) {
        SCOPED_TRACE(zoneOnBody ? "zone on a kinematic body" : "static zone");
        std::vector<std::string> journal;
        PhysicsTestWorld w;
        w.frameTime = 0.02f;
        SceneObject& zone = w.box("Zone", {0, 0, 0}, {2, 2, 2});
        zone.getComponent<BoxCollider>()->isTrigger = true;
        if (zoneOnBody) zone.add<RigidBody>().isKinematic = true;
        auto& zr = zone.add<PhysicsRecorder>();
        zr.label = "zone";
        zr.journal = &journal;
        SceneObject& walker = w.sphere("Walker", {-3, 0, 0}, 0.3f);
        SceneObject& head = w.sphere("Head", {0, 0.6f, 0}, 0.2f, &walker);
        (void)head;
        Lines seen;
        for (int f = 0; f <= 12; ++f) {
            walker.transform().setPosition({-3 + f * 0.5f, 0, 0});
            w.step();
            for (auto& l : journal)
                if (seen.empty() || seen.back() != l) seen.push_back(l);
            journal.clear();
        }
        if (zoneOnBody) {
            // The body and the head each enter, stay while inside, and leave; no event is lost.
            for (const char* part : {"Walker", "Head"}) {
                const std::string name = part;
                EXPECT_NE(std::find(seen.begin(), seen.end(), "zone.enter " + name), seen.end()) << name;
                EXPECT_NE(std::find(seen.begin(), seen.end(), "zone.stay " + name), seen.end()) << name;
                EXPECT_NE(std::find(seen.begin(), seen.end(), "zone.exit " + name), seen.end()) << name;
            }
        } else {
            EXPECT_EQ(seen, Lines{});
        }
    }
}

TEST(PhysicsMovingColliders, ABodyAsleepOnMovingGeometryWakesAndFallsWhenItGoes) {
    struct Case {
        const char* what;
        float stepX;  ///< how far the platform moves each step
        int steps;
    };
    for (const Case c : {Case{"slides away", 0.25f, 20}, Case{"jumps away", 30.0f, 1}}) {
        SCOPED_TRACE(c.what);
        PhysicsTestWorld w;
        w.frameTime = 0.02f;
        SceneObject& platform = w.box("Platform", {0, -0.5f, 0}, {2, 1, 2});
        SceneObject& crate = w.box("Crate", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
        RigidBody& body = crate.add<RigidBody>();
        for (int i = 0; i < 300 && !body.isSleeping(); ++i) w.step();
        ASSERT_TRUE(body.isSleeping());
        // Geometry moving elsewhere leaves it asleep.
        SceneObject& other = w.box("Other", {10, 0, 10}, {1, 1, 1});
        for (int i = 0; i < 5; ++i) {
            other.transform().setPosition({10.0f + float(i), 0, 10});
            w.step();
        }
        EXPECT_TRUE(body.isSleeping());
        for (int i = 1; i <= c.steps; ++i) {
            platform.transform().setPosition({c.stepX * float(i), -0.5f, 0});
            w.step();
        }
        w.simulate(0.5f);
        EXPECT_FALSE(body.isSleeping());
        EXPECT_LT(crate.transform().position().y, -0.5f);
    }
}

TEST(PhysicsMovingColliders, RaysFindAMovedChildColliderWhereItIsNowAndReportItsOwnObject) {
    PhysicsTestWorld w;
    w.frameTime = 0.02f;
    SceneObject& walker = w.sphere("Walker", {0, 0, 5}, 0.3f);
    w.sphere("Head", {0, 1, 5}, 0.2f, &walker);
    for (int f = 1; f <= 6; ++f) {
        walker.transform().setPositionAndRotation({f * 1.0f, 0, 5}, Quat::euler(0, f * 30.0f, 0));
        w.step();
    }
    // Moved after the last step: a query brings the move in first.
    walker.transform().setPosition({-2, 0, 5});
    struct Probe {
        Vec3 origin;
        const char* expected;  ///< null: nothing there
    };
    for (const Probe p : {Probe{{-2, 1, 0}, "Head"}, Probe{{-2, 0, 0}, "Walker"}, Probe{{6, 1, 0}, nullptr},
                          Probe{{6, 0, 0}, nullptr}}) {
        auto hit = w.physics().raycast(p.origin, {0, 0, 1}, 20);
        if (!p.expected) {
            EXPECT_FALSE(hit) << p.origin.x << " " << p.origin.y;
            continue;
        }
        ASSERT_TRUE(hit) << p.expected;
        EXPECT_EQ(hit->collider->object().name, p.expected);
        EXPECT_EQ(hit->object->name, p.expected);
    }
}
