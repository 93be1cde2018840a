// platform/render/DebugDraw.cpp
#include "platform/render/DebugDraw.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"

namespace {

// Builds the debug overlay as a flat list of coloured vertices, two per segment, appended to the
// caller's vector without clearing it. collectDebugLines goes through the enabled colliders, picks
// an outline by collider type and hands it to box, circle or capsule, all of which end in line.
// When the world has a navigation mesh, its edges and a limited number of agent paths follow.
// Since vertices are paired by position alone, whatever is appended has to come in twos.
constexpr Color kSolid{0.2f, 1.0f, 0.3f, 1};
constexpr Color kTrigger{1.0f, 0.85f, 0.1f, 1};
constexpr Color kNav{0.2f, 0.7f, 1.0f, 0.8f};
constexpr Color kPath{1.0f, 0.3f, 0.9f, 1};
/// Agents whose paths are drawn at most: a path search each, every frame the overlay is on.
constexpr int kMaxPaths = 64;

void line(std::vector<DebugVertex>& out, Vec3 a, Vec3 b, Color c) {
    out.push_back({a, c});
    out.push_back({b, c});
}

// u and v span the circle's plane and carry the radius in their length. The circle is 16 chords,
// so it adds 32 vertices.
void circle(std::vector<DebugVertex>& out, Vec3 centre, Vec3 u, Vec3 v, Color c) {
    const int n = 16;
    for (int i = 0; i < n; ++i) {
        const float a0 = 6.2831853f * float(i) / n, a1 = 6.2831853f * float(i + 1) / n;
        line(out, centre + u * std::cos(a0) + v * std::sin(a0), centre + u * std::cos(a1) + v * std::sin(a1), c);
    }
}

void box(std::vector<DebugVertex>& out, const Mat4& m, Vec3 centre, Vec3 half, Color c) {
    Vec3 p[8];
    // Bits 0, 1 and 2 of i choose the sign along x, y and z: corner 5 is (+x, -y, +z).
    for (int i = 0; i < 8; ++i)
        p[i] = m.multiplyPoint3x4(centre + Vec3{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                (i & 4) ? half.z : -half.z});
    // Corners whose numbers differ in one bit share an edge. Starting only where that bit is clear
    // draws each of the 12 edges once: 1 to 3, but not 3 to 1.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) line(out, p[i], p[i | bit], c);
}

void capsule(std::vector<DebugVertex>& out, Vec3 centre, Vec3 axis, float radius, float halfSegment, Color c) {
    const Vec3 a = axis.normalized();
    // The cross product with up shrinks to nothing as the axis nears vertical, so a steep axis
    // uses right instead. Normalising before scaling makes u exactly one radius long.
    const Vec3 u = (std::abs(a.y) < 0.9f ? cross(a, Vec3::up()) : cross(a, Vec3::right())).normalized() * radius;
    const Vec3 v = cross(a, u).normalized() * radius;
    const Vec3 top = centre + a * halfSegment, bottom = centre - a * halfSegment;
    circle(out, top, u, v, c);
    circle(out, bottom, u, v, c);
    for (Vec3 side : {u, -u, v, -v}) line(out, bottom + side, top + side, c);
    // Each cap is suggested by two straight lines meeting at its tip, one radius beyond the end of
    // the segment.
    line(out, top + u, top + a * radius, c);
    line(out, top - u, top + a * radius, c);
    line(out, bottom + u, bottom - a * radius, c);
    line(out, bottom - u, bottom - a * radius, c);
}

}  // namespace

void collectDebugLines(World& world, std::vector<DebugVertex>& out) {
    for (Collider* col : world.findComponents<Collider>()) {
        if (!col->enabled) continue;
        const Color c = col->isTrigger ? kTrigger : kSolid;
        const Transform& t = col->transform();
        const Vec3 s = t.lossyScale();
        if (auto* b = dynamic_cast<BoxCollider*>(col)) {
            box(out, t.localToWorldMatrix(), b->center, b->size * 0.5f, c);
        } else if (auto* sp = dynamic_cast<SphereCollider*>(col)) {
            const Vec3 centre = t.transformPoint(sp->center);
            const float r = sp->worldRadius();
            // The circles lie in the world's axis planes, so the object's rotation does not show.
            circle(out, centre, {r, 0, 0}, {0, r, 0}, c);
            circle(out, centre, {r, 0, 0}, {0, 0, r}, c);
            circle(out, centre, {0, r, 0}, {0, 0, r}, c);
        } else if (auto* cc = dynamic_cast<CharacterController*>(col)) {
            // Drawn along world up, whatever way the object is tilted.
            capsule(out, col->shapePosition(), Vec3::up(), cc->worldRadius(), cc->worldHalfSegment(), c);
        } else if (auto* cap = dynamic_cast<CapsuleCollider*>(col)) {
            Vec3 axis{};
            // Clamped so that a direction outside 0 to 2 cannot index past the vector.
            axis[std::clamp(cap->direction, 0, 2)] = 1;
            const float along = std::abs(s[std::clamp(cap->direction, 0, 2)]);
            const float across = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
            // The radius follows the largest scale axis, the height only the scale along the
            // capsule. Height 2, radius 0.5 and scale (1, 2, 1) along y give r = 1 and a half
            // segment of 2 * 0.5 * 2 - 1 = 1. When the height is too short for the radius the
            // segment is held at 0, which leaves a sphere.
            const float r = cap->radius * across;
            capsule(out, t.transformPoint(cap->center), t.transformDirection(axis), r,
                    std::max(0.0f, cap->height * 0.5f * along - r), c);
        } else {
            // Other collider types are shown by their bounds, drawn with no further transform.
            const Bounds bb = col->bounds();
            box(out, Mat4::identity(), bb.center, bb.extents, c);
        }
    }
    if (const NavMesh* nav = world.findSystem<NavMesh>()) {
        const std::vector<Vec3> edges = nav->debugEdges();
        // Lifted a little so the lines are not lost in the floor they lie on.
        for (Vec3 p : edges) out.push_back({p + Vec3{0, 0.05f, 0}, kNav});
        int paths = 0;
        for (NavAgent* a : world.findComponents<NavAgent>()) {
            // The counter comes last in the test, so agents that are disabled or have no path do
            // not use up the limit.
            if (!a->enabled || !a->hasPath() || paths++ >= kMaxPaths) continue;
            // The search starts from where the agent stands now, so the stretch already walked is
            // not drawn.
            const std::vector<Vec3> corners = nav->findPath(a->transform().position(), a->destination());
            Vec3 prev = a->transform().position();
            for (Vec3 p : corners) {
                line(out, prev + Vec3{0, 0.1f, 0}, p + Vec3{0, 0.1f, 0}, kPath);
                prev = p;
            }
        }
    }
}
