// Navigation agents: walking to a destination round obstacles, when paths are ready, braking,
// turning, leaving the crowd, and the crowd growing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/navigation/NavMeshSettings.h"
#include "tests/platform/navigation/NavTestSupport.h"
#include "tests/support/SceneText.h"

namespace {

/// Asks for a destination from one of its hooks and notes pathPending in update and lateUpdate.
class DestinationSetter : public Component {
public:
    static void describe(TypeBuilder<DestinationSetter>& t) { t.name("DestinationSetter"); }
    bool fromLateUpdate = false;
    Vec3 target;
    // One-shot flag: ask() clears it, so a setter makes a single request however many frames are
    // stepped.
    bool armed = false;
    // Owned by the test. It must be set before the first step, because note() writes through it
    // without a null check, and it must outlive the stepping.
    std::vector<std::string>* journal = nullptr;

protected:
    void update() override {
        // Noted before asking, so the entry shows the state this hook found rather than the one it
        // caused.
        note("update");
        if (armed && !fromLateUpdate) ask();
    }
    void lateUpdate() override {
        note("lateUpdate");
        if (armed && fromLateUpdate) ask();
    }

private:
    void ask() {
        armed = false;
        getComponent<NavAgent>()->setDestination(target);
        // Read after setDestination(), so this entry tells whether the request itself left the
        // path pending.
        note("asked");
    }
    // Appends an entry such as "update pending" or "lateUpdate ready". The NavAgent is looked up
    // on the same object, so the setter has to be added beside one.
    void note(const char* where) {
        journal->push_back(std::string(where) + (getComponent<NavAgent>()->pathPending() ? " pending" : " ready"));
    }
};

/// Steps frames until the agent is within `tolerance` of `point` (or `seconds` ran out); returns
/// the seconds it took, or a negative number.
float walkUntilNear(NavTestWorld& w, NavAgent& a, Vec3 point, float tolerance, float seconds) {
    // Frames are counted at 60 per second. The distance is checked after the step, so an agent
    // already at the point still takes one frame and yields 1/60, never 0; callers can therefore
    // test for a result above zero.
    for (int f = 0; f < int(seconds * 60); ++f) {
        w.step();
        if (distance(a.transform().position(), point) <= tolerance) return float(f + 1) / 60.0f;
    }
    return -1;
}

}  // namespace

TEST(NavAgent, WalksRoundTheObstacleToItsDestination) {
    // The same walk on a mesh from colliders and on one from triangles. The collider branch makes
    // no build call, so the asserts after it also require that a mesh exists by the time the
    // destination is set.
    for (bool colliders : {false, true}) {
        SCOPED_TRACE(colliders ? "colliders" : "triangles");
        NavTestWorld w;
        if (colliders) {
            w.colliderBox(kFloor);
            w.colliderBox(kWall);
        } else {
            ASSERT_TRUE(w.buildBoxes({kFloor, kWall}));
        }
        NavAgent& a = w.agent({0, 0, -5});
        ASSERT_TRUE(a.setDestination({0, 0, 5}));
        ASSERT_TRUE(a.isOnNavMesh());
        Vec3 previous = a.transform().position();
        float widest = 0;
        int frames = 0;
        // Ends on arrival or after 480 frames; the distance check after the loop tells the two
        // apart.
        for (; frames < 8 * 60 && distance(a.transform().position(), {0, 0, 5}) > 0.05f; ++frames) {
            w.step();
            const Vec3 p = a.transform().position();
            // Both ends of the frame's move are passed, not just the new position, so a step that
            // jumps across the wall counts as well as one that ends inside it.
            EXPECT_FALSE(crossesFootprint(previous, p, kWall, -0.4f)) << "frame " << frames;
            EXPECT_NEAR(p.y, 0.0f, 0.02f);
            // Start and goal both lie on x = 0, so the largest |x| measures the detour; a straight
            // walk would leave it near 0.
            widest = std::max(widest, std::abs(p.x));
            previous = p;
        }
        EXPECT_LT(distance(a.transform().position(), {0, 0, 5}), 0.05f);
        EXPECT_GT(widest, 4.3f) << "went round an end of the wall";
        // 14.3 m at 3.5 m/s, with speeding up and braking.
        EXPECT_LT(frames, int(5.5f * 60));
        w.simulate(0.5f);
        EXPECT_LT(a.velocity().magnitude(), 0.05f);
        EXPECT_LT(a.remainingDistance(), 0.05f);
        // Arriving does not drop the path: the remaining distance is near zero while hasPath()
        // stays true, so hasPath() cannot serve as a test for arrival.
        EXPECT_TRUE(a.hasPath());
        EXPECT_FALSE(a.pathPartial());
    }
}

TEST(NavAgent, FollowsALongWindingPathWithoutStalling) {
    // Walls across a long floor with gaps at alternate ends: the way through zigzags over many
    // polygons, far more than an agent holds at once. Searched for the agent or down a shared field.
    for (Destination kind : {Destination::Own, Destination::Shared}) {
        SCOPED_TRACE(int(kind));
        NavTestWorld w;
        std::vector<TestBox> boxes{{{-30, -0.5f, -10}, {30, 0, 10}}};
        for (int i = 0; i < 5; ++i) {
            const float x = -20.0f + 10.0f * float(i);
            boxes.push_back(i % 2 == 0 ? TestBox{{x - 0.5f, 0, -10}, {x + 0.5f, 2, 6}}
                                       : TestBox{{x - 0.5f, 0, -6}, {x + 0.5f, 2, 10}});
        }
        ASSERT_TRUE(w.buildBoxes(boxes));
        const Vec3 from{-27, 0, 0}, to{27, 0, 0};
        bool complete = false;
        const std::vector<Vec3> path = w.nav().findPath(from, to, &complete, kind);
        ASSERT_TRUE(complete);
        float length = 0;
        for (std::size_t i = 1; i < path.size(); ++i) length += distance(path[i - 1], path[i]);
        ASSERT_GT(length, 80.0f);

        NavAgent& a = w.agent(from);
        ASSERT_TRUE(a.setDestination(to, kind));
        w.step();
        EXPECT_LE(a.remainingDistance(), length + 0.1f);
        EXPECT_GE(a.remainingDistance(), distance(from, to) - 0.1f);
        Vec3 previous = a.transform().position();
        int frames = 0;
        for (; frames < 60 * 60 && distance(a.transform().position(), to) > 0.05f; ++frames) {
            w.step();
            const Vec3 p = a.transform().position();
            for (std::size_t b = 1; b < boxes.size(); ++b)
                EXPECT_FALSE(crossesFootprint(previous, p, boxes[b], -0.4f)) << "frame " << frames << " wall " << b;
            previous = p;
        }
        EXPECT_LT(distance(a.transform().position(), to), 0.05f);
        // At full speed but for speeding up, the turns and the final braking.
        EXPECT_LT(float(frames) / 60.0f, length / a.speed * 1.1f + 1.5f);
        EXPECT_FALSE(a.pathPartial());
    }
}

TEST(NavAgent, GoesAsNearAsItCanToAnUnreachableDestination) {
    // The top of a 3 m platform is mesh, but nothing climbs it: the agent waits at the foot of the
    // side nearest the point asked for. A shared destination nobody can reach is searched for
    // each agent all the same.
    for (Destination kind : {Destination::Own, Destination::Shared}) {
        SCOPED_TRACE(int(kind));
        NavTestWorld w;
        ASSERT_TRUE(w.buildBoxes({kFloor, {{3, 0, 3}, {7, 3, 7}}}));
        NavAgent& a = w.agent({-8, 0, -8});
        ASSERT_TRUE(a.setDestination({5, 3, 6.5f}, kind));
        w.simulate(8.0f);
        EXPECT_TRUE(a.hasPath());
        EXPECT_TRUE(a.pathPartial());
        EXPECT_LT(distance(a.transform().position(), {5, 0, 7.6f}), 0.3f);
        EXPECT_LT(a.velocity().magnitude(), 0.02f);
        // Asked again for a point it can reach, it goes on.
        ASSERT_TRUE(a.setDestination({-5, 0, 8}, kind));
        EXPECT_GT(walkUntilNear(w, a, {-5, 0, 8}, 0.1f, 6), 0.0f);
        EXPECT_FALSE(a.pathPartial());
    }
}

TEST(NavAgent, PathIsPendingOnlyUntilTheFramesNavigationPhase) {
    NavTestWorld w;
    ASSERT_TRUE(w.buildBoxes({kFloor, kWall}));
    NavAgent& a = w.agent({0, 0, -5});
    EXPECT_FALSE(a.pathPending());
    EXPECT_FALSE(a.hasPath());

    // Asked outside the frame: pending until the next frame's navigation.
    ASSERT_TRUE(a.setDestination({0, 0, 5}));
    EXPECT_TRUE(a.pathPending());
    EXPECT_FALSE(a.hasPath());
    w.step();
    EXPECT_FALSE(a.pathPending());
    EXPECT_TRUE(a.hasPath());
    // The straight line is 10 m, so a value above 13.5 can only come from the detour.
    EXPECT_GT(a.remainingDistance(), 13.5f) << "round the wall, not straight through";

    // A destination moved a little (a chased target) is followed at once; a new one waits.
    ASSERT_TRUE(a.setDestination({0.4f, 0, 5.2f}));
    // The new point is about 0.45 m from the old one and keeps the path usable without a wait. The
    // next request jumps about 7.4 m and has to go through the pending state.
    EXPECT_FALSE(a.pathPending());
    EXPECT_TRUE(a.hasPath());
    ASSERT_TRUE(a.setDestination({-7, 0, 5}));
    EXPECT_TRUE(a.pathPending());
    w.step();
    EXPECT_FALSE(a.pathPending());
    EXPECT_GT(walkUntilNear(w, a, {-7, 0, 5}, 0.1f, 6), 0.0f) << "the last destination counts";

    // Asked in update: ready by lateUpdate of the same frame. Asked in lateUpdate: ready by the
    // next frame's lateUpdate.
    struct Case {
        // Which hook asks. Navigation runs between the two hooks: a request from update is served
        // within the frame, while one from lateUpdate has missed that frame's turn and is still
        // pending at the next update.
        bool fromLateUpdate;
        std::vector<std::string> expected;
    } cases[] = {
        {false, {"update ready", "asked pending", "lateUpdate ready", "update ready", "lateUpdate ready"}},
        {true, {"update ready", "lateUpdate ready", "asked pending", "update pending", "lateUpdate ready"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> journal;
        NavTestWorld w2;
        ASSERT_TRUE(w2.buildBoxes({kFloor, kWall}));
        NavAgent& b = w2.agent({0, 0, -5});
        auto& setter = b.object().add<DestinationSetter>();
        setter.journal = &journal;
        setter.fromLateUpdate = c.fromLateUpdate;
        setter.target = {0, 0, 5};
        setter.armed = true;
        // Two frames give five entries: two hooks per frame and the one request. The second frame
        // is what shows the late request becoming ready.
        w2.step();
        w2.step();
        EXPECT_EQ(journal, c.expected);
        EXPECT_TRUE(b.hasPath());
    }
}

TEST(NavAgent, StopsAtItsStoppingDistance) {
    for (float stopping : {0.0f, 1.5f, 3.0f}) {
        SCOPED_TRACE(stopping);
        NavTestWorld w;
        ASSERT_TRUE(w.buildBoxes({kFloor}));
        NavAgent& a = w.agent({0, 0, -8});
        a.stoppingDistance = stopping;
        ASSERT_TRUE(a.setDestination({0, 0, 8}));
        float closest = kInfinity;
        // Runs the full 8 seconds without stopping at arrival. The 16 m take about 5 seconds at
        // 3.5 m/s, so the rest shows whether the agent stays put once it has stopped.
        for (int f = 0; f < 8 * 60; ++f) {
            w.step();
            closest = std::min(closest, distance(a.transform().position(), {0, 0, 8}));
        }
        const float left = distance(a.transform().position(), {0, 0, 8});
        EXPECT_NEAR(left, stopping, 0.15f);
        // The final distance alone would miss an agent that ran past its ring and came back; the
        // smallest distance seen does not.
        EXPECT_GT(closest, stopping - 0.15f) << "no overshoot";
        EXPECT_LT(a.velocity().magnitude(), 0.02f);
        // The remaining distance is measured to the destination itself, not to the stopping ring:
        // with a stopping distance of 3 it rests near 3, not near 0.
        EXPECT_NEAR(a.remainingDistance(), left, 0.05f);
    }
}

TEST(NavAgent, TurnsTowardItsTravelNoFasterThanItsAngularSpeed) {
    for (float angularSpeed : {90.0f, 180.0f, 360.0f}) {
        SCOPED_TRACE(angularSpeed);
        NavTestWorld w;
        ASSERT_TRUE(w.buildBoxes({kFloor}));
        NavAgent& a = w.agent({0, 0, 6});
        a.angularSpeed = angularSpeed;
        // Slow enough to be still travelling when the turn ends: the longest run, at 90 degrees
        // per second, lasts about 2.5 seconds and covers at most 2.5 m of the 12 m.
        a.speed = 1.0f;
        // Facing +z, sent the other way: a half turn.
        ASSERT_TRUE(a.setDestination({0, 0, -6}));
        const float dt = 1.0f / 60.0f;
        float yaw = yawOf(a.transform());
        float turned = 0;
        // About 120, 60 and 30 frames for the three speeds. The loop adds 30 more so that a
        // slightly late start of the turn does not fail the final heading check.
        const int halfTurnFrames = int(std::ceil(180.0f / angularSpeed / dt));
        for (int f = 0; f < halfTurnFrames + 30; ++f) {
            w.step();
            const float now = yawOf(a.transform());
            // The wrapped difference keeps a heading that passes from 180 to -180 degrees from
            // counting as a full turn.
            const float step = std::abs(deltaAngle(yaw, now));
            EXPECT_LE(step, angularSpeed * dt + 0.05f) << "frame " << f;
            turned += step;
            yaw = now;
            // The limit per frame only catches turning too fast. Halfway through, about 90 degrees
            // must be done, which catches turning too slowly; at 180 degrees per second the
            // tolerance is 2 * 3 + 1 = 7 degrees.
            if (f == halfTurnFrames / 2) {
                EXPECT_NEAR(turned, 90.0f, angularSpeed * dt * 2 + 1.0f);
            }
        }
        EXPECT_NEAR(angle(a.transform().forward(), Vec3::back()), 0.0f, 0.5f) << "faces its way";
    }

    // Without updateRotation the object keeps its heading.
    NavTestWorld w;
    ASSERT_TRUE(w.buildBoxes({kFloor}));
    NavAgent& a = w.agent({0, 0, 6});
    a.updateRotation = false;
    ASSERT_TRUE(a.setDestination({5, 0, -6}));
    w.simulate(1.0f);
    // Shows that the agent is really under way; an unchanged heading would prove nothing if it
    // stood still.
    EXPECT_GT(a.velocity().magnitude(), 1.0f);
    EXPECT_TRUE(approximately(a.transform().forward(), Vec3::forward()));
}

TEST(NavAgent, RemovedAgentLeavesTheCrowdAndIsNotMovedAgain) {
    enum class How { DestroyComponent, DisableComponent, DestroyObject, DeactivateObject };
    for (How how : {How::DestroyComponent, How::DisableComponent, How::DestroyObject, How::DeactivateObject}) {
        SCOPED_TRACE(int(how));
        NavTestWorld w;
        ASSERT_TRUE(w.buildBoxes({kFloor}));
        NavAgent& a = w.agent({-3, 0, -8});
        NavAgent& b = w.agent({3, 0, -8});
        ASSERT_TRUE(a.setDestination({-3, 0, 8}));
        ASSERT_TRUE(b.setDestination({3, 0, 8}));
        w.simulate(1.0f);
        ASSERT_EQ(w.nav().agentCount(), 2);
        ASSERT_GT(a.transform().position().z, -7.0f) << "under way";

        SceneObject& objectA = a.object();
        // Yields null once the object is destroyed, which the later checks rely on. The plain
        // reference objectA must not be used after the DestroyObject case has run its step.
        const Ref<SceneObject> refA(objectA);
        const Vec3 stoppedAt = objectA.transform().position();
        switch (how) {
            case How::DestroyComponent:
                w.destroy(a);
                break;
            case How::DisableComponent:
                a.enabled = false;
                break;
            case How::DestroyObject:
                w.destroy(objectA);
                break;
            case How::DeactivateObject:
                objectA.setActive(false);
                break;
        }
        // Disabling and deactivating must take the agent out before any step; the two destroy
        // cases are held to it only after the next one.
        const bool immediate = how == How::DisableComponent || how == How::DeactivateObject;
        if (immediate) {
            EXPECT_EQ(w.nav().agentCount(), 1) << "out of the crowd at once";
        }
        w.step();
        EXPECT_EQ(w.nav().agentCount(), 1);
        // Skipped when the whole object was destroyed. When just the component was, the object
        // lives on and must stay where it stood.
        if (SceneObject* o = refA.get()) {
            EXPECT_EQ(o->transform().position(), stoppedAt) << "stopped where it stood";
        }

        // A newcomer takes the freed slot; the old agent stays untouched.
        NavAgent& c = w.agent({0, 0, -8});
        ASSERT_TRUE(c.setDestination({0, 0, 8}));
        // Walking the newcomer also gives the other agent time to finish, so the check on b shows
        // that removing its neighbour did not disturb it.
        EXPECT_GT(walkUntilNear(w, c, {0, 0, 8}, 0.1f, 8), 0.0f);
        EXPECT_LT(distance(b.transform().position(), {3, 0, 8}), 0.1f);
        EXPECT_EQ(w.nav().agentCount(), 2);
        if (SceneObject* o = refA.get()) {
            EXPECT_EQ(o->transform().position(), stoppedAt);
        }

        // Enabled again, it rejoins where it stands, without its old path.
        if (how == How::DisableComponent) {
            a.enabled = true;
            EXPECT_EQ(w.nav().agentCount(), 3);
            EXPECT_TRUE(a.isOnNavMesh());
            EXPECT_FALSE(a.hasPath());
        }
    }
}

TEST(NavAgent, StoppedOrSpeedlessAgentsHoldTheirGroundAndKeepThePath) {
    for (bool useIsStopped : {true, false}) {
        SCOPED_TRACE(useIsStopped ? "isStopped" : "speed 0");
        NavTestWorld w;
        ASSERT_TRUE(w.buildBoxes({kFloor}));
        NavAgent& a = w.agent({0, 0, -8});
        ASSERT_TRUE(a.setDestination({0, 0, 8}));
        w.simulate(1.0f);
        if (useIsStopped)
            a.isStopped = true;
        else
            a.speed = 0;
        w.simulate(1.0f);  // braking at 8 m/s² takes under half a second
        const Vec3 held = a.transform().position();
        w.simulate(1.0f);
        EXPECT_LT(distance(a.transform().position(), held), 0.01f);
        EXPECT_LT(a.velocity().magnitude(), 0.01f);
        EXPECT_TRUE(a.hasPath());
        if (useIsStopped)
            a.isStopped = false;
        else
            a.speed = 3.5f;
        // No destination is set again, so arriving proves that the path survived the halt.
        EXPECT_GT(walkUntilNear(w, a, {0, 0, 8}, 0.1f, 6), 0.0f);
    }
}

TEST(NavAgent, ResetPathStopsTheAgentAndForgetsThePath) {
    NavTestWorld w;
    ASSERT_TRUE(w.buildBoxes({kFloor, kWall}));
    NavAgent& a = w.agent({0, 0, -5});
    ASSERT_TRUE(a.setDestination({0, 0, 8}));
    w.simulate(0.5f);
    a.resetPath();
    EXPECT_FALSE(a.hasPath());
    EXPECT_FALSE(a.pathPending());
    // Without a path the remaining distance reads 0, so a zero alone does not mean that the agent
    // has arrived.
    EXPECT_EQ(a.remainingDistance(), 0.0f);
    // The path is gone at once, but the agent still has speed to lose, so the resting place is
    // taken a second later.
    w.simulate(1.0f);
    const Vec3 held = a.transform().position();
    EXPECT_LT(a.velocity().magnitude(), 0.01f);
    w.simulate(1.0f);
    EXPECT_LT(distance(a.transform().position(), held), 0.01f);
    // From z = -5, half a second at 3.5 m/s is at most 1.75 m and braking at 8 m/s² adds about
    // 0.77 m, so z stays below about -2.48.
    EXPECT_LT(held.z, -2.0f) << "stopped well short of the old destination";
}

TEST(NavAgent, OffTheMeshItRefusesDestinationsUntilWarpedBack) {
    NavTestWorld w;
    ASSERT_TRUE(w.buildBoxes({kFloor, kWall}));
    NavAgent& a = w.agent({40, 0, 40});
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_EQ(w.nav().agentCount(), 0);
    // The two counts differ on purpose: an agent off the mesh stays registered with the navigation
    // system but has no place in the crowd.
    EXPECT_EQ(w.nav().registeredAgents(), 1);
    {
        LogCapture log;
        EXPECT_FALSE(a.setDestination({0, 0, 5}));
        EXPECT_FALSE(a.setDestination({0, 0, 5}));
        EXPECT_EQ(log.count(LogLevel::Warning, "not on the navigation mesh"), 1) << "one warning per agent";
    }
    EXPECT_FALSE(a.pathPending());
    w.simulate(0.5f);
    // Compared exactly: stepping must not touch the object of an agent that is off the mesh.
    EXPECT_EQ(a.transform().position(), (Vec3{40, 0, 40}));

    EXPECT_FALSE(a.warp({0, 0, 13})) << "beyond the floor";
    ASSERT_TRUE(a.warp({2, 0.7f, -5}));
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_LT(distance(a.transform().position(), {2, 0, -5}), 0.01f) << "snapped to the floor";
    ASSERT_TRUE(a.setDestination({2, 0, 5}));
    EXPECT_GT(walkUntilNear(w, a, {2, 0, 5}, 0.1f, 8), 0.0f);

    // A warp drops the path.
    ASSERT_TRUE(a.warp({-6, 0, 6}));
    EXPECT_FALSE(a.hasPath());
    w.simulate(0.5f);
    EXPECT_LT(distance(a.transform().position(), {-6, 0, 6}), 0.01f);
}

TEST(NavAgent, MovedByOthersItCarriesOnFromThere) {
    NavTestWorld w;
    ASSERT_TRUE(w.buildBoxes({kFloor, kWall}));
    NavAgent& a = w.agent({-6, 0, -6});
    ASSERT_TRUE(a.setDestination({6, 0, 6}));
    w.simulate(0.5f);
    // Written straight to the transform, behind the agent's back and in the middle of its walk,
    // unlike warp(), which drops the path.
    a.transform().setPosition({6, 0, -6});
    w.step();
    // One frame at 3.5 m/s covers about 0.06 m. Had the agent put the object back on its own
    // track, the distance would be many metres.
    EXPECT_LT(distance(a.transform().position(), {6, 0, -6}), 0.1f) << "continues from where it was put";
    EXPECT_GT(walkUntilNear(w, a, {6, 0, 6}, 0.1f, 6), 0.0f);

    // With updatePosition off the object is the caller's: the agent walks on without it.
    a.updatePosition = false;
    ASSERT_TRUE(a.setDestination({-6, 0, 6}));
    w.simulate(1.0f);
    EXPECT_LT(distance(a.transform().position(), {6, 0, 6}), 0.1f);
    // nextPosition() is where the agent itself has got to. It has left x = 6 behind while the
    // object has not moved.
    EXPECT_LT(a.nextPosition().x, 4.0f);
}

TEST(NavAgent, RebuildingTheMeshKeepsAgentsGoing) {
    NavTestWorld w;
    w.colliderBox(kFloor);
    w.colliderBox(kWall);
    NavAgent& a = w.agent({0, 0, -5});
    ASSERT_TRUE(a.setDestination({0, 0, 5}));
    w.simulate(1.0f);
    ASSERT_TRUE(w.nav().rebuild());
    EXPECT_TRUE(a.isOnNavMesh());
    // The destination is not set again after the rebuild, so the agent has to carry it over to the
    // new mesh by itself.
    EXPECT_GT(walkUntilNear(w, a, {0, 0, 5}, 0.1f, 6), 0.0f);
    w.nav().clear();
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_EQ(w.nav().agentCount(), 0);
    w.simulate(0.2f);  // no mesh: nothing moves, nothing breaks
}

TEST(NavAgent, SharedWaysFollowTheMeshAsItIsRebuilt) {
    // The field toward a shared destination belongs to the mesh it was made on: a wall that
    // appears with a rebuild is walked round, one that goes is no longer.
    struct Case {
        bool wallBefore, wallAfter;
    };
    for (Case k : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(k.wallBefore);
        NavTestWorld w;
        w.colliderBox(kFloor);
        SceneObject& wall = w.colliderBox(kWall, k.wallBefore);
        const Vec3 from{0, 0, -5}, to{0, 0, 5};
        const auto before = w.nav().findPath(from, to, nullptr, Destination::Shared);
        EXPECT_EQ(before.size() > 2, k.wallBefore);
        wall.getComponent<BoxCollider>()->navigationStatic = k.wallAfter;
        ASSERT_TRUE(w.nav().rebuild());
        const auto after = w.nav().findPath(from, to, nullptr, Destination::Shared);
        EXPECT_EQ(after.size() > 2, k.wallAfter);
        NavAgent& a = w.agent(from);
        ASSERT_TRUE(a.setDestination(to, Destination::Shared));
        Vec3 previous = a.transform().position();
        for (int f = 0; f < 6 * 60 && distance(a.transform().position(), to) > 0.1f; ++f) {
            w.step();
            if (k.wallAfter) {
                EXPECT_FALSE(crossesFootprint(previous, a.transform().position(), kWall, 0.1f));
            }
            previous = a.transform().position();
        }
        EXPECT_LE(distance(a.transform().position(), to), 0.1f);
    }
}

TEST(NavAgent, CrowdGrowsPastTwoThousandAgentsAndGivesBackItsIdleSlots) {
    NavTestWorld w;
    ASSERT_TRUE(w.buildBoxes({{{-60, -1, -60}, {60, 0, 60}}}));
    // A few agents under way before the crowd has to grow keep their paths through it.
    std::vector<NavAgent*> early;
    for (int i = 0; i < 5; ++i) {
        early.push_back(&w.agent({-50.0f + 4 * i, 0, -55}));
        ASSERT_TRUE(early.back()->setDestination({-50.0f + 4 * i, 0, -45}));
    }
    w.step();
    const int firstCapacity = w.nav().crowdCapacity();
    std::vector<NavAgent*> agents;
    for (int row = 0; row < 42; ++row)
        for (int col = 0; col < 50; ++col) agents.push_back(&w.agent({-49.0f + 2 * col, 0, -40.0f + 2 * row}));
    EXPECT_EQ(w.nav().agentCount(), 2105);
    EXPECT_GT(firstCapacity, 0);
    EXPECT_GE(w.nav().crowdCapacity(), 2105);
    EXPECT_GT(w.nav().crowdCapacity(), firstCapacity);
    for (NavAgent* a : agents) ASSERT_TRUE(a->setDestination(a->transform().position() + Vec3{0, 0, 1}));
    w.simulate(4.0f);
    // Settled (no agent joined for a while), the crowd is made anew at about its size, the agents
    // on their way all the same.
    EXPECT_GE(w.nav().crowdCapacity(), 2105);
    EXPECT_LT(w.nav().crowdCapacity(), 2105 + 2105 / 16);
    int arrived = 0;
    for (NavAgent* a : agents) arrived += distance(a->transform().position(), a->destination()) < 0.3f;
    // Packed two metres apart, a few agents of the grid stall behind their neighbours; the point is that
    // the grown crowd moves them at all.
    EXPECT_GT(arrived, 1900) << "of 2100";
    for (int i = 0; i < 5; ++i) EXPECT_LT(distance(early[i]->transform().position(), early[i]->destination()), 0.1f);
}

TEST(NavAgent, ScenesDescribeAgentsAndSettings) {
    NavTestWorld w;
    Assets assets;
    std::string error;
    ASSERT_TRUE(loadSceneText(w, assets, R"({"name": "Nav", "objects": [
        {"name": "Settings", "components": [{"type": "NavMeshSettings", "agentRadius": 1.0}]},
        {"name": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 20], "navigationStatic": true}]},
        {"name": "Zombie", "position": [0, 0, -5],
         "components": [{"type": "NavAgent", "speed": 1.5, "angularSpeed": 200, "stoppingDistance": 1,
                         "obstacleAvoidance": "Low"}]}
    ]})",
                              "nav.json", error))
        << error;
    NavAgent* a = w.find("Zombie")->getComponent<NavAgent>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->speed, 1.5f);
    EXPECT_EQ(a->angularSpeed, 200.0f);
    EXPECT_EQ(a->obstacleAvoidance, ObstacleAvoidance::Low);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_EQ(w.nav().settings().agentRadius, 1.0f);
    // The edge of the mesh keeps the scene's agent radius from the floor's edge.
    EXPECT_FALSE(w.nav().isOnMesh({9.4f, 0, 0}, 0.2f));
    EXPECT_TRUE(w.nav().isOnMesh({8.9f, 0, 0}, 0.2f));

    EXPECT_FALSE(loadSceneText(w, assets, R"({"name": "Bad", "objects": [
        {"name": "Zombie", "components": [{"type": "NavAgent", "obstacleAvoidance": "Fast"}]}]})",
                               "bad.json", error));
    EXPECT_NE(error.find("Fast"), std::string::npos) << error;
}

TEST(NavAgent, ABurstOfNewDestinationsIsPlannedOverAFewFramesAndNobodyStarves) {
    // Four hundred agents on a 60 x 60 floor all asked for a far destination in the same frame:
    // the paths come over the next frames, those left waiting first, until every agent has one.
    NavTestWorld w;
    ASSERT_TRUE(w.buildBoxes({{{-30, -0.5f, -30}, {30, 0, 30}}}));
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 400; ++i) agents.push_back(&w.agent({-28.0f + float(i % 20) * 2.8f, 0, -28.0f + float(i / 20) * 2.8f}, 1.0f));
    w.step();
    for (NavAgent* a : agents) {
        const Vec3 p = a->transform().position();
        // The sign keeps the goal on the floor, which ends at 30: x = 25.2 goes to 0.2 and x = -28
        // to -3.
        ASSERT_TRUE(a->setDestination({p.x > 0 ? p.x - 25 : p.x + 25, 0, p.z}));  // 25 m along x
    }
    auto pending = [&] {
        int n = 0;
        for (NavAgent* a : agents) n += a->pathPending();
        return n;
    };
    w.step();
    const int afterOne = pending();
    EXPECT_GT(afterOne, 0) << "a burst this large is spread over frames";
    EXPECT_LT(afterOne, 400);
    int frames = 1;
    // Starts from the one frame already stepped. Nobody asks again, so the count can only fall,
    // and a frame that serves no one fails the strict comparison. The cap of 10 ends the loop if
    // some are never served.
    for (int last = afterOne; pending() > 0 && frames < 10; ++frames) {
        w.step();
        EXPECT_LT(pending(), last) << "each frame serves some";
        last = pending();
    }
    EXPECT_EQ(pending(), 0);
    EXPECT_LE(frames, 5);
    for (NavAgent* a : agents) {
        EXPECT_TRUE(a->hasPath());
        // After a few frames most of the 25 m is still ahead; a value near 0 would mean an empty
        // path.
        EXPECT_GT(a->remainingDistance(), 1.0f);
    }
}
