// Ray casts, sphere casts and overlaps: what they strike, what a hit reports, what they skip.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/TerrainCollider.h"
#include "tests/platform/physics/PhysicsTestSupport.h"

namespace {

const Vec3 kForward{0, 0, 1};

// Barycentric test in the x/y plane, independent of Bullet: which triangle of the whole index list
// contains the point (the mesh lies in a plane of constant z).
int triangleContaining(const TriangleMesh& mesh, float x, float y) {
    const std::vector<int> idx = mesh.indices();
    for (std::size_t t = 0; t * 3 + 2 < idx.size(); ++t) {
        const Vec3 a = mesh.vertices[std::size_t(idx[t * 3])], b = mesh.vertices[std::size_t(idx[t * 3 + 1])],
                   c = mesh.vertices[std::size_t(idx[t * 3 + 2])];
        auto side = [&](Vec3 p, Vec3 q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
        const float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
        const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return int(t);
    }
    return -1;
}

}  // namespace

TEST(PhysicsQueries, HitObjectIsTheRigidBodysObjectForItsColliders) {
    PhysicsTestWorld w;
    // A body whose collider sits on a child, a body with its own collider, and plain static geometry
    // with a collider on a child.
    SceneObject& zombie = w.create("Zombie");
    zombie.transform().setPosition({0, 0, 5});
    auto& zombieBody = zombie.add<RigidBody>();
    zombieBody.isKinematic = true;
    SceneObject& head = w.sphere("Head", {0, 1.5f, 5}, 0.3f, &zombie);
    SceneObject& crate = w.box("Crate", {4, 0, 5}, Vec3::one());
    auto& crateBody = crate.add<RigidBody>();
    crateBody.useGravity = false;
    SceneObject& wall = w.create("Wall");
    wall.transform().setPosition({8, 0, 5});
    SceneObject& panel = w.box("Panel", {8, 0, 5}, Vec3::one(), &wall);

    struct Case {
        Vec3 origin;
        SceneObject* collider;
        SceneObject* object;
        RigidBody* body;
    } cases[] = {
        {{0, 1.5f, 0}, &head, &zombie, &zombieBody},
        {{4, 0, 0}, &crate, &crate, &crateBody},
        {{8, 0, 0}, &panel, &panel, nullptr},
    };
    for (const Case& c : cases) {
        auto hit = w.physics().raycast(c.origin, kForward);
        ASSERT_TRUE(hit) << c.collider->name;
        EXPECT_EQ(&hit->collider->object(), c.collider);
        EXPECT_EQ(hit->object.get(), c.object) << c.collider->name;
        EXPECT_EQ(hit->rigidbody.get(), c.body) << c.collider->name;
        EXPECT_EQ(hit->collider->attachedRigidbody(), c.body);
        EXPECT_EQ(hit->triangleIndex, -1);
    }
    // The child's sphere is struck where it is: 5 − 0.3 from the origin, facing the ray.
    auto hit = w.physics().raycast({0, 1.5f, 0}, kForward);
    EXPECT_NEAR(hit->distance, 4.7f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 4.7f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
}

TEST(PhysicsQueries, TriggersCountOnlyWhenAsked) {
    PhysicsTestWorld w;
    w.box("Zone", {0, 0, 3}, Vec3::one()).getComponent<BoxCollider>()->isTrigger = true;
    w.box("Wall", {0, 0, 6}, Vec3::one());
    PhysicsWorld& p = w.physics();

    EXPECT_EQ(p.raycast({}, kForward)->collider->object().name, "Wall");
    EXPECT_EQ(p.raycast({}, kForward, 100, Physics::DefaultRaycastLayers, QueryTriggers::Collide)->collider->object().name,
              "Zone");
    EXPECT_NEAR(p.raycast({}, kForward, 100, Physics::AllLayers, QueryTriggers::Collide)->distance, 2.5f, 1e-3f);

    auto ignoring = p.raycastAll({}, kForward);
    auto colliding = p.raycastAll({}, kForward, 100, Physics::AllLayers, QueryTriggers::Collide);
    ASSERT_EQ(ignoring.size(), 1u);
    ASSERT_EQ(colliding.size(), 2u);
    EXPECT_EQ(colliding[0].collider->object().name, "Zone");
    EXPECT_EQ(colliding[1].collider->object().name, "Wall");
    EXPECT_LT(colliding[0].distance, colliding[1].distance);

    EXPECT_EQ(p.sphereCast({}, 0.2f, kForward)->collider->object().name, "Wall");
    EXPECT_EQ(p.sphereCast({}, 0.2f, kForward, 100, Physics::AllLayers, QueryTriggers::Collide)->collider->object().name,
              "Zone");
    EXPECT_EQ(p.overlapSphere({0, 0, 3}, 0.1f).size(), 0u);
    EXPECT_EQ(p.overlapSphere({0, 0, 3}, 0.1f, Physics::AllLayers, QueryTriggers::Collide).size(), 1u);
}

TEST(PhysicsQueries, LayerMasksChooseWhatRaysSee) {
    PhysicsTestWorld w;
    w.box("Default", {0, 0, 2}, Vec3::one()).layer = 0;
    w.box("IgnoreRaycast", {0, 0, 4}, Vec3::one()).layer = Physics::IgnoreRaycastLayer;
    w.box("Enemies", {0, 0, 6}, Vec3::one()).layer = 8;
    w.box("Last", {0, 0, 8}, Vec3::one()).layer = 31;

    struct Case {
        int mask;
        const char* first;  // nullptr: nothing
    } cases[] = {
        {Physics::DefaultRaycastLayers, "Default"},
        {Physics::AllLayers, "Default"},
        {1 << Physics::IgnoreRaycastLayer, "IgnoreRaycast"},
        {1 << 8, "Enemies"},
        {Physics::DefaultRaycastLayers & ~1, "Enemies"},
        {1 << 31, "Last"},
        {1 << 5, nullptr},
        {0, nullptr},
    };
    for (const Case& c : cases) {
        auto hit = w.physics().raycast({}, kForward, 100, c.mask);
        if (!c.first) {
            EXPECT_FALSE(hit) << c.mask;
        } else {
            ASSERT_TRUE(hit) << c.mask;
            EXPECT_EQ(hit->collider->object().name, c.first) << c.mask;
        }
    }
    EXPECT_EQ(w.physics().raycastAll({}, kForward, 100, Physics::DefaultRaycastLayers).size(), 3u);
    EXPECT_EQ(w.physics().raycastAll({}, kForward, 100, Physics::AllLayers).size(), 4u);
}

TEST(PhysicsQueries, MeshHitsReportTheTriangleOfTheWholeIndexList) {
    PhysicsTestWorld w;
    // Two sub-meshes side by side in the plane z = 5 (two triangles each); they share the middle edge.
    TriangleMesh mesh;
    mesh.vertices = {{-2, -1, 5}, {0, -1, 5}, {0, 1, 5}, {-2, 1, 5}, {2, -1, 5}, {2, 1, 5}};
    mesh.subMeshes = {{0, 1, 2, 0, 2, 3}, {1, 4, 5, 1, 5, 2}};
    SceneObject& o = w.create("Level");
    o.add<MeshCollider>().mesh = mesh;

    const float points[][2] = {{-1.5f, 0.5f}, {-0.5f, -0.6f}, {0.5f, -0.8f}, {1.5f, 0.8f}, {0.2f, 0.7f}, {-1.9f, -0.2f}};
    std::vector<int> seen;
    for (const auto& pt : points) {
        auto hit = w.physics().raycast({pt[0], pt[1], 0}, kForward);
        ASSERT_TRUE(hit);
        const int expected = triangleContaining(mesh, pt[0], pt[1]);
        EXPECT_EQ(hit->triangleIndex, expected) << pt[0] << ", " << pt[1];
        EXPECT_NEAR(hit->distance, 5.0f, 1e-3f);
        EXPECT_NEAR(std::fabs(hit->normal.z), 1.0f, 1e-3f);
        seen.push_back(hit->triangleIndex);
    }
    // Every triangle of both sub-meshes was struck at least once by the table.
    for (int t = 0; t < 4; ++t) EXPECT_NE(std::find(seen.begin(), seen.end(), t), seen.end()) << t;

    // The same from behind: the normal faces the caster.
    auto back = w.physics().raycast({1.5f, 0.8f, 10}, -kForward);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->triangleIndex, 3);
    EXPECT_NEAR(back->normal.z, 1.0f, 1e-3f);

    // A convex mesh collides with its hull and names no triangle.
    o.getComponent<MeshCollider>()->convex = true;
    o.getComponent<MeshCollider>()->shapeChanged();
    auto hull = w.physics().raycast({1.5f, 0.8f, 0}, kForward);
    ASSERT_TRUE(hull);
    EXPECT_EQ(hull->triangleIndex, -1);
}

TEST(PhysicsQueries, CastsSeeTransformsMovedInTheSameFrame) {
    PhysicsTestWorld w;
    SceneObject& parent = w.create("Cart");
    SceneObject& crate = w.box("Crate", {0, 0, 5}, Vec3::one(), &parent);
    SceneObject& door = w.box("Door", {-10, 0, 5}, Vec3::one());
    auto& body = door.add<RigidBody>();
    body.isKinematic = true;
    w.step();
    ASSERT_TRUE(w.physics().raycast({}, kForward));

    // Moving the parent moves the child's collider; queries right after see it there.
    parent.transform().setPosition({20, 0, 0});
    EXPECT_FALSE(w.physics().raycast({}, kForward));
    auto moved = w.physics().raycast({20, 0, 0}, kForward);
    ASSERT_TRUE(moved);
    EXPECT_EQ(&moved->collider->object(), &crate);
    EXPECT_NEAR(moved->distance, 4.5f, 1e-3f);

    // A kinematic body moved by its transform, and a turned, scaled box.
    door.transform().setPosition({0, 0, 3});
    EXPECT_EQ(w.physics().raycast({}, kForward)->object.get(), &door);
    door.transform().setLocalScale({1, 1, 4});
    EXPECT_NEAR(w.physics().raycast({}, kForward)->distance, 1.0f, 1e-3f);
    door.transform().setEulerAngles({0, 90, 0});
    EXPECT_NEAR(w.physics().raycast({}, kForward)->distance, 2.5f, 1e-3f);
}

TEST(PhysicsQueries, DisabledDeactivatedOrDestroyedCollidersLeaveAtOnce) {
    PhysicsTestWorld w;
    SceneObject& o = w.box("Crate", {0, 0, 5}, Vec3::one());
    auto& c = *o.getComponent<BoxCollider>();
    PhysicsWorld& p = w.physics();
    ASSERT_TRUE(p.raycast({}, kForward));
    c.enabled = false;
    EXPECT_FALSE(p.raycast({}, kForward));
    EXPECT_EQ(p.colliderCount(), 0u);
    c.enabled = true;
    EXPECT_TRUE(p.raycast({}, kForward));
    o.setActive(false);
    EXPECT_FALSE(p.raycast({}, kForward));
    o.setActive(true);
    EXPECT_TRUE(p.raycast({}, kForward));
    w.destroy(o);
    w.step();
    EXPECT_FALSE(p.raycast({}, kForward));
    EXPECT_EQ(p.colliderCount(), 0u);
}

TEST(PhysicsQueries, SphereCastMeetsShapesAndOverlapUsesTheirRealShape) {
    PhysicsTestWorld w;
    w.floor(0);
    SceneObject& crate = w.box("Crate", {3, 0.5f, 0}, Vec3::one());
    PhysicsWorld& p = w.physics();

    auto down = p.sphereCast({0, 5, 0}, 0.5f, Vec3::down(), 10);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->collider->object().name, "Floor");
    EXPECT_NEAR(down->distance, 4.5f, 0.02f);
    EXPECT_NEAR(down->point.y, 0.0f, 0.02f);
    EXPECT_NEAR(down->normal.y, 1.0f, 1e-3f);
    EXPECT_FALSE(p.sphereCast({0, 5, 0}, 0.5f, Vec3::down(), 4.0f));

    // Sideways, the sphere's edge meets the crate's face: its centre stops a radius short.
    auto side = p.sphereCast({0, 0.5f, 0}, 0.25f, Vec3::right(), 10);
    ASSERT_TRUE(side);
    EXPECT_EQ(side->object.get(), &crate);
    EXPECT_NEAR(side->distance, 2.25f, 0.02f);
    EXPECT_NEAR(side->point.x, 2.5f, 0.02f);

    // Near a corner the boxes around the shapes overlap but the shapes do not.
    EXPECT_TRUE(p.overlapSphere({3.75f, 1.25f, 0}, 0.3f).empty());
    auto touching = p.overlapSphere({3.6f, 1.1f, 0}, 0.3f);
    ASSERT_EQ(touching.size(), 1u);
    EXPECT_EQ(touching[0], crate.getComponent<BoxCollider>());
    EXPECT_EQ(p.overlapSphere({3, 0.5f, 0}, 2.0f).size(), 2u);
}

TEST(PhysicsQueries, TerrainIsStruckAtItsHeightField) {
    PhysicsTestWorld w;
    SceneObject& o = w.create("Terrain");
    o.transform().setPosition({-5, 1, -5});
    auto& t = o.add<TerrainCollider>();
    TerrainData& d = t.terrainData;
    d.size = {10, 4, 10};
    d.heightmapWidth = 3;
    d.heightmapHeight = 3;
    d.heights = {0, 0, 0, 0, 1, 0.25f, 0, 0.5f, 0};  // a peak of 4 m in the middle
    t.shapeChanged();

    struct Case {
        float x, z;
        float y;  // worked by hand from the grid (origin height 1)
        // (-2.5, -2.5) lies on the cell's diagonal from (5, 0) to (0, 5) (both at 0 m), which tells the
    // grid's split apart from the other diagonal (which would give 2 m there).
    } cases[] = {{0, 0, 5}, {-5, -5, 1}, {-2.5f, -2.5f, 1}, {2.5f, 0, 3.5f}, {0, 2.5f, 4}, {4, -4, 1.8f}};
    for (const Case& c : cases) {
        auto hit = w.physics().raycast({c.x, 20, c.z}, Vec3::down());
        ASSERT_TRUE(hit) << c.x << ", " << c.z;
        EXPECT_NEAR(hit->point.y, c.y, 1e-3f) << c.x << ", " << c.z;
        EXPECT_NEAR(hit->point.y, 1 + d.heightAt(c.x + 5, c.z + 5), 1e-3f);
        EXPECT_EQ(hit->triangleIndex, -1);
        EXPECT_GT(hit->normal.y, 0);
    }
}

TEST(PhysicsQueries, MalformedShapeDataIsReportedAndCollidesWithNothing) {
    PhysicsTestWorld w;
    LogCapture log;
    SceneObject& o = w.create("Broken");
    auto& m = o.add<MeshCollider>();
    m.mesh.vertices = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}};
    m.mesh.subMeshes = {{0, 1, 7}};
    EXPECT_FALSE(w.physics().raycast({0.2f, 0.2f, 0}, kForward));
    EXPECT_EQ(log.count(LogLevel::Error, "index 2 is 7"), 1);
    w.step();
    EXPECT_NE(w.physics().dump().find("(no shape)"), std::string::npos);
}
