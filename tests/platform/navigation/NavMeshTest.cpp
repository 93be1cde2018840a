// The navigation mesh: what it is built from, with which settings, and what its queries answer.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/navigation/NavMeshSettings.h"
#include "tests/platform/navigation/NavTestSupport.h"

namespace {

float pathLength(const std::vector<Vec3>& path) {
    float d = 0;
    for (std::size_t i = 1; i < path.size(); ++i) d += distance(path[i - 1], path[i]);
    return d;
}

/// The obstacle level built each way the mesh can get its geometry.
enum class Source { Triangles, ReversedTriangles, Colliders };

void buildObstacleLevel(NavTestWorld& w, Source source) {
    switch (source) {
        case Source::Triangles:
            ASSERT_TRUE(w.buildBoxes({kFloor, kWall}));
            break;
        case Source::ReversedTriangles: {
            TestGeometry g;
            g.box(kFloor).box(kWall);
            TestGeometry r = g.reversed();
            ASSERT_TRUE(w.nav().build(r.vertices, r.indices, {}));
            break;
        }
        case Source::Colliders:
            w.colliderBox(kFloor);
            w.colliderBox(kWall);
            w.colliderBox({{-1, 0, 6}, {1, 3, 8}}, false);  // not navigation geometry: ignored
            ASSERT_TRUE(w.nav().rebuild());
            break;
    }
}

}  // namespace

TEST(NavMesh, PathsGoRoundTheObstacleWhateverTheGeometrySource) {
    for (Source source : {Source::Triangles, Source::ReversedTriangles, Source::Colliders}) {
        SCOPED_TRACE(int(source));
        NavTestWorld w;
        buildObstacleLevel(w, source);
        ASSERT_TRUE(w.nav().hasMesh());

        bool complete = false;
        const std::vector<Vec3> path = w.nav().findPath({0, 0, -5}, {0, 0, 5}, &complete);
        ASSERT_GE(path.size(), 3u) << "a straight line would cross the wall";
        EXPECT_TRUE(complete);
        EXPECT_LT(distance(path.front(), {0, 0, -5}), 0.05f);
        EXPECT_LT(distance(path.back(), {0, 0, 5}), 0.05f);
        for (std::size_t i = 1; i < path.size(); ++i)
            EXPECT_FALSE(crossesFootprint(path[i - 1], path[i], kWall, -0.4f)) << "segment " << i;
        // Round one end of the wall, keeping (about) the agent radius from its corners.
        const float shortest = 2.0f * std::sqrt(4.6f * 4.6f + 3.9f * 3.9f) + 2.2f;
        EXPECT_NEAR(pathLength(path), shortest, 0.5f);

        // The collider marked as not navigation geometry left the floor under it walkable.
        if (source == Source::Colliders) {
            EXPECT_TRUE(w.nav().isOnMesh({0, 0, 7}));
        }
    }
}

TEST(NavMesh, ClosedSolidsAreSolidInside) {
    // A 4 x 3 x 4 box on the floor: its inside is not a walkable island, so the nearest mesh point
    // to its middle is the floor outside (2.6 m away, keeping the agent radius), or its top.
    NavTestWorld w;
    ASSERT_TRUE(w.buildBoxes({kFloor, {{-2, 0, -2}, {2, 3, 2}}}));
    EXPECT_FALSE(w.nav().isOnMesh({0, 0, 0}, 1.0f));
    EXPECT_FALSE(w.nav().samplePosition({0, 0.5f, 0}, 2.0f).has_value());
    const auto top = w.nav().samplePosition({0, 3.2f, 0}, 0.5f);
    ASSERT_TRUE(top.has_value()) << "the top of the box is walkable";
    EXPECT_NEAR(top->y, 3.0f, 0.15f);
}

TEST(NavMesh, SamplePositionFindsTheNearestMeshPointWithinReach) {
    NavTestWorld w;
    ASSERT_TRUE(w.buildBoxes({kFloor, kWall}));
    struct Case {
        Vec3 point;
        float maxDistance;
        bool found;
        Vec3 expected;  // when found
        float tolerance;
    } cases[] = {
        {{3, 1, 5}, 1.5f, true, {3, 0, 5}, 0.15f},      // above the floor: straight down
        {{3, 1, 5}, 0.5f, false, {}, 0},                // ...but not within half a metre
        {{0, 0, 0}, 0.5f, false, {}, 0},                // inside the wall
        {{0, 0, 0}, 2.0f, true, {0, 0, -1.1f}, 0.25f},  // the wall's face plus the agent radius (or +z)
        {{30, 0, 0}, 5.0f, false, {}, 0},               // beyond the floor
        {{10.5f, 0, 0}, 2.0f, true, {9.4f, 0, 0}, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y << " " << c.point.z << " within "
                                        << c.maxDistance);
        const auto p = w.nav().samplePosition(c.point, c.maxDistance);
        ASSERT_EQ(p.has_value(), c.found);
        if (!c.found) continue;
        Vec3 expected = c.expected;
        if (c.point.x == 0 && p->z > 0) expected.z = -expected.z;  // either face of the wall
        EXPECT_LT(distance(*p, expected), c.tolerance);
        EXPECT_LE(distance(*p, c.point), c.maxDistance);
    }
}

TEST(NavMesh, RaycastStopsAtTheMeshEdge) {
    NavTestWorld w;
    ASSERT_TRUE(w.buildBoxes({kFloor, kWall}));
    NavMesh::Hit hit{};
    EXPECT_TRUE(w.nav().raycast({0, 0, -5}, {0, 0, 5}, &hit));
    EXPECT_NEAR(hit.position.z, -1.1f, 0.2f);
    EXPECT_NEAR(hit.distance, 3.9f, 0.2f);
    EXPECT_LT(distance(hit.normal, {0, 0, -1}), 0.05f);

    EXPECT_FALSE(w.nav().raycast({-8, 0, -5}, {-8, 0, 5}, &hit)) << "beside the wall";
    EXPECT_NEAR(hit.position.z, 5.0f, 0.01f);
    EXPECT_NEAR(hit.distance, 10.0f, 0.01f);

    EXPECT_TRUE(w.nav().raycast({40, 0, 0}, {0, 0, 0}, &hit)) << "starting off the mesh";
    EXPECT_EQ(hit.distance, 0.0f);
}

TEST(NavMesh, UnreachableDestinationsGiveAPartialPath) {
    NavTestWorld w;
    // A 4 m square platform 3 m up: walkable on top, but nothing climbs it.
    ASSERT_TRUE(w.buildBoxes({kFloor, {{3, 0, 3}, {7, 3, 7}}}));
    bool complete = true;
    const auto path = w.nav().findPath({-5, 0, -5}, {5, 3, 5}, &complete);
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(complete);
    EXPECT_NEAR(path.back().y, 0.0f, 0.15f) << "ends on the floor";
    // The nearest floor to the platform's middle is the middle of a side, the agent radius out.
    const Vec3 end{path.back().x, 0, path.back().z};
    const float toSide =
        std::min({std::abs(end.x - 2.4f), std::abs(end.x - 7.6f), std::abs(end.z - 2.4f), std::abs(end.z - 7.6f)});
    EXPECT_LT(toSide, 0.2f) << end.x << " " << end.z;
    EXPECT_NEAR(distance(end, {5, 0, 5}), 2.6f, 0.3f) << end.x << " " << end.z;
    EXPECT_TRUE(w.nav().findPath({40, 0, 40}, {0, 0, 0}).empty()) << "from off the mesh";
}

TEST(NavMesh, SettingsComeFromTheScenesComponent) {
    // The agent radius sets how far the mesh keeps from the wall.
    struct Case {
        bool component;
        float radius;
        float edge;  // where a ray toward the wall stops
    } cases[] = {{false, 0, -1.1f}, {true, 1.0f, -1.5f}, {true, 0.2f, -0.7f}};
    for (const Case& c : cases) {
        NavTestWorld w;
        w.colliderBox(kFloor);
        w.colliderBox(kWall);
        if (c.component) w.create("Settings").add<NavMeshSettings>().agentRadius = c.radius;
        w.notifySceneLoaded();  // what the scene manager does after a load
        NavMesh::Hit hit{};
        ASSERT_TRUE(w.nav().raycast({0, 0, -5}, {0, 0, 5}, &hit));
        EXPECT_NEAR(hit.position.z, c.edge, 0.15f) << "radius " << c.radius;
    }
}

TEST(NavMesh, BadInputIsRefusedWithOneErrorLine) {
    struct Case {
        const char* what;
        std::vector<int> indices;
        NavMeshBuildSettings settings;
        const char* fragment;
    };
    NavMeshBuildSettings badCell, badSlope, badTile;
    badCell.cellSize = -1;
    badSlope.agentMaxSlope = 95;
    badTile.tileSize = 3;
    TestGeometry g;
    g.box(kFloor);
    const Case cases[] = {
        {"cell size", g.indices, badCell, "cellSize"},       {"slope", g.indices, badSlope, "agentMaxSlope"},
        {"tile size", g.indices, badTile, "tileSize"},       {"index out of range", {0, 1, 99}, {}, "index 99"},
        {"incomplete triangle", {0, 1}, {}, "whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavTestWorld w;
        ASSERT_TRUE(w.buildBoxes({kFloor}));
        LogCapture log;
        EXPECT_FALSE(w.nav().build(g.vertices, c.indices, c.settings));
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_EQ(log.count(LogLevel::Error, c.fragment), 1);
        EXPECT_FALSE(w.nav().hasMesh()) << "the old mesh is gone too";
        EXPECT_TRUE(w.nav().findPath({0, 0, -5}, {0, 0, 5}).empty());
    }
}

TEST(NavMesh, NoGeometryMeansNoMeshAndNoComplaint) {
    NavTestWorld w;
    w.colliderBox(kFloor, false);
    LogCapture log;
    EXPECT_TRUE(w.nav().rebuild());
    EXPECT_FALSE(w.nav().hasMesh());
    EXPECT_FALSE(w.nav().samplePosition({0, 0, 0}, 5).has_value());
    EXPECT_EQ(log.count(LogLevel::Error) + log.count(LogLevel::Warning), 0);
}

TEST(NavMesh, BuildsFromTheSceneOnFirstUse) {
    // Nothing built it yet: the first query takes the world's navigation colliders.
    NavTestWorld w;
    w.colliderBox(kFloor);
    w.colliderBox(kWall);
    EXPECT_TRUE(w.nav().isOnMesh({0, 0, -5}));
    EXPECT_FALSE(w.nav().isOnMesh({0, 0, 0}));
}

TEST(NavMesh, DebugDumpGivesCountsBoundsAndAgents) {
    NavTestWorld w;
    EXPECT_NE(w.nav().debugDump().find("not built"), std::string::npos);
    ASSERT_TRUE(w.buildBoxes({kFloor, kWall}));
    w.agent({0, 0, -5});
    const NavMesh::Stats& s = w.nav().stats();
    EXPECT_EQ(s.triangles, 24);
    EXPECT_GT(s.polygons, 3);
    EXPECT_GE(s.vertices, s.polygons);
    EXPECT_EQ(s.tiles, 1);
    EXPECT_TRUE(approximately(s.boundsMin, {-10, -0.5f, -10}) && approximately(s.boundsMax, {10, 2, 10}));
    const std::string dump = w.nav().debugDump();
    EXPECT_NE(dump.find(fmt::format("{} polygons, {} vertices, 1 tiles, from 24 triangles", s.polygons, s.vertices)),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("bounds (-10.00, -0.50, -10.00) .. (10.00, 2.00, 10.00)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("agents: 1 registered, 1 on the mesh"), std::string::npos) << dump;
}

TEST(NavMesh, TiledAndSingleTileMeshesAgree) {
    // The same level in one tile and in 16: tiles join seamlessly, the path is about as long.
    TestGeometry g;
    g.box({{-20, -0.5f, -20}, {20, 0, 20}}).box({{-6, 0, -1}, {6, 3, 1}}).box({{8, 0, 8}, {12, 3, 12}});
    float lengths[2];
    int tiles[2];
    for (int k = 0; k < 2; ++k) {
        NavTestWorld w;
        NavMeshBuildSettings s;
        s.tileSize = k == 0 ? 0 : 50;
        ASSERT_TRUE(w.nav().build(g.vertices, g.indices, s));
        bool complete = false;
        const auto path = w.nav().findPath({-15, 0, -15}, {15, 0, 15}, &complete);
        ASSERT_TRUE(complete);
        lengths[k] = pathLength(path);
        tiles[k] = w.nav().stats().tiles;
    }
    EXPECT_EQ(tiles[0], 1);
    EXPECT_EQ(tiles[1], 16);
    EXPECT_NEAR(lengths[0], lengths[1], 0.05f * lengths[0]);
}
