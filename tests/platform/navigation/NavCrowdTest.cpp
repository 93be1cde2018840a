// The crowd step: the same as Detour's own step bit for bit wherever Detour's neighbour query
// holds everyone in range, on one thread or several; in a pack too dense for that query it
// overlaps far less and still gathers at its target; agents of a throng that plan their
// avoidance every other step still part and gather there as well as those planning every step;
// the navigation system moves agents the same whatever number of threads its crowd step uses.
#include <gtest/gtest.h>

#include <DetourCommon.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "tests/platform/navigation/NavTestSupport.h"

namespace {

/// The obstacle level's mesh and a query on it.
struct Level {
    NavMeshBuilder::MeshPtr mesh;
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    Level() {
        TestGeometry g;
        g.box(kFloor).box(kWall);
        NavMeshBuilder builder;
        std::string error;
        EXPECT_TRUE(builder.addTriangles(g.vertices, g.indices, error)) << error;
        NavMeshBuilder::Stats stats;
        mesh = builder.build(NavMeshBuildSettings{}, stats, error, 1);
        EXPECT_TRUE(mesh) << error;
        if (mesh) query->init(mesh.get(), 2048);
    }
    ~Level() { dtFreeNavMeshQuery(query); }
};

/// How closely a crowd is packed and how far its agents look for neighbours.
struct Packing {
    float spacing = 0.7f;  ///< closer than two radii: they start overlapping
    float range = 3.9f;
    float maxRadius = 1.0f;  ///< the crowd's (its neighbour cells are three of them)
};

/// A crowd of `agents` packed in a block south of the wall (with `stacked`, the first three on the
/// very same spot), most with a path to a point north of it, with every avoidance quality among
/// them unless `avoidanceType` says which, and `flags` added to their update flags.
std::unique_ptr<NavCrowd> packedCrowd(Level& level, int agents, int avoidanceType = -1, bool stacked = true,
                                      unsigned char flags = 0, Packing packing = {}) {
    auto crowd = NavCrowd::create(*level.mesh, packing.maxRadius, 512);
    const float extents[3] = {2, 4, 2};
    const float goal[3] = {0.5f, 0, 6};
    dtPolyRef goalRef = 0;
    float goalPos[3];
    level.query->findNearestPoly(goal, extents, &crowd->filter(), &goalRef, goalPos);
    std::vector<dtPolyRef> path(NavCrowd::kMaxPath);
    for (int i = 0; i < agents; ++i) {
        // Rows of 12.
        const int k = stacked && i < 3 ? 0 : i;
        const float at[3] = {-4.0f + packing.spacing * float(k % 12), 0, -2.0f - packing.spacing * float(k / 12)};
        dtCrowdAgentParams p{};
        p.radius = 0.4f;
        p.height = 2;
        p.maxAcceleration = 8;
        p.maxSpeed = 3.5f;
        p.collisionQueryRange = packing.range;
        p.pathOptimizationRange = 12;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                        (i % 5 == 0 ? DT_CROWD_SEPARATION : 0) | flags;
        p.separationWeight = 1;
        p.obstacleAvoidanceType = (unsigned char)(avoidanceType >= 0 ? avoidanceType : i % 4);
        dtPolyRef ref = 0;
        float nearest[3];
        level.query->findNearestPoly(at, extents, &crowd->filter(), &ref, nearest);
        const int index = crowd->add(nearest, p);
        EXPECT_GE(index, 0);
        int count = 0;
        level.query->findPath(ref, goalRef, nearest, goalPos, &crowd->filter(), path.data(), &count,
                              NavCrowd::kMaxPath - 1);
        EXPECT_GT(count, 0);
        if (i % 7 != 6) crowd->setPath(index, goalRef, goalPos, path.data(), count, goalPos, false);
        // Every seventh agent has no path: it only stands its ground and is pushed about.
    }
    return crowd;
}

bool sameState(const dtCrowdAgent& a, const dtCrowdAgent& b) {
    return std::memcmp(a.npos, b.npos, sizeof a.npos) == 0 && std::memcmp(a.vel, b.vel, sizeof a.vel) == 0 &&
           std::memcmp(a.dvel, b.dvel, sizeof a.dvel) == 0 && a.nneis == b.nneis && a.ncorners == b.ncorners &&
           a.corridor.getPathCount() == b.corridor.getPathCount();
}

/// How a throng fares on its way to the goal north of the wall.
struct Outcome {
    int deep = 0;       ///< agent-frames with another agent nearer than one radius (after the first second)
    int arrived = 0;    ///< agents with a path within 5 m of the goal at the end
    int gathered = 0;   ///< within 7 m
};

template <class Step>
Outcome throng(NavCrowd& crowd, int agents, float seconds, Step&& step) {
    const float goal[3] = {0.5f, 0, 6};
    Outcome o;
    for (int frame = 0; frame < int(seconds * 60); ++frame) {
        step(crowd);
        if (frame < 60) continue;  // they start overlapping
        for (int i = 0; i < agents; ++i)
            for (int j = 0; j < agents; ++j)
                if (j != i && dtVdist2D(crowd.agent(i).npos, crowd.agent(j).npos) < 0.4f) {
                    ++o.deep;
                    break;
                }
    }
    for (int i = 0; i < agents; ++i) {
        const float d = dtVdist2D(crowd.agent(i).npos, goal);
        o.arrived += i % 7 != 6 && d < 5.0f;
        o.gathered += i % 7 != 6 && d < 7.0f;
    }
    return o;
}

}  // namespace

TEST(NavCrowd, StepsAsDetoursOwnCrowdOnAnyNumberOfThreads) {
    Level level;
    ASSERT_TRUE(level.mesh);
    // Spaced so that Detour's neighbour query (at most 32 agents from the cells of its range)
    // holds everyone in range: there the neighbours, and so every step, are the same.
    constexpr int kAgents = 108;
    const Packing sparse{0.9f, 1.2f, 0.4f};
    auto detour = packedCrowd(level, kAgents, -1, true, 0, sparse);
    auto one = packedCrowd(level, kAgents, -1, true, 0, sparse);
    auto six = packedCrowd(level, kAgents, -1, true, 0, sparse);
    for (int frame = 0; frame < 360; ++frame) {
        detour->updateWithDetour(1 / 60.0f);
        one->update(1 / 60.0f, 1);
        six->update(1 / 60.0f, 6);
        for (int i = 0; i < kAgents; ++i) {
            ASSERT_TRUE(sameState(detour->agent(i), one->agent(i))) << "agent " << i << ", frame " << frame;
            ASSERT_TRUE(sameState(one->agent(i), six->agent(i))) << "agent " << i << ", frame " << frame;
        }
    }
    // And they did get round the wall, most of them.
    int north = 0;
    for (int i = 0; i < kAgents; ++i) north += one->agent(i).npos[2] > 1.0f;
    EXPECT_GT(north, kAgents / 2);
}

TEST(NavCrowd, InAPackTooDenseForDetoursQueryOverlapsFarLessAndStillGathers) {
    // 150 agents 0.7 m apart, three on one spot, looking 3.9 m round: Detour's query takes the
    // first 32 of the hundred or so agents in its cells, often not the nearest, so its crowd lets
    // agents walk through each other (over a third of the agent-frames deep in another, here).
    // With the nearest always found they push apart, queue at the wall's ends and take longer,
    // but gather all the same.
    Level level;
    ASSERT_TRUE(level.mesh);
    constexpr int kAgents = 150;
    auto ours = packedCrowd(level, kAgents);
    auto detours = packedCrowd(level, kAgents);
    const Outcome o = throng(*ours, kAgents, 20, [](NavCrowd& c) { c.update(1 / 60.0f, 4); });
    const Outcome d = throng(*detours, kAgents, 20, [](NavCrowd& c) { c.updateWithDetour(1 / 60.0f); });
    EXPECT_GT(d.deep, 50000);  // Detour's crowd: 90,511 agent-frames
    EXPECT_LT(o.deep, d.deep / 50);  // ours: 381
    // Every agent with a path: 128 of Detour's within 5 m, and 121 of ours (taking more room).
    EXPECT_GE(d.arrived, 125);
    EXPECT_GE(o.arrived, 115);
    EXPECT_EQ(o.gathered, 129);
}

TEST(NavCrowd, AvoidingEveryOtherStepAThrongStillPartsAndGathersAtItsTarget) {
    Level level;
    ASSERT_TRUE(level.mesh);
    constexpr int kAgents = 120;
    // Agents that do not walk through each other queue at the wall's ends: 14 s for most to pass.
    auto run = [&](unsigned char flags) {
        auto crowd = packedCrowd(level, kAgents, 0, false, flags);
        return throng(*crowd, kAgents, 14, [](NavCrowd& c) { c.update(1 / 60.0f, 4); });
    };
    const Outcome every = run(0);
    const Outcome alternate = run(NavCrowd::kAvoidEveryOtherStep);
    // 120 agents pressing toward one point overlap now and then whatever they do (the overlaps
    // are pushed apart, not prevented); planning half as often must not make that worse.
    EXPECT_LE(alternate.deep, every.deep * 6 / 5 + 10);
    EXPECT_GE(alternate.arrived, every.arrived * 9 / 10);
    EXPECT_GT(alternate.arrived, 80);
}

TEST(NavCrowd, TheNavigationSystemMovesAgentsTheSameOnOneThreadOrMany) {
    // Enough agents that the crowd step does go over several threads.
    auto run = [](int threads) {
        NavTestWorld w;
        w.nav().crowdThreads = threads;
        EXPECT_TRUE(w.buildBoxes({{{-30, -1, -30}, {30, 0, 30}}, {{-10, 0, -1}, {10, 2, 1}}}));
        std::vector<NavAgent*> agents;
        for (int i = 0; i < 800; ++i) {
            agents.push_back(&w.agent({-20.0f + 1.1f * float(i % 40), 0, -4.0f - 1.1f * float(i / 40)}));
            EXPECT_TRUE(agents.back()->setDestination({float(i % 5) - 2.0f, 0, 8}));
        }
        w.simulate(2.0f);
        std::vector<Vec3> out;
        for (NavAgent* a : agents) out.push_back(a->transform().position());
        return out;
    };
    const std::vector<Vec3> one = run(1);
    const std::vector<Vec3> many = run(7);
    ASSERT_EQ(one.size(), many.size());
    int moved = 0;
    for (std::size_t i = 0; i < one.size(); ++i) {
        ASSERT_EQ(one[i].x, many[i].x) << i;
        ASSERT_EQ(one[i].z, many[i].z) << i;
        moved += one[i].z > -4.0f - 1.1f * float(i / 40) + 1.0f;
    }
    EXPECT_GT(moved, 600);
}
