// A horde's shared way to its target (the navigation mesh's distance field) against a path search
// for each pursuer, on both shipped levels and the chase benchmark's level: the routes are as long
// and the walks take as long, from starts all over each mesh.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/navigation/ChaseLevel.h"
#include "game/GameTypes.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMesh.h"
#include "tests/support/LevelRun.h"
#include "tests/support/TestWorld.h"

namespace {

std::string text(Vec3 v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }

float lengthOf(const std::vector<Vec3>& corners) {
    float d = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) d += distance(corners[i - 1], corners[i]);
    return d;
}

/// A world standing on one of the levels with nothing else running in it.
struct Ground {
    std::unique_ptr<LevelRun> run;    ///< a shipped level, set up and switched off
    std::unique_ptr<TestWorld> bare;  ///< or the chase level's triangles
    World* world = nullptr;

    explicit Ground(const std::string& scene) {
        if (scene == "Chase") {
            bare = std::make_unique<TestWorld>();
            static const ChaseLevel level;
            EXPECT_TRUE(bare->system<NavMesh>().build(level.vertices, level.indices, NavMeshBuildSettings{}));
            world = bare.get();
            return;
        }
        run = std::make_unique<LevelRun>(Level(scene).seed(3).layers({registerGameTypes}));
        EXPECT_TRUE(run->setup()) << run->error();
        world = &run->world();
        // The level's own objects stop (the mesh built from them stays): only the walkers below move.
        for (SceneObject* root : world->roots()) root->setActive(false);
    }
    NavMesh& mesh() const { return world->system<NavMesh>(); }
};

/// Mesh points on a grid over the level, and a few destinations among them.
struct Samples {
    std::vector<Vec3> starts, goals;
};

Samples sample(const NavMesh& mesh, float spacing) {
    Samples s;
    const Vec3 lo = mesh.stats().boundsMin, hi = mesh.stats().boundsMax;
    for (float x = lo.x + spacing * 0.5f; x < hi.x; x += spacing)
        for (float z = lo.z + spacing * 0.5f; z < hi.z; z += spacing)
            if (auto p = mesh.samplePosition({x, (lo.y + hi.y) * 0.5f, z}, (hi.y - lo.y) * 0.5f + 1.0f))
                s.starts.push_back(*p);
    // Destinations spread over the mesh: its points nearest the middle and two opposite quarters.
    for (Vec3 f : {Vec3{0.5f, 0, 0.5f}, Vec3{0.25f, 0, 0.75f}, Vec3{0.8f, 0, 0.3f}}) {
        const Vec3 want{lo.x + (hi.x - lo.x) * f.x, 0, lo.z + (hi.z - lo.z) * f.z};
        const auto nearest = std::min_element(s.starts.begin(), s.starts.end(), [&](Vec3 a, Vec3 b) {
            return distance(Vec3{a.x, 0, a.z}, want) < distance(Vec3{b.x, 0, b.z}, want);
        });
        if (nearest != s.starts.end()) s.goals.push_back(*nearest);
    }
    return s;
}

/// How the shared ways compare with the searched ones over many starts: the totals, and the ratio
/// of each pair at the median and at the 95th percentile. Neither way is the shortest line (both
/// are searches over the mesh's polygons, straightened afterwards), so either can be the shorter
/// one now and then; what must hold is that the shared ways are as good taken together, and
/// rarely much worse one by one.
struct Comparison {
    double own = 0, shared = 0;
    std::vector<float> ratios;
    void add(float a, float b) {
        own += a;
        shared += b;
        ratios.push_back(b / std::max(a, 1e-3f));
    }
    float quantile(double q) {
        std::sort(ratios.begin(), ratios.end());
        return ratios[std::min(ratios.size() - 1, std::size_t(q * double(ratios.size())))];
    }
    void check(const char* what, const char* scene, float medianTolerance, float p95) {
        ASSERT_GT(ratios.size(), 8u);
        const float median = quantile(0.5), high = quantile(0.95);
        std::printf("%s %s: %zu pairs, shared/own total %.4f, 5th percentile %.4f, median %.4f, 95th %.4f, max %.4f\n",
                    scene, what, ratios.size(), shared / own, quantile(0.05), median, high, quantile(1.0));
        EXPECT_LE(shared, own * 1.01);
        EXPECT_NEAR(median, 1.0f, medianTolerance);
        EXPECT_LE(high, p95);
    }
};

const char* const kLevels[] = {"Demogame", "CityScene", "Chase"};

}  // namespace

TEST(SharedRoutes, AreAsShortAsEachPursuersOwnPathOnEveryLevel) {
    for (const char* scene : kLevels) {
        SCOPED_TRACE(scene);
        Ground g(scene);
        ASSERT_TRUE(g.mesh().hasMesh());
        const Samples s = sample(g.mesh(), 3.0f);
        Comparison lengths;
        for (Vec3 goal : s.goals)
            for (Vec3 start : s.starts) {
                bool ownComplete = false, sharedComplete = false;
                const auto own = g.mesh().findPath(start, goal, &ownComplete, Destination::Own);
                const auto shared = g.mesh().findPath(start, goal, &sharedComplete, Destination::Shared);
                // Unreachable goals are searched per agent either way.
                EXPECT_EQ(sharedComplete, ownComplete);
                if (!ownComplete || !sharedComplete) continue;
                ASSERT_FALSE(shared.empty());
                EXPECT_TRUE(shared.front() == own.front()) << text(start);
                EXPECT_TRUE(shared.back() == own.back()) << text(goal);
                if (lengthOf(own) > 1.0f) lengths.add(lengthOf(own), lengthOf(shared));
            }
        EXPECT_GT(lengths.ratios.size(), 1000u);
        lengths.check("route length", scene, 0.001f, 1.08f);
    }
}

TEST(SharedRoutes, WalkersArriveWhenTheirOwnPathsWouldHaveBroughtThem) {
    for (const char* scene : kLevels) {
        SCOPED_TRACE(scene);
        std::vector<float> times[2];
        for (Destination kind : {Destination::Own, Destination::Shared}) {
            Ground g(scene);
            ASSERT_TRUE(g.mesh().hasMesh());
            const Samples s = sample(g.mesh(), 3.0f);
            ASSERT_FALSE(s.goals.empty());
            const Vec3 goal = s.goals.front();
            // Walkers far apart (they would otherwise steer round each other) and far from the goal.
            std::vector<NavAgent*> walkers;
            std::vector<Vec3> placed;
            for (Vec3 start : s.starts) {
                if (distance(start, goal) < 15.0f) continue;
                if (std::any_of(placed.begin(), placed.end(), [&](Vec3 p) { return distance(p, start) < 12.0f; }))
                    continue;
                bool complete = false;
                g.mesh().findPath(start, goal, &complete);
                if (!complete) continue;
                placed.push_back(start);
                SceneObject& o = g.world->create("Walker");
                o.transform().setPosition(start);
                walkers.push_back(&o.add<NavAgent>());
            }
            ASSERT_GE(walkers.size(), 8u);
            g.world->frameTime = 1.0f / 60.0f;
            g.world->step();
            for (NavAgent* a : walkers) ASSERT_TRUE(a->setDestination(goal, kind));
            std::vector<float> arrived(walkers.size(), -1);
            float t = 0;
            while (t < 90 && std::count(arrived.begin(), arrived.end(), -1.0f) > 0) {
                g.world->step();
                t += 1.0f / 60.0f;
                for (std::size_t i = 0; i < walkers.size(); ++i) {
                    if (arrived[i] >= 0) continue;
                    // Arrived walkers leave, so that they do not stand in the way of the others.
                    const Vec3 p = walkers[i]->transform().position();
                    if (distance(Vec3{p.x, 0, p.z}, Vec3{goal.x, 0, goal.z}) < 1.0f) {
                        arrived[i] = t;
                        g.world->destroy(walkers[i]->object());
                    }
                }
            }
            times[kind == Destination::Shared] = arrived;
        }
        ASSERT_EQ(times[0].size(), times[1].size());
        Comparison arrivals;
        for (std::size_t i = 0; i < times[0].size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_GT(times[0][i], 0);
            ASSERT_GT(times[1][i], 0);
            arrivals.add(times[0][i], times[1][i]);
        }
        // The walkers meet near the goal and jostle there: a few seconds either way for some.
        arrivals.check("arrival time", scene, 0.01f, 1.15f);
    }
}
