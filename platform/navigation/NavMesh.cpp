// platform/navigation/NavMesh.cpp
#include "platform/navigation/NavMesh.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourNode.h>

#include <fmt/format.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Quat.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/physics/Collider.h"

namespace {

/// Search nodes of the mesh's own path queries (paths handed to agents, findPath).
constexpr int kQueryNodes = 8192;
/// A destination moved less than this (metres) since its path was planned is followed by moving
/// the path's end along the mesh instead of planning again.
constexpr float kIncrementalRange = 1.0f;
/// ...but a path that has been moved that way for this long (seconds) is planned afresh, so that
/// a destination walking round an obstacle does not leave the path looping behind it.
constexpr float kFullReplanSeconds = 1.0f;
/// Agents hold at most this many polygons of their path. dtCrowd walks an agent's whole corridor
/// every step looking for its next corners, the largest single cost of a step; the rest of a
/// longer path is planned again when the agent comes near the end of what it holds (or sooner,
/// at its next destination). A far pursuer gets a new destination every few seconds anyway.
constexpr int kCorridorPolys = 4;
/// ...and gets the rest of its path this far (metres) before the end of what it holds, so that it
/// never brakes for that end. What it holds reaches at least twice as far.
constexpr float kCorridorRenewDistance = 3.0f;
/// Half size of the box searched for the mesh point under a destination, metres.
const float kDestinationExtents[3] = {2.0f, 4.0f, 2.0f};
/// First crowd size; it doubles when full.
constexpr int kInitialCapacity = 256;
/// Agents take other agents and walls into account within this many of their radii, or within a
/// second of travel when that is farther. (The neighbour search is a large share of a crowd step:
/// a short range keeps thousands of agents affordable.)
constexpr float kNeighbourRange = 4.0f;
constexpr float kNeighbourSeconds = 1.0f;
/// Paths planned afresh in one navigation phase at most. A wave whose slow refreshes fall due in
/// the same frame is planned over the next few frames instead of in one long one; the agents left
/// waiting stay pending and keep following the paths they have, and the next phase serves them
/// first. (Destinations that only moved a little are followed at once and never wait.)
constexpr int kMaxPlansPerPhase = 128;
/// Agents with this many neighbours or more (dtCrowd keeps at most six) steer round them at the
/// lowest avoidance quality, so that a dense crowd costs per agent about what a sparse one does
/// (most of a dense crowd's extra cost is the avoidance of agents with neighbours).
constexpr int kCrowdedNeighbours = 2;
/// A crowd smaller than this steps on the calling thread: handing its passes out and waking the
/// other threads costs more than it saves (measured: 500 agents stepped slower on eight threads than
/// on one, 1,000 faster).
constexpr int kMinParallelAgents = 768;
/// Longest crowd step (seconds): a long frame is walked in several.
constexpr float kMaxCrowdStep = 0.1f;
constexpr int kMaxCrowdSteps = 5;

struct QueryFree {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }
void toArray(Vec3 v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }

/// Path length from `pos` through an agent's next corners; the stretch from the last corner to
/// the corridor's end is counted straight when that end is not among the corners.
float remainingThroughCorners(const float* pos, const float* corners, const unsigned char* flags, int count,
                              const float* corridorEnd) {
    if (count == 0) return dtVdist(pos, corridorEnd);
    float d = dtVdist(pos, corners);
    for (int i = 1; i < count; ++i) d += dtVdist(corners + (i - 1) * 3, corners + i * 3);
    if (!(flags[count - 1] & DT_STRAIGHTPATH_END)) d += dtVdist(corners + (count - 1) * 3, corridorEnd);
    return d;
}

/// A path from (startRef, start) toward (endRef, end), at most `maxPath` polygons, written to
/// `path`; returns the polygon count, 0 when there is none. When the end cannot be reached the
/// path leads to the point nearest `end` on the polygons the search could reach (Detour's own
/// fallback, the polygon whose entry is nearest, can be a far corner of a big polygon).
/// `corridorEnd` gets where the path ends; `outcome` whether that is `end`.
enum class PathOutcome { Reached, TooLong, Unreachable };
int planPath(const dtNavMeshQuery& q, const dtQueryFilter& filter, dtPolyRef startRef, const float* start,
             dtPolyRef endRef, const float* end, dtPolyRef* path, int maxPath, float* corridorEnd,
             PathOutcome& outcome) {
    int count = 0;
    const dtStatus status = q.findPath(startRef, endRef, start, end, &filter, path, &count, maxPath);
    if (dtStatusFailed(status) || count == 0) return 0;
    if (path[count - 1] == endRef) {
        outcome = PathOutcome::Reached;
        dtVcopy(corridorEnd, end);
        return count;
    }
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
    for (int i = 1; i <= pool.getNodeCount(); ++i) {
        const dtNode* node = pool.getNodeAtIdx(unsigned(i));
        if (!node || !(node->flags & (DT_NODE_OPEN | DT_NODE_CLOSED))) continue;
        float c[3];
        if (dtStatusFailed(q.closestPointOnPoly(node->id, end, c, nullptr))) continue;
        const float d = dtVdistSqr(c, end);
        if (d < bestDistance) bestDistance = d, best = node, dtVcopy(corridorEnd, c);
    }
    if (!best) return 0;
    int length = 0;
    for (const dtNode* n = best; n; n = pool.getNodeAtIdx(n->pidx)) ++length;
    std::vector<dtPolyRef> chain(static_cast<std::size_t>(length));
    int k = length;
    for (const dtNode* n = best; n; n = pool.getNodeAtIdx(n->pidx)) chain[std::size_t(--k)] = n->id;
    count = std::min(length, maxPath);
    std::copy(chain.begin(), chain.begin() + count, path);
    if (count < length) q.closestPointOnPoly(path[count - 1], end, corridorEnd, nullptr);
    return count;
}

}  // namespace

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
    bool renewing = false;           ///< needsPath is for the rest of a shortened path
};

struct NavMesh::Impl {
    NavMeshBuilder::MeshPtr mesh;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query;
    std::unique_ptr<NavCrowd> crowd;
    dtQueryFilter filter;
    NavMeshBuildSettings settings;
    Stats stats;
    bool everBuilt = false;
    std::vector<NavMesh::Record> records;
    std::vector<std::size_t> wanting;  ///< records needing a path this phase (kept to reuse its memory)
    std::size_t planFrom = 0;          ///< the record planning starts at: the first left waiting
    std::vector<dtPolyRef> pathBuffer = std::vector<dtPolyRef>(NavCrowd::kMaxPath);
    std::vector<float> cornerBuffer = std::vector<float>(NavCrowd::kMaxPath * 6);
    std::vector<dtPolyRef> cornerRefs = std::vector<dtPolyRef>(NavCrowd::kMaxPath * 2);
};

NavMesh::NavMesh(World& world) : WorldSystem(world), m_impl(std::make_unique<Impl>()) {}

NavMesh::~NavMesh() {
    // Agents still registered (a system dropped before its world's objects) forget it.
    for (auto& r : m_impl->records)
        if (NavAgent* a = r.agent.get()) a->m_entry = -1, a->m_onNavMesh = false;
}

// ---------------------------------------------------------------------------------------------
// Building

namespace {

dtCrowdAgentParams agentParams(const NavAgent& a, float maxSpeed, bool avoid, int neighbours = 0) {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(maxSpeed, 0.0f);
    p.collisionQueryRange =
        std::max(p.radius * kNeighbourRange, p.radius + std::max(a.speed, 0.0f) * kNeighbourSeconds);
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 0.0f;
    // No separation force: it pushes agents walking side by side metres apart off their paths;
    // overlaps are resolved by the crowd either way.
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    if (avoid && a.obstacleAvoidance != ObstacleAvoidance::None) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = (unsigned char)(int(a.obstacleAvoidance) - 1);
        // Each avoidance sample is tested against every neighbour: in a throng the lowest quality
        // keeps an agent's cost near what it is in the open (the pushing apart still works).
        if (neighbours >= kCrowdedNeighbours) p.obstacleAvoidanceType = 0;
        // A choice 1/60 s old is still good: avoidance is planned every other step, half of the
        // agents each step (only agents with neighbours avoid at all).
        p.updateFlags |= NavCrowd::kAvoidEveryOtherStep;
    }
    p.queryFilterType = 0;
    return p;
}

bool sameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
    return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
           a.maxSpeed == b.maxSpeed && a.updateFlags == b.updateFlags &&
           a.collisionQueryRange == b.collisionQueryRange && a.obstacleAvoidanceType == b.obstacleAvoidanceType;
}

}  // namespace

namespace {

NavMeshBuilder::MeshPtr bakedOrBuilt(const NavMeshBuilder& builder, const NavMeshBuildSettings& settings,
                                     bool useCache, int buildThreads, NavMeshBuilder::Stats& stats,
                                     std::string& error) {
    // A level's mesh is baked into the cache folder the first time it is built; later loads read
    // it back (the key changes with the geometry and the settings, so a changed level rebuilds).
    const auto started = std::chrono::steady_clock::now();
    const bool cached = useCache && builder.triangleCount() > 0;
    const std::uint64_t key = cached ? nav_cache::keyOf(builder, settings) : 0;
    const std::string path = cached ? nav_cache::pathFor(key) : std::string();
    if (!path.empty()) {
        std::string problem;
        if (auto baked = nav_cache::load(path, key, stats, problem)) {
            stats.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            return baked;
        }
        if (!problem.empty())
            Log::warning(fmt::format("navigation mesh cache {}: {}; building the mesh again", path, problem));
    }
    NavMeshBuilder::MeshPtr mesh = builder.build(settings, stats, error, buildThreads);
    if (mesh && !path.empty()) {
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
        if (!c->navigationStatic || !c->isActiveAndEnabled() || c->isTrigger || c->kind() == ColliderKind::Controller ||
            c->attachedRigidbody())
            continue;
        vertices.clear();
        indices.clear();
        c->appendWorldTriangles(vertices, indices);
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
        m_impl->everBuilt = true;
        m_impl->settings = settings;
        dropMesh();
        return false;
    }
    return buildFrom(builder, settings);
}

bool NavMesh::buildFrom(const NavMeshBuilder& builder, const NavMeshBuildSettings& settings) {
    Impl& m = *m_impl;
    m.everBuilt = true;
    m.settings = settings;
    NavMeshBuilder::Stats bs;
    std::string error;
    NavMeshBuilder::MeshPtr mesh = bakedOrBuilt(builder, settings, useCache, buildThreads, bs, error);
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

void NavMesh::dropMesh() {
    Impl& m = *m_impl;
    // Agents leave the crowd first: it refers to the mesh.
    for (auto& r : m.records) {
        r.crowdIndex = -1;
        if (NavAgent* a = r.agent.get()) {
            a->m_onNavMesh = false;
            a->m_velocity = {};
            if (a->m_hasPath || a->m_pathPending) r.needsPath = true;
        }
    }
    m.crowd.reset();
    m.query.reset();
    m.mesh.reset();
    m.stats = Stats{};
}

void NavMesh::attachMesh() {
    Impl& m = *m_impl;
    if (!m.mesh) return;
    m.query.reset(dtAllocNavMeshQuery());
    if (!m.query || dtStatusFailed(m.query->init(m.mesh.get(), kQueryNodes))) {
        Log::error("navigation mesh: out of memory for the path search");
        m.query.reset();
        m.mesh.reset();
        return;
    }
    int capacity = kInitialCapacity;
    while (capacity < int(m.records.size())) capacity *= 2;
    // dtCrowd sizes the cells of its neighbour grid from this radius (three radii a cell). Cells
    // one and a half neighbour ranges wide keep each agent's look-up to a few of them instead of
    // dozens (measured fastest for sparse and crowded agents alike).
    m.crowd = NavCrowd::create(*m.mesh, 0.5f * kNeighbourRange * std::max(m.settings.agentRadius, 0.1f), capacity);
    if (!m.crowd) {
        Log::error("navigation mesh: out of memory for the agents");
        m.query.reset();
        m.mesh.reset();
        return;
    }
    for (auto& r : m.records)
        if (NavAgent* a = r.agent.get()) {
            Transform& t = a->transform();
            r.seenVersion = t.hierarchyVersion();
            place(r, *a, t.position());
        }
}

void NavMesh::clear() {
    m_impl->everBuilt = true;
    dropMesh();
}

bool NavMesh::hasMesh() const { return m_impl->mesh != nullptr; }
const NavMeshBuildSettings& NavMesh::settings() const { return m_impl->settings; }
const NavMesh::Stats& NavMesh::stats() const { return m_impl->stats; }

void NavMesh::ensureBuilt() const {
    // The first use in a world that was never given a mesh builds it from the scene.
    if (!m_impl->everBuilt) const_cast<NavMesh*>(this)->rebuild();
}

void NavMesh::sceneLoaded() { rebuild(); }

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

bool nearestPoly(const dtNavMeshQuery& q, const dtQueryFilter& f, Vec3 point, const float* extents, dtPolyRef& ref,
                 float* nearest) {
    float p[3];
    toArray(point, p);
    ref = 0;
    return dtStatusSucceed(q.findNearestPoly(p, extents, &f, &ref, nearest)) && ref != 0;
}

}  // namespace

std::vector<Vec3> NavMesh::findPath(Vec3 from, Vec3 to, bool* complete) const {
    ensureBuilt();
    const Impl& m = *m_impl;
    if (complete) *complete = false;
    std::vector<Vec3> out;
    if (!m.query) return out;
    dtPolyRef startRef, endRef;
    float start[3], end[3];
    if (!nearestPoly(*m.query, m.filter, from, kDestinationExtents, startRef, start) ||
        !nearestPoly(*m.query, m.filter, to, kDestinationExtents, endRef, end))
        return out;
    std::vector<dtPolyRef> polys(kQueryNodes);
    float pathEnd[3];
    PathOutcome outcome;
    const int count =
        planPath(*m.query, m.filter, startRef, start, endRef, end, polys.data(), kQueryNodes, pathEnd, outcome);
    if (count == 0) return out;
    std::vector<float> corners(std::size_t(kQueryNodes) * 3);
    int cornerCount = 0;
    if (dtStatusFailed(m.query->findStraightPath(start, pathEnd, polys.data(), count, corners.data(), nullptr, nullptr,
                                                 &cornerCount, kQueryNodes)))
        return out;
    out.reserve(std::size_t(cornerCount));
    for (int i = 0; i < cornerCount; ++i) out.push_back(toVec(&corners[std::size_t(i) * 3]));
    if (complete) *complete = outcome == PathOutcome::Reached;
    return out;
}

std::optional<Vec3> NavMesh::samplePosition(Vec3 point, float maxDistance) const {
    ensureBuilt();
    const Impl& m = *m_impl;
    if (!m.query || !(maxDistance >= 0)) return std::nullopt;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref;
    float nearest[3];
    if (!nearestPoly(*m.query, m.filter, point, extents, ref, nearest)) return std::nullopt;
    const Vec3 found = toVec(nearest);
    if (distance(found, point) > maxDistance) return std::nullopt;
    return found;
}

bool NavMesh::raycast(Vec3 from, Vec3 to, Hit* hit) const {
    ensureBuilt();
    const Impl& m = *m_impl;
    Hit h{from, Vec3::zero(), 0.0f};
    auto report = [&](bool blocked) {
        if (hit) *hit = h;
        return blocked;
    };
    if (!m.query) return report(true);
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
    h.distance = distance(toVec(start), h.position);
    return report(blocked);
}

bool NavMesh::isOnMesh(Vec3 point, float tolerance) const { return samplePosition(point, tolerance).has_value(); }

std::vector<Vec3> NavMesh::debugEdges() const {
    std::vector<Vec3> out;
    const dtNavMesh* mesh = m_impl->mesh.get();
    if (!mesh) return out;
    for (int t = 0; t < mesh->getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh->getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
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

// ---------------------------------------------------------------------------------------------
// Agents

int NavMesh::agentCount() const { return m_impl->crowd ? m_impl->crowd->count() : 0; }
int NavMesh::crowdCapacity() const { return m_impl->crowd ? m_impl->crowd->capacity() : 0; }
int NavMesh::registeredAgents() const { return int(m_impl->records.size()); }

void NavMesh::add(NavAgent& agent) {
    Impl& m = *m_impl;
    if (agent.m_entry >= 0) return;
    agent.m_entry = int(m.records.size());
    Record& r = m.records.emplace_back();
    r.agent = Ref<NavAgent>(agent);
    Transform& t = agent.transform();
    r.seenVersion = t.hierarchyVersion();
    agent.m_nextPosition = t.position();
    if (m.crowd) place(r, agent, t.position());
}

void NavMesh::remove(NavAgent& agent) {
    Impl& m = *m_impl;
    const int i = agent.m_entry;
    if (i < 0 || i >= int(m.records.size())) return;
    leaveCrowd(m.records[i], agent);
    if (i != int(m.records.size()) - 1) {
        m.records[i] = std::move(m.records.back());
        if (NavAgent* moved = m.records[i].agent.get()) moved->m_entry = i;
    }
    m.records.pop_back();
    agent.m_entry = -1;
    agent.m_pathPending = false;
    agent.m_hasPath = false;
    agent.m_pathPartial = false;
    agent.m_remainingDistance = 0;
}

bool NavMesh::place(Record& r, NavAgent& agent, Vec3 position) {
    Impl& m = *m_impl;
    if (!m.crowd) return false;
    const float reach = std::max(0.5f, agent.radius * 2.0f);
    const float extents[3] = {reach, std::max(1.0f, agent.height), reach};
    dtPolyRef ref;
    float nearest[3];
    if (!nearestPoly(*m.query, m.filter, position - Vec3{0, agent.baseOffset, 0}, extents, ref, nearest)) return false;
    if (m.crowd->full()) grow();
    if (!m.crowd) return false;
    r.sent = agentParams(agent, agent.isStopped ? 0.0f : agent.speed, false);
    r.crowdIndex = m.crowd->add(nearest, r.sent);
    if (r.crowdIndex < 0) return false;
    r.lastWritten = {kInfinity, kInfinity, kInfinity};
    r.sinceFullPlan = 0;
    r.shortened = r.renewing = false;
    agent.m_onNavMesh = true;
    agent.m_nextPosition = toVec(nearest) + Vec3{0, agent.baseOffset, 0};
    return true;
}

void NavMesh::leaveCrowd(Record& r, NavAgent& agent) {
    if (r.crowdIndex >= 0 && m_impl->crowd) m_impl->crowd->remove(r.crowdIndex);
    r.crowdIndex = -1;
    agent.m_onNavMesh = false;
    agent.m_velocity = {};
}

void NavMesh::grow() {
    Impl& m = *m_impl;
    auto bigger = NavCrowd::create(*m.mesh, m.crowd->maxAgentRadius(), m.crowd->capacity() * 2);
    if (!bigger) {
        Log::error(fmt::format("navigation mesh: out of memory growing the crowd past {} agents", m.crowd->capacity()));
        return;
    }
    // The records own the slots, so renumbering them is all it takes.
    for (auto& r : m.records) {
        if (r.crowdIndex < 0) continue;
        r.crowdIndex = bigger->adopt(m.crowd->agent(r.crowdIndex));
        if (r.crowdIndex < 0)
            if (NavAgent* a = r.agent.get()) a->m_onNavMesh = false;
    }
    m.crowd = std::move(bigger);
}

bool NavMesh::setDestination(NavAgent& agent, Vec3 target) {
    ensureBuilt();
    Impl& m = *m_impl;
    Record& r = m.records[agent.m_entry];
    if (r.crowdIndex < 0 && m.crowd) place(r, agent, agent.transform().position());
    if (r.crowdIndex < 0) {
        if (!agent.m_warnedOffMesh)
            Log::warning(
                fmt::format("{}: setDestination ignored: the agent is not on the navigation mesh", agent.logName()));
        agent.m_warnedOffMesh = true;
        return false;
    }
    agent.m_destination = target;
    // A destination that only moved a little is followed at once, without a pending path: a
    // pursuer re-aiming at its target every frame never waits (nor skips what it does only
    // while no path is pending). Other destinations are planned in the navigation phase.
    if (!r.needsPath) {
        dtPolyRef endRef;
        float end[3];
        if (nearestPoly(*m.query, m.filter, target, kDestinationExtents, endRef, end) &&
            followMovedDestination(r, agent, end)) {
            agent.m_pathPending = false;
            return true;
        }
    }
    agent.m_pathPending = true;
    r.needsPath = true;
    return true;
}

bool NavMesh::followMovedDestination(Record& r, NavAgent& agent, const float* end) {
    NavCrowd& crowd = *m_impl->crowd;
    const dtCrowdAgent& ag = crowd.agent(r.crowdIndex);
    if (!agent.m_hasPath || ag.targetState != DT_CROWDAGENT_TARGET_VALID || r.sinceFullPlan >= kFullReplanSeconds ||
        dtVdist(end, r.requested) >= kIncrementalRange)
        return false;
    // One that cannot be reached keeps its path to the nearest reachable point for a while, and
    // one far along a path held in part does not change that part.
    if (agent.m_pathPartial) return true;
    if (r.shortened) {
        dtVcopy(r.requested, end);
        return true;
    }
    // One being chased drags the end of the path along.
    if (!dtVequal(end, ag.targetPos) && !crowd.moveTarget(r.crowdIndex, end, *m_impl->query)) return false;
    dtVcopy(r.requested, end);
    return true;
}

bool NavMesh::warp(NavAgent& agent, Vec3 position) {
    ensureBuilt();
    Impl& m = *m_impl;
    Record& r = m.records[agent.m_entry];
    leaveCrowd(r, agent);
    r.needsPath = false;
    agent.m_pathPending = false;
    agent.m_hasPath = false;
    agent.m_pathPartial = false;
    agent.m_remainingDistance = 0;
    if (!place(r, agent, position)) return false;
    Transform& t = agent.transform();
    if (agent.updatePosition) {
        t.setPosition(agent.m_nextPosition);
        r.lastWritten = agent.m_nextPosition;
    }
    r.seenVersion = t.hierarchyVersion();
    return true;
}

void NavMesh::resetPath(NavAgent& agent) {
    Impl& m = *m_impl;
    Record& r = m.records[agent.m_entry];
    if (r.crowdIndex >= 0) m.crowd->resetPath(r.crowdIndex);
    r.needsPath = r.shortened = r.renewing = false;
    agent.m_pathPending = false;
    agent.m_hasPath = false;
    agent.m_pathPartial = false;
    agent.m_remainingDistance = 0;
}

void NavMesh::computePath(Record& r, NavAgent& agent) {
    Impl& m = *m_impl;
    r.needsPath = false;
    agent.m_pathPending = false;
    NavCrowd& crowd = *m.crowd;
    const dtCrowdAgent& ag = crowd.agent(r.crowdIndex);
    auto fail = [&] {
        crowd.resetPath(r.crowdIndex);
        r.shortened = false;
        agent.m_hasPath = false;
        agent.m_pathPartial = false;
        agent.m_remainingDistance = 0;
    };
    dtPolyRef endRef;
    float end[3];
    if (ag.state != DT_CROWDAGENT_STATE_WALKING ||
        !nearestPoly(*m.query, m.filter, agent.m_destination, kDestinationExtents, endRef, end))
        return fail();

    const bool renewing = r.renewing;
    r.renewing = false;
    if (renewing || !followMovedDestination(r, agent, end)) {
        dtPolyRef* path = m.pathBuffer.data();
        float corridorEnd[3];
        PathOutcome outcome;
        int count = planPath(*m.query, m.filter, ag.corridor.getFirstPoly(), ag.npos, endRef, end, path,
                             NavCrowd::kMaxPath - 1, corridorEnd, outcome);
        if (count == 0) return fail();
        r.shortened = false;
        if (count > kCorridorPolys) {
            // The crowd gets the start of the path, ending where the shortest way crosses into a
            // later polygon: the corners up to there are those of the whole path.
            float* points = m.cornerBuffer.data();
            dtPolyRef* entered = m.cornerRefs.data();
            int pointCount = 0;
            const int maxPoints = int(m.cornerRefs.size());
            if (dtStatusSucceed(m.query->findStraightPath(ag.npos, corridorEnd, path, count, points, nullptr, entered,
                                                          &pointCount, maxPoints, DT_STRAIGHTPATH_ALL_CROSSINGS))) {
                const float reach = 2.0f * kCorridorRenewDistance;
                int polygon = 0;  // the path polygon the point enters
                for (int i = 0; i < pointCount; ++i) {
                    while (polygon < count && path[polygon] != entered[i]) ++polygon;
                    if (polygon >= count) break;
                    if (polygon >= kCorridorPolys && dtVdist2DSqr(ag.npos, &points[i * 3]) >= reach * reach) {
                        dtVcopy(corridorEnd, &points[i * 3]);
                        count = polygon;
                        r.shortened = true;
                        break;
                    }
                }
            }
        }
        // The crowd's own target is where the corridor ends: it never plans paths itself.
        crowd.setPath(r.crowdIndex, path[count - 1], corridorEnd, path, count, corridorEnd,
                      outcome == PathOutcome::Unreachable);
        dtVcopy(r.requested, end);
        r.sinceFullPlan = 0;
        agent.m_pathPartial = outcome == PathOutcome::Unreachable;
    }
    agent.m_hasPath = true;
    float corners[DT_CROWDAGENT_MAX_CORNERS * 3];
    unsigned char flags[DT_CROWDAGENT_MAX_CORNERS];
    dtPolyRef polys[DT_CROWDAGENT_MAX_CORNERS];
    dtCrowdAgent& edit = crowd.editableAgent(r.crowdIndex);
    const int n = edit.corridor.findCorners(corners, flags, polys, DT_CROWDAGENT_MAX_CORNERS, m.query.get(), &m.filter);
    agent.m_remainingDistance = remainingThroughCorners(ag.npos, corners, flags, n, edit.corridor.getTarget()) +
                                (r.shortened ? dtVdist(edit.corridor.getTarget(), r.requested) : 0.0f);
}

void NavMesh::syncParams(Record& r, const NavAgent& agent) {
    const dtCrowdAgent& ag = m_impl->crowd->agent(r.crowdIndex);
    float maxSpeed = agent.isStopped ? 0.0f : std::max(agent.speed, 0.0f);
    if (agent.m_hasPath && maxSpeed > 0) {
        // Braking: the fastest speed from which the agent can still stop `stoppingDistance` short
        // of the end of its path.
        const float left = std::max(0.0f, agent.m_remainingDistance - std::max(agent.stoppingDistance, 0.0f));
        float brake = std::sqrt(2.0f * std::max(agent.acceleration, 0.0f) * left);
        // dtCrowd also slows agents down by itself over the last two radii before the end of the
        // path, in proportion to the distance left; dividing by that factor keeps the two from
        // compounding into a long crawl (the top speed still caps the result).
        if (ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) {
            const float slowDown = ag.params.radius * 2.0f;
            const float toEnd = dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]);
            if (toEnd < slowDown) brake *= slowDown / std::max(toEnd, 1e-4f);
        }
        maxSpeed = std::min(maxSpeed, brake);
    }
    // Avoidance only pays off with other agents around: alone, an agent just follows its path.
    // Nor on the last four radii: it would hold back from agents standing beyond the destination
    // (its sense of danger does not know where the agent means to stop); overlaps are still
    // resolved there.
    const bool avoid = ag.nneis > 0 && (!agent.m_hasPath || agent.m_remainingDistance > agent.radius * 4.0f);
    const dtCrowdAgentParams p = agentParams(agent, maxSpeed, avoid, ag.nneis);
    if (!sameParams(p, r.sent)) {
        r.sent = p;
        m_impl->crowd->setParams(r.crowdIndex, p);
    }
}

void NavMesh::writeBack(Record& r, NavAgent& agent, float deltaTime) {
    const dtCrowdAgent& ag = m_impl->crowd->agent(r.crowdIndex);
    const Vec3 position = toVec(ag.npos) + Vec3{0, agent.baseOffset, 0};
    agent.m_nextPosition = position;
    agent.m_velocity = toVec(ag.vel);
    agent.m_remainingDistance = 0;
    if (agent.m_hasPath) {
        agent.m_remainingDistance =
            remainingThroughCorners(ag.npos, ag.cornerVerts, ag.cornerFlags, ag.ncorners, ag.corridor.getTarget());
        if (r.shortened) agent.m_remainingDistance += dtVdist(ag.corridor.getTarget(), r.requested);
    }
    Transform& t = agent.transform();
    if (agent.updatePosition && position != r.lastWritten) {
        t.setPosition(position);
        r.lastWritten = position;
    }
    const Vec3 heading{ag.vel[0], 0.0f, ag.vel[2]};
    if (agent.updateRotation && deltaTime > 0 && heading.sqrMagnitude() > 1e-6f) {
        const Quat current = t.rotation();
        const Vec3 facing = current * Vec3::forward();
        // Most agents already face their way: leave those alone.
        const bool aligned = std::abs(facing.y) < 1e-4f && dot(facing, heading) > 0 &&
                             std::abs(facing.x * heading.z - facing.z * heading.x) < 1e-4f * heading.magnitude();
        if (!aligned) {
            const Quat wanted = Quat::lookRotation(heading, Vec3::up());
            t.setRotation(Quat::rotateTowards(current, wanted, std::max(agent.angularSpeed, 0.0f) * deltaTime));
        }
    }
    r.seenVersion = t.hierarchyVersion();
}

void NavMesh::navigate(float deltaTime) {
    ensureBuilt();
    Impl& m = *m_impl;
    if (!m.crowd) return;
    // Hooks never run from here, so the records cannot change during the loops.
    for (auto& r : m.records) {
        NavAgent* a = r.agent.get();
        if (!a) continue;
        // Destroyed this frame (the component goes at the end of it): out of the crowd now.
        if (!a->isActiveAndEnabled()) {
            leaveCrowd(r, *a);
            continue;
        }
        Transform& t = a->transform();
        if (r.crowdIndex < 0) {
            // Off the mesh: try again only once the object has been moved.
            if (t.hierarchyVersion() == r.seenVersion) continue;
            r.seenVersion = t.hierarchyVersion();
            if (!place(r, *a, t.position())) continue;
            if (a->m_hasPath || a->m_pathPending) r.needsPath = true;
        } else if (a->updatePosition && t.hierarchyVersion() != r.seenVersion) {
            // Moved by something else: carry on from there.
            leaveCrowd(r, *a);
            r.seenVersion = t.hierarchyVersion();
            const bool hadPath = a->m_hasPath || a->m_pathPending;
            if (!place(r, *a, t.position())) continue;
            if (hadPath) r.needsPath = true;
        }
        r.sinceFullPlan += deltaTime;
        if (r.shortened && a->m_hasPath && !r.needsPath) {
            const dtCrowdAgent& ag = m.crowd->agent(r.crowdIndex);
            if (ag.corridor.getPathCount() <= 1 ||
                dtVdist2DSqr(ag.npos, ag.corridor.getTarget()) < kCorridorRenewDistance * kCorridorRenewDistance)
                r.needsPath = r.renewing = true;  // the rest of the path, now (no new destination)
        }
        if (r.needsPath)
            m.wanting.push_back(std::size_t(&r - m.records.data()));
        else
            syncParams(r, *a);
    }
    // Plans are independent of one another, so serving them from where the last phase stopped
    // changes nothing but who waits when there are too many.
    if (!m.wanting.empty()) {
        const auto first = std::lower_bound(m.wanting.begin(), m.wanting.end(), m.planFrom);
        std::rotate(m.wanting.begin(), first, m.wanting.end());
        int plans = 0;
        for (std::size_t i : m.wanting) {
            Record& r = m.records[i];
            NavAgent* a = r.agent.get();
            if (plans < kMaxPlansPerPhase) {
                computePath(r, *a);
                ++plans;
                if (plans == kMaxPlansPerPhase) m.planFrom = i + 1;
            }
            syncParams(r, *a);
        }
        if (plans < kMaxPlansPerPhase) m.planFrom = 0;
        m.wanting.clear();
    }
    if (deltaTime > 0) {
        const int steps = std::min(kMaxCrowdSteps, int(std::ceil(deltaTime / kMaxCrowdStep)));
        const float step = std::min(deltaTime / float(steps), kMaxCrowdStep);
        const int threads =
            m.crowd->count() < kMinParallelAgents ? 1
            : crowdThreads > 0                    ? crowdThreads
                                                  : int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
        for (int i = 0; i < steps; ++i) m.crowd->update(step, threads);
    }
    for (auto& r : m.records)
        if (r.crowdIndex >= 0)
            if (NavAgent* a = r.agent.get()) {
                writeBack(r, *a, deltaTime);
                // A corridor the step found broken is planned again next phase.
                if (m.crowd->takeReplan(r.crowdIndex) && (a->m_hasPath || a->m_pathPending)) r.needsPath = true;
            }
}
