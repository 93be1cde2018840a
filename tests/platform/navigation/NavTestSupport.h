// tests/platform/navigation/NavTestSupport.h — small navigation test levels (as triangles or as
// colliders) and a world with the navigation and physics types registered.
#pragma once
#include <cmath>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavigationTypes.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "tests/support/TestWorld.h"

/// An axis-aligned box by its corners.
struct TestBox {
    Vec3 min, max;
};

/// Triangles of boxes, faces wound outward ((b - a) x (c - a) points out).
struct TestGeometry {
    std::vector<Vec3> vertices;
    std::vector<int> indices;

    TestGeometry& box(TestBox b) {
        const int base = int(vertices.size());
        for (int i = 0; i < 8; ++i)
            vertices.push_back({(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z});
        static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        for (auto& f : faces)
            for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices.push_back(base + k);
        return *this;
    }
    /// The same triangles wound the other way.
    TestGeometry reversed() const {
        TestGeometry g = *this;
        for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) std::swap(g.indices[i + 1], g.indices[i + 2]);
        return g;
    }
};

/// The obstacle level: a 20 x 20 floor (top at y = 0) with a wall 8 wide, 1 deep and 2 high across
/// the middle (x -4..4, z -0.5..0.5), so that (0, 0, -5) to (0, 0, 5) must go round it.
inline const TestBox kFloor{{-10, -0.5f, -10}, {10, 0, 10}};
inline const TestBox kWall{{-4, 0, -0.5f}, {4, 2, 0.5f}};

/// A world with the navigation and physics types registered.
class NavTestWorld : public TestWorld {
public:
    NavTestWorld() {
        registerNavigationTypes(TypeRegistry::instance());
        registerPhysicsTypes(TypeRegistry::instance());
    }
    NavMesh& nav() { return system<NavMesh>(); }

    /// Builds the mesh straight from triangles of these boxes.
    bool buildBoxes(const std::vector<TestBox>& boxes, const NavMeshBuildSettings& settings = {}) {
        TestGeometry g;
        for (const TestBox& b : boxes) g.box(b);
        return nav().build(g.vertices, g.indices, settings);
    }
    /// A static box collider marked as navigation geometry.
    SceneObject& colliderBox(TestBox b, bool navigationStatic = true) {
        SceneObject& o = create("Box");
        o.transform().setPosition((b.min + b.max) * 0.5f);
        auto& c = o.add<BoxCollider>();
        c.size = b.max - b.min;
        c.navigationStatic = navigationStatic;
        return o;
    }
    NavAgent& agent(Vec3 position, float speed = 3.5f) {
        SceneObject& o = create("Agent");
        o.transform().setPosition(position);
        NavAgent& a = o.add<NavAgent>();
        a.speed = speed;
        return a;
    }
};

/// Heading about the vertical axis in degrees (0 along +z, 90 along +x).
inline float yawOf(const Transform& t) {
    const Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}

/// Whether the segment a-b crosses the box's footprint (x, z) shrunk by `inset`.
inline bool crossesFootprint(Vec3 a, Vec3 b, TestBox box, float inset) {
    const float lo[2] = {box.min.x + inset, box.min.z + inset}, hi[2] = {box.max.x - inset, box.max.z - inset};
    const float p[2] = {a.x, a.z}, d[2] = {b.x - a.x, b.z - a.z};
    float t0 = 0, t1 = 1;
    for (int k = 0; k < 2; ++k) {
        if (std::abs(d[k]) < 1e-9f) {
            if (p[k] < lo[k] || p[k] > hi[k]) return false;
            continue;
        }
        float ta = (lo[k] - p[k]) / d[k], tb = (hi[k] - p[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta), t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}
