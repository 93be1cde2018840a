// platform/navigation/NavMesh.cpp — building the navigation mesh, and the queries on it. The
// registered agents and the crowd step are in NavMeshAgents.cpp.
#include "platform/navigation/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNode.h>

#include <fmt/format.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshInternal.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/physics/Collider.h"

using namespace nav_mesh;

// Returns the number of polygons written to `path`; on 0, `corridorEnd` is not to be relied on and
// `outcome` may be unset. When Detour's search stops short of the destination, the way goes
// instead to the polygon whose surface comes nearest to it. That choice reads the nodes findPath
// left in the pool of `q`, so no other search may run on `q` in between.
int nav_mesh::planPath(const dtNavMeshQuery& q, const dtQueryFilter& filter, dtPolyRef startRef, const float* start,
             dtPolyRef endRef, const float* end, dtPolyRef* path, int maxPath, float* corridorEnd,
             PathOutcome& outcome) {
    int count = 0;
    const dtStatus status = q.findPath(startRef, endRef, start, end, &filter, path, &count, maxPath);
    if (dtStatusFailed(status) || count == 0) return 0;
    // Detour also reports success for a partial path, so only the last polygon tells whether the
    // destination was reached.
    if (path[count - 1] == endRef) {
        outcome = PathOutcome::Reached;
        dtVcopy(corridorEnd, end);
        return count;
    }
    // Tested before the unreachable case: a path cut by the buffer counts as TooLong even if its
    // search did not get to the destination either. The corridor then ends at the point of the
    // last kept polygon closest to the destination.
    if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
        outcome = PathOutcome::TooLong;
        q.closestPointOnPoly(path[count - 1], end, corridorEnd, nullptr);
        return count;
    }
    outcome = PathOutcome::Unreachable;
    // The search's nodes are every polygon it reached, each with its parent on the cheapest way
    // from the start.
    const dtNodePool& pool = *q.getNodePool();
    const dtNode* best = nullptr;
    float bestDistance = kInfinity;
    // Detour numbers nodes from 1; index 0 stands for no node.
    for (int i = 1; i <= pool.getNodeCount(); ++i) {
        const dtNode* node = pool.getNodeAtIdx(unsigned(i));
        if (!node || !(node->flags & (DT_NODE_OPEN | DT_NODE_CLOSED))) continue;
        float c[3];
        if (dtStatusFailed(q.closestPointOnPoly(node->id, end, c, nullptr))) continue;
        // Measured to the polygon's closest point rather than its centre or an edge, so a large
        // polygon that comes near the destination is not passed over. Squared distances are enough
        // for comparing, and on a tie the node met first stays.
        const float d = dtVdistSqr(c, end);
        if (d < bestDistance) bestDistance = d, best = node, dtVcopy(corridorEnd, c);
    }
    if (!best) return 0;
    int length = 0;
    // The start node has parent index 0, for which the pool gives null, and that ends the walk.
    // The length is counted first because parents lead backwards, from the far end to the start.
    for (const dtNode* n = best; n; n = pool.getNodeAtIdx(n->pidx)) ++length;
    std::vector<dtPolyRef> chain(static_cast<std::size_t>(length));
    int k = length;
    // Filled from the back, so that chain[0] is the start polygon.
    for (const dtNode* n = best; n; n = pool.getNodeAtIdx(n->pidx)) chain[std::size_t(--k)] = n->id;
    count = std::min(length, maxPath);
    std::copy(chain.begin(), chain.begin() + count, path);
    // The point found above lies in the chain's last polygon. If the chain was cut to maxPath,
    // that polygon is gone, and the end must be taken again on the last one kept.
    if (count < length) q.closestPointOnPoly(path[count - 1], end, corridorEnd, nullptr);
    return count;
}

// Keeps kFields fields, one per destination polygon, and builds over the one used longest ago when
// a new polygon is asked for. The returned pointer stays owned by these slots, and a later call
// may refill its field for another destination. `end` matters only when a field is built: a
// destination moving inside its polygon gets the existing field back.
const NavDistanceField* nav_mesh::SharedRoutes::field(const dtNavMesh& mesh, const dtQueryFilter& filter,
                                                      dtPolyRef endRef, const float* end) {
    if (graph.empty()) {
        graph.build(mesh, filter);
        // Every slot takes its room with the graph, as the mesh is made: a player crossing into
        // polygons not planned for yet, minutes into a level, then costs a search and no memory.
        fields.assign(kFields, NavDistanceField());
        for (NavDistanceField& f : fields) f.reserve(graph);
    }
    // A polygon outside the graph has no field. Returning here also keeps the index -1 from
    // matching the goal of a slot that was never built.
    const int goal = graph.indexOf(endRef);
    if (goal < 0) return nullptr;
    ++uses;
    // Slots never built yet have lastUsed 0 and are taken first.
    NavDistanceField* oldest = nullptr;
    // One pass looks for a match and for the slot to replace. With lastUsed of 7, 3 and 5 and no
    // match, the second slot is taken; a match returns before anything is rebuilt.
    for (NavDistanceField& f : fields) {
        if (f.goal() == goal) {
            f.lastUsed = uses;
            return &f;
        }
        if (!oldest || f.lastUsed < oldest->lastUsed) oldest = &f;
    }
    NavDistanceField* f = oldest;
    f->build(graph, goal, end);
    f->lastUsed = uses;
    return f;
}

// Walks the field from the start polygon, adding the polygon each crossing enters, without any
// search. Returns 0 and leaves `outcome` and `corridorEnd` alone if the start is not in the graph,
// the goal cannot be reached from it or there is no room for one polygon.
int nav_mesh::followField(const NavPolygonGraph& graph, const NavDistanceField& field, dtPolyRef startRef,
                          const float* start, const float* end, dtPolyRef* path, int maxPath, float* corridorEnd,
                          PathOutcome& outcome) {
    int at = graph.indexOf(startRef);
    if (at < 0 || !field.reaches(at) || maxPath < 1) return 0;
    int count = 0;
    path[count++] = startRef;
    // Only this first choice depends on the exact start point; after it each crossing names its
    // successor. In the goal polygon it is -1, the loop does not run and the path is that one
    // polygon.
    int crossing = field.firstEdge(graph, at, start);
    // The step to the next crossing runs before the room is tested. With maxPath 3, the loop adds
    // two polygons and stops with `crossing` on the edge out of the third, which the cut-short
    // case below needs.
    for (; crossing >= 0 && count < maxPath; crossing = field.nextEdge(crossing)) {
        at = graph.edge(crossing).to;
        path[count++] = graph.ref(at);
    }
    // Tested by polygon and not by count, so a way that fills the buffer exactly still counts as
    // reached.
    if (at == field.goal()) {
        outcome = PathOutcome::Reached;
        dtVcopy(corridorEnd, end);
    } else {
        // Cut short: the way on leaves the last polygon over the next crossing.
        outcome = PathOutcome::TooLong;
        dtVcopy(corridorEnd, field.point(crossing));
    }
    return count;
}

NavMesh::NavMesh(World& world) : WorldSystem(world), m_impl(std::make_unique<Impl>()) {}

NavMesh::~NavMesh() {
    // Agents still registered (a system dropped before its world's objects) forget it.
    for (auto& r : m_impl->records)
        if (NavAgent* a = r.agent.get()) a->m_entry = -1, a->m_onNavMesh = false;
}

// ---------------------------------------------------------------------------------------------
// Building

namespace {

// Returns the mesh from the cache or a new build. Null with an empty `error` means nothing
// walkable; a failure is told in `error`. Trouble with the cache is only logged and never fails
// the build.
NavMeshBuilder::MeshPtr bakedOrBuilt(const NavMeshBuilder& builder, const NavMeshBuildSettings& settings,
                                     bool useCache, int buildThreads, NavMeshBuilder::Stats& stats,
                                     std::string& error) {
    // A level's mesh is baked into the cache folder the first time it is built; later loads read
    // it back (the key changes with the geometry and the settings, so a changed level rebuilds).
    const auto started = std::chrono::steady_clock::now();
    // Input without triangles gets no key and no path, and the empty path switches off both
    // loading and storing below.
    const bool cached = useCache && builder.triangleCount() > 0;
    const std::uint64_t key = cached ? nav_cache::keyOf(builder, settings) : 0;
    const std::string path = cached ? nav_cache::pathFor(key) : std::string();
    // Set by load when the entry cannot be replaced; it then also keeps the new mesh from being
    // stored at that path.
    bool blocked = false;
    if (!path.empty()) {
        std::string problem;
        nav_cache::Expected expected{&settings, {}, {}};
        builder.inputBounds(expected.boundsMin, expected.boundsMax);
        if (auto baked = nav_cache::load(path, key, expected, stats, problem, blocked)) {
            // For a mesh read back, the time covers computing the key and loading, in place of a
            // build.
            stats.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            return baked;
        }
        // One line either way: a refused file is rebuilt and replaced; an entry that is no file
        // (or cannot be read) stays, and the mesh lives in memory only.
        if (blocked)
            Log::warning(fmt::format("navigation mesh cache {}: {}; building the mesh in memory", path, problem));
        else if (!problem.empty())
            Log::warning(fmt::format("navigation mesh cache {}: {}; building the mesh again", path, problem));
    }
    NavMeshBuilder::MeshPtr mesh = builder.build(settings, stats, error, buildThreads);
    // A null mesh is not stored, so a level with nothing walkable is built again on each load.
    if (mesh && !path.empty() && !blocked) {
        std::string problem;
        if (!nav_cache::store(path, key, *mesh, stats, problem))
            Log::debug(fmt::format("navigation mesh cache: {}", problem));
    }
    return mesh;
}

}  // namespace

bool NavMesh::rebuild() {
    World& w = world();
    NavMeshBuildSettings settings;
    // The first active settings component found wins; with none, the defaults of
    // NavMeshBuildSettings hold.
    for (NavMeshSettings* s : w.findComponents<NavMeshSettings>())
        if (s->isActiveAndEnabled()) {
            settings = *s;
            break;
        }
    NavMeshBuilder builder;
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    std::string error;
    for (Collider* c : w.findComponents<Collider>()) {
        // Only solid, standing geometry goes into the mesh: triggers, character controllers and
        // colliders attached to a rigidbody are left out even when marked navigationStatic.
        if (!c->navigationStatic || !c->isActiveAndEnabled() || c->isTrigger || c->kind() == ColliderKind::Controller ||
            c->attachedRigidbody())
            continue;
        // The two buffers are shared by all colliders to save allocations. Without clearing, each
        // collider would hand over the triangles of those before it again.
        vertices.clear();
        indices.clear();
        c->appendWorldTriangles(vertices, indices);
        // A collider whose triangles are refused is logged by name and the rest of the level is
        // still built, whereas build() gives up on bad input.
        if (!builder.addTriangles(vertices, indices, error)) Log::error(fmt::format("{}: {}", c->logName(), error));
    }
    return buildFrom(builder, settings);
}

bool NavMesh::build(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                    const NavMeshBuildSettings& settings) {
    NavMeshBuilder builder;
    std::string error;
    if (!builder.addTriangles(vertices, indices, error)) {
        Log::error(error);
        // Refused input still counts as a build: the old mesh goes, and ensureBuilt will not put
        // one made from the scene in its place.
        m_impl->everBuilt = true;
        m_impl->settings = settings;
        dropMesh();
        return false;
    }
    return buildFrom(builder, settings);
}

// Shared end of rebuild() and build(). Returns false only when the builder reports an error; a
// level with nothing walkable gives true and no mesh.
bool NavMesh::buildFrom(const NavMeshBuilder& builder, const NavMeshBuildSettings& settings) {
    Impl& m = *m_impl;
    m.everBuilt = true;
    // Stored before attachMesh, which sizes the crowd by the agent radius in them.
    m.settings = settings;
    NavMeshBuilder::Stats bs;
    std::string error;
    NavMeshBuilder::MeshPtr mesh = bakedOrBuilt(builder, settings, useCache, buildThreads, bs, error);
    // The old mesh goes even if the new build failed. This must come before the statistics are
    // filled in below, since it resets them.
    dropMesh();
    if (!error.empty()) {
        Log::error(error);
        return false;
    }
    m.mesh = std::move(mesh);
    attachMesh();
    Stats& st = m.stats;
    st.triangles = int(builder.triangleCount());
    st.tiles = bs.tiles;
    st.polygons = bs.polygons;
    st.vertices = bs.vertices;
    st.boundsMin = bs.boundsMin;
    st.boundsMax = bs.boundsMax;
    st.buildMs = bs.buildMs;
    if (!m.mesh)
        Log::debug(fmt::format("navigation mesh: nothing walkable in {} triangles", st.triangles));
    else
        // No build time here: a run's log must be the same line for line for the same seed and input
        // (the time is in stats() and debugDump()).
        Log::debug(fmt::format("navigation mesh: {} polygons in {} tiles from {} triangles", st.polygons, st.tiles,
                               st.triangles));
    return true;
}

// Takes down whatever refers to the mesh before the mesh itself. The agents stay registered, so
// attachMesh can place them on the next one.
void NavMesh::dropMesh() {
    Impl& m = *m_impl;
    // Agents leave the crowd first: it refers to the mesh.
    for (auto& r : m.records) {
        r.crowdIndex = -1;
        if (NavAgent* a = r.agent.get()) {
            a->m_onNavMesh = false;
            a->m_velocity = {};
            // An agent that had a path or waited for one plans again once there is a mesh; its old
            // path named polygons of this one.
            if (a->m_hasPath || a->m_pathPending) r.needsPath = true;
        }
    }
    m.crowd.reset();
    m.forgetMesh();
    // The query holds a plain pointer to the mesh, so it is released first.
    m.query.reset();
    m.mesh.reset();
    m.stats = Stats{};
}

// Makes the query and the crowd for m.mesh, then puts the registered agents on it. It does nothing
// without a mesh, and if either allocation fails the mesh is dropped too, so a mesh that remains
// has both.
void NavMesh::attachMesh() {
    Impl& m = *m_impl;
    if (!m.mesh) return;
    m.forgetMesh();
    m.query.reset(dtAllocNavMeshQuery());
    if (!m.query || dtStatusFailed(m.query->init(m.mesh.get(), kQueryNodes))) {
        Log::error("navigation mesh: out of memory for the path search");
        m.query.reset();
        m.mesh.reset();
        return;
    }
    // Grown until every registered record fits, before the agents are placed below.
    int capacity = kInitialCrowdCapacity;
    while (capacity < int(m.records.size())) capacity = NavCrowd::grownCapacity(capacity);
    // dtCrowd sizes the cells of its neighbour grid from this radius (three radii a cell). Cells
    // one and a half neighbour ranges wide keep each agent's look-up to a few of them instead of
    // dozens (measured fastest for sparse and crowded agents alike).
    m.crowd = NavCrowd::create(*m.mesh, 0.5f * kNeighbourRange * std::max(m.settings.agentRadius, 0.1f), capacity,
                               &world().workArena());
    if (!m.crowd) {
        Log::error("navigation mesh: out of memory for the agents");
        m.query.reset();
        m.mesh.reset();
        return;
    }
    for (auto& r : m.records)
        if (NavAgent* a = r.agent.get()) {
            Transform& t = a->transform();
            // Recorded together with the position the agent is placed at, so the two belong to the
            // same state of the transform.
            r.seenVersion = t.hierarchyVersion();
            place(r, *a, t.position());
        }
}

void NavMesh::clear() {
    // Counts as built, so that the next query does not bring back a mesh from the scene through
    // ensureBuilt.
    m_impl->everBuilt = true;
    dropMesh();
}

bool NavMesh::hasMesh() const { return m_impl->mesh != nullptr; }
const NavMeshBuildSettings& NavMesh::settings() const { return m_impl->settings; }
const NavMesh::Stats& NavMesh::stats() const { return m_impl->stats; }

// The const queries call this, hence the const_cast. buildFrom sets everBuilt before it builds, so
// a failed or empty build is not tried again on every query.
void NavMesh::ensureBuilt() const {
    // The first use in a world that was never given a mesh builds it from the scene.
    if (!m_impl->everBuilt) const_cast<NavMesh*>(this)->rebuild();
}

void NavMesh::sceneLoaded() { rebuild(); }

// ---------------------------------------------------------------------------------------------
// Queries
std::vector<Vec3> NavMesh::findPath(Vec3 from, Vec3 to, bool* complete, Destination kind) const {
    ensureBuilt();
    const Impl& m = *m_impl;
    if (complete) *complete = false;
    std::vector<Vec3> out;
    if (!m.query) return out;
    dtPolyRef startRef, endRef;
    float start[3], end[3];
    // Both ends are moved onto the mesh first; if either has no polygon within kDestinationExtents
    // the result is empty.
    if (!nearestPoly(*m.query, m.filter, from, kDestinationExtents, startRef, start) ||
        !nearestPoly(*m.query, m.filter, to, kDestinationExtents, endRef, end))
        return out;
    std::vector<dtPolyRef> polys(kQueryNodes);
    float pathEnd[3];
    PathOutcome outcome;
    const int count = m.route(kind == Destination::Shared, startRef, start, endRef, end, polys.data(), kQueryNodes,
                              kQueryNodes, pathEnd, outcome);
    if (count == 0) return out;
    std::vector<float> corners(std::size_t(kQueryNodes) * 3);
    int cornerCount = 0;
    // Pulls the corridor of polygons taut and returns only its corners, from the start point to
    // pathEnd.
    if (dtStatusFailed(m.query->findStraightPath(start, pathEnd, polys.data(), count, corners.data(), nullptr, nullptr,
                                                 &cornerCount, kQueryNodes)))
        return out;
    out.reserve(std::size_t(cornerCount));
    for (int i = 0; i < cornerCount; ++i) out.push_back(toVec(&corners[std::size_t(i) * 3]));
    // A path may be returned with `complete` false: it then leads only part of the way. `outcome`
    // is read only here, after the count has shown that there is a route.
    if (complete) *complete = outcome == PathOutcome::Reached;
    return out;
}

std::optional<Vec3> NavMesh::samplePosition(Vec3 point, float maxDistance) const {
    ensureBuilt();
    const Impl& m = *m_impl;
    // Written as a negation so that NaN is refused along with negative distances.
    if (!m.query || !(maxDistance >= 0)) return std::nullopt;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref;
    float nearest[3];
    if (!nearestPoly(*m.query, m.filter, point, extents, ref, nearest)) return std::nullopt;
    const Vec3 found = toVec(nearest);
    // The search covers a box, whose corners lie farther off than its sides: with maxDistance 1, a
    // point up to 1.73 away could be found. This keeps only those within the sphere.
    if (distance(found, point) > maxDistance) return std::nullopt;
    return found;
}

bool NavMesh::raycast(Vec3 from, Vec3 to, Hit* hit) const {
    ensureBuilt();
    const Impl& m = *m_impl;
    // What a caller gets when there is no mesh, the start is off it or the ray fails: blocked at
    // once, at `from`, with distance 0.
    Hit h{from, Vec3::zero(), 0.0f};
    auto report = [&](bool blocked) {
        if (hit) *hit = h;
        return blocked;
    };
    if (!m.query) return report(true);
    // The start may lie half a metre to the side of the mesh and an agent's height above or below
    // it. The end is not moved onto the mesh.
    const float extents[3] = {0.5f, m.settings.agentHeight, 0.5f};
    dtPolyRef startRef;
    float start[3], end[3];
    if (!nearestPoly(*m.query, m.filter, from, extents, startRef, start)) return report(true);
    toArray(to, end);
    float t = 0, normal[3] = {0, 0, 0};
    dtPolyRef visited[256];
    int visitedCount = 0;
    if (dtStatusFailed(m.query->raycast(startRef, start, end, &m.filter, &t, normal, visited, &visitedCount, 256)))
        return report(true);
    // Detour gives the wall hit as a fraction of the ray, and a huge value when the end was
    // reached. A t of 0.25 on an 8 m ray is a wall after 2 m; without a wall the fraction is held
    // at 1, the end itself.
    const bool blocked = t <= 1.0f;
    const float f = blocked ? t : 1.0f;
    float p[3];
    dtVlerp(p, start, end, f);
    // The ray is tested in the ground plane: take the height of the polygon it ended on.
    if (visitedCount > 0) {
        float y = p[1];
        if (dtStatusSucceed(m.query->getPolyHeight(visited[visitedCount - 1], p, &y))) p[1] = y;
    }
    h.position = toVec(p);
    h.normal = toVec(normal);
    // Measured from the start point on the mesh, not from `from`, and including the difference in
    // height.
    h.distance = distance(toVec(start), h.position);
    return report(blocked);
}

// The tolerance is a distance in space, so a point straight above the mesh counts as on it only
// within that height.
bool NavMesh::isOnMesh(Vec3 point, float tolerance) const { return samplePosition(point, tolerance).has_value(); }

std::vector<Vec3> NavMesh::debugEdges() const {
    std::vector<Vec3> out;
    const dtNavMesh* mesh = m_impl->mesh.get();
    if (!mesh) return out;
    // Goes through every tile slot; a slot without a header holds no tile.
    for (int t = 0; t < mesh->getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh->getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            // Every two points in the result are one edge, and the modulo closes the loop from the
            // last vertex to the first. An edge shared by two polygons of a tile appears twice,
            // once from each.
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* a = &tile->verts[poly.verts[v] * 3];
                const float* b = &tile->verts[poly.verts[(v + 1) % poly.vertCount] * 3];
                out.push_back(toVec(a));
                out.push_back(toVec(b));
            }
        }
    }
    return out;
}

// Does not call ensureBuilt: a dump shows the state as it is and must not set off a build. That is
// why "not built yet" can appear here, apart from "no mesh" after a clear or a build that gave
// none.
std::string NavMesh::debugDump() const {
    const Impl& m = *m_impl;
    const NavMeshBuildSettings& s = m.settings;
    std::string out;
    if (!m.mesh) {
        out += m.everBuilt ? "NavMesh: no mesh\n" : "NavMesh: not built yet\n";
    } else {
        const Stats& st = m.stats;
        out += fmt::format("NavMesh: {} polygons, {} vertices, {} tiles, from {} triangles in {:.1f} ms\n", st.polygons,
                           st.vertices, st.tiles, st.triangles, st.buildMs);
        out += fmt::format("  bounds ({:.2f}, {:.2f}, {:.2f}) .. ({:.2f}, {:.2f}, {:.2f})\n", st.boundsMin.x,
                           st.boundsMin.y, st.boundsMin.z, st.boundsMax.x, st.boundsMax.y, st.boundsMax.z);
    }
    out +=
        fmt::format("  settings: agent radius {} height {} climb {} slope {}; cell {} x {}; tile {}\n", s.agentRadius,
                    s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight, s.tileSize);
    out += fmt::format("  agents: {} registered, {} on the mesh, crowd capacity {}\n", registeredAgents(), agentCount(),
                       crowdCapacity());
    return out;
}
