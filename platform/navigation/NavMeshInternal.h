// platform/navigation/NavMeshInternal.h — what the two halves of NavMesh share: NavMesh.cpp builds
// the mesh and answers queries on it, NavMeshAgents.cpp keeps the registered agents and steps the
// crowd. Both plan paths the same way and see the same private state; nothing else includes this.
#pragma once
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavDistanceField.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"

namespace nav_mesh {

/// Search nodes of the mesh's own path queries (paths handed to agents, findPath).
inline constexpr int kQueryNodes = 8192;
/// Half size of the box searched for the mesh point under a destination, metres.
inline constexpr float kDestinationExtents[3] = {2.0f, 4.0f, 2.0f};
/// Agents take other agents and walls into account within this many of their radii, or within a
/// second of travel when that is farther. (The neighbour search is a large share of a crowd step:
/// a short range keeps thousands of agents affordable.) The crowd's neighbour grid is sized from it.
inline constexpr float kNeighbourRange = 4.0f;
inline constexpr float kNeighbourSeconds = 1.0f;
/// First crowd size; it grows by a quarter when full (NavCrowd::grownCapacity).
inline constexpr int kInitialCrowdCapacity = 256;

struct QueryFree {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

inline Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }
inline void toArray(Vec3 v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }

inline bool nearestPoly(const dtNavMeshQuery& q, const dtQueryFilter& f, Vec3 point, const float* extents,
                        dtPolyRef& ref, float* nearest) {
    float p[3];
    toArray(point, p);
    ref = 0;
    return dtStatusSucceed(q.findNearestPoly(p, extents, &f, &ref, nearest)) && ref != 0;
}

/// A path from (startRef, start) toward (endRef, end), at most `maxPath` polygons, written to
/// `path`; returns the polygon count, 0 when there is none. When the end cannot be reached the
/// path leads to the point nearest `end` on the polygons the search could reach (Detour's own
/// fallback, the polygon whose entry is nearest, can be a far corner of a big polygon).
/// `corridorEnd` gets where the path ends; `outcome` whether that is `end`.
enum class PathOutcome { Reached, TooLong, Unreachable };
int planPath(const dtNavMeshQuery& q, const dtQueryFilter& filter, dtPolyRef startRef, const float* start,
             dtPolyRef endRef, const float* end, dtPolyRef* path, int maxPath, float* corridorEnd,
             PathOutcome& outcome);

/// The distance fields of the shared destinations (NavDistanceField.h), a few at a time: a horde's
/// destinations are the polygons its target crossed over the last seconds (a far pursuer heads for
/// where the target was when it last looked).
struct SharedRoutes {
    static constexpr std::size_t kFields = 16;
    NavPolygonGraph graph;
    std::vector<NavDistanceField> fields;
    std::uint64_t uses = 0;
    void clear() {
        graph = NavPolygonGraph();
        fields.clear();
    }
    /// The field toward `end` in polygon `endRef`, made when first asked for (toward that `end`,
    /// kept for other points of the same polygon). Null when the polygon is none of the graph's.
    const NavDistanceField* field(const dtNavMesh& mesh, const dtQueryFilter& filter, dtPolyRef endRef,
                                  const float* end);
};

/// Like planPath, down `field` from (startRef, start) to `end` (a point of the field's polygon):
/// at most `maxPath` polygons; an unfinished way ends where it leaves its last polygon
/// (TooLong). 0 when the field does not lead from there: plan that path instead.
int followField(const NavPolygonGraph& graph, const NavDistanceField& field, dtPolyRef startRef, const float* start,
                const float* end, dtPolyRef* path, int maxPath, float* corridorEnd, PathOutcome& outcome);

}  // namespace nav_mesh

/// One registered agent. The record owns the agent's crowd slot: nothing else keeps crowd
/// indices, and the record goes (with the slot) when the agent is disabled or destroyed.
struct NavMesh::Record {
    Ref<NavAgent> agent;
    int crowdIndex = -1;
    /// The transform's hierarchy version after this system last moved it (or tried to place it):
    /// a different value means someone else moved the object.
    std::uint64_t seenVersion = 0;
    Vec3 lastWritten{kInfinity, kInfinity, kInfinity};
    bool needsPath = false;
    float sinceFullPlan = 0;
    dtCrowdAgentParams sent{};       ///< parameters the crowd has
    float requested[3] = {0, 0, 0};  ///< the destination's mesh point the path was planned for
    bool shortened = false;          ///< the crowd holds only the start of the path
    bool shared = false;             ///< the destination is a shared one (Destination::Shared)
    bool renewing = false;           ///< needsPath is for the rest of a shortened path
    /// The write-back worked out on a worker thread, applied to the transform afterwards in
    /// record order (transform stamps come from one counter, so they are handed out in one order).
    enum : unsigned char { kMove = 1, kTurn = 2, kPrepared = 4 };
    unsigned char pending = 0;
    Vec3 pendingPosition;
    Quat pendingRotation;
};

struct NavMesh::Impl {
    NavMeshBuilder::MeshPtr mesh;
    std::unique_ptr<dtNavMeshQuery, nav_mesh::QueryFree> query;
    std::unique_ptr<NavCrowd> crowd;
    dtQueryFilter filter;
    NavMeshBuildSettings settings;
    Stats stats;
    bool everBuilt = false;
    std::vector<NavMesh::Record> records;
    std::vector<std::size_t> wanting;  ///< records needing a path this phase (kept to reuse its memory)
    std::size_t planFrom = 0;          ///< the record planning starts at: the first left waiting
    int settledPhases = 0;             ///< navigation phases since the crowd last had more agents
    int settledCount = 0;              ///< its agents then
    std::vector<dtPolyRef> pathBuffer = std::vector<dtPolyRef>(NavCrowd::kMaxPath);
    std::vector<float> cornerBuffer = std::vector<float>(NavCrowd::kMaxPath * 6);
    std::vector<dtPolyRef> cornerRefs = std::vector<dtPolyRef>(NavCrowd::kMaxPath * 2);
    /// Shared destinations' fields; findPath() may make one.
    mutable nav_mesh::SharedRoutes routes;

    /// The last destination snapped to the mesh: a horde asks for its one target's position
    /// again and again in a frame, and the answer depends on nothing else (the mesh is the same).
    struct Snap {
        Vec3 point;
        dtPolyRef ref = 0;
        float nearest[3] = {0, 0, 0};
        bool valid = false;
        bool found = false;
    };
    mutable Snap snap;
    /// nearestPoly() of a destination (within kDestinationExtents), remembering the last answer.
    bool snapDestination(Vec3 point, dtPolyRef& ref, float* nearest) const {
        if (!snap.valid || !(snap.point == point)) {
            snap.point = point;
            snap.found = query && nav_mesh::nearestPoly(*query, filter, point, nav_mesh::kDestinationExtents, snap.ref,
                                                        snap.nearest);
            snap.valid = true;
        }
        ref = snap.ref;
        dtVcopy(nearest, snap.nearest);
        return snap.found;
    }
    /// The way from (startRef, start) to `end` in `endRef`, as planPath gives it: down the shared
    /// destination's field (at most `fieldPolys` polygons) when `shared` and the field leads there,
    /// else searched (at most `maxPath`).
    int route(bool shared, dtPolyRef startRef, const float* start, dtPolyRef endRef, const float* end, dtPolyRef* path,
              int fieldPolys, int maxPath, float* corridorEnd, nav_mesh::PathOutcome& outcome) const {
        int count = 0;
        if (shared)
            if (const NavDistanceField* field = routes.field(*mesh, filter, endRef, end))
                count = nav_mesh::followField(routes.graph, *field, startRef, start, end, path, fieldPolys, corridorEnd,
                                              outcome);
        if (count == 0)
            count = nav_mesh::planPath(*query, filter, startRef, start, endRef, end, path, maxPath, corridorEnd, outcome);
        return count;
    }
    /// What depends on the mesh goes with it.
    void forgetMesh() {
        snap = Snap();
        routes.clear();
    }
};
