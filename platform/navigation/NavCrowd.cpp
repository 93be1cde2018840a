// platform/navigation/NavCrowd.cpp
#include "platform/navigation/NavCrowd.h"

#include <DetourCommon.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {
/// Detour's crowd constants, kept so that a step here is the step dtCrowd takes.
constexpr int kPathCheckLookahead = 10;
constexpr float kTopologyOptSeconds = 0.5f;
constexpr float kTargetReplanSeconds = 1.0f;
/// Nearest agents a neighbour query keeps: dtCrowd's neighbours and one more, to tell whether the
/// farthest kept one is tied with another.
constexpr int kNearestKept = DT_CROWDAGENT_MAX_NEIGHBOURS + 1;
/// Agents from which the grid fill runs as parallel passes (as the navigation phase's own).
constexpr std::size_t kParallelGridAgents = 768;
constexpr int kCollisionIterations = 4;
constexpr float kCollisionResolveFactor = 0.7f;
constexpr int kQueryNodes = 512;
/// Agents a thread takes at a time: small enough to balance a pass, large enough that handing
/// out the work costs little next to it.
constexpr std::size_t kGrain = 32;
}  // namespace

/// What one thread needs for a pass: Detour's queries keep search state, so each has its own.
struct NavCrowd::Scratch {
    dtNavMeshQuery* query = nullptr;
    dtObstacleAvoidanceQuery* avoidance = nullptr;
    /// Neighbours at tied distances, in the order Detour's grid would visit them.
    struct Candidate {
        int order;
        int slot;
        float distSqr;
    };
    std::vector<Candidate> candidates;
    // This also runs for a Scratch whose setup failed halfway in update(), when a pointer may
    // still be null; Detour's free functions accept null.
    ~Scratch() {
        dtFreeNavMeshQuery(query);
        dtFreeObstacleAvoidanceQuery(avoidance);
    }
};

std::unique_ptr<NavCrowd> NavCrowd::create(dtNavMesh& mesh, float maxAgentRadius, int capacity, WorkArena* arena) {
    std::unique_ptr<NavCrowd> c(new NavCrowd());
    if (!arena) arena = (c->m_ownArena = std::make_unique<WorkArena>()).get();
    c->m_arena = arena;
    c->m_crowd = dtAllocCrowd();
    if (!c->m_crowd || !c->m_crowd->init(capacity, maxAgentRadius, &mesh)) return nullptr;
    // Smaller corridors than dtCrowd's: each slot's is made again in place (its destructor frees
    // the buffer dtCrowd gave it; the crowd frees the new one in the end, as it would its own).
    for (int i = 0; i < capacity; ++i) {
        dtPathCorridor& corridor = c->m_crowd->getEditableAgent(i)->corridor;
        corridor.~dtPathCorridor();
        new (&corridor) dtPathCorridor();
        if (!corridor.init(kCorridorCapacity)) return nullptr;
    }
    c->m_capacity = capacity;
    c->m_maxAgentRadius = maxAgentRadius;
    c->m_mesh = &mesh;
    c->m_grid.reserve(std::size_t(capacity));
    c->m_active.reserve(std::size_t(capacity));
    c->m_pos[0].assign(std::size_t(capacity) * 3, 0.0f);
    c->m_pos[1].assign(std::size_t(capacity) * 3, 0.0f);
    c->m_vel.assign(std::size_t(capacity) * 3, 0.0f);
    c->m_replan.assign(std::size_t(capacity), 0);

    // Avoidance quality levels 0..3 (low to high): more velocity samples cost more time.
    dtObstacleAvoidanceParams params = *c->m_crowd->getObstacleAvoidanceParams(0);
    const unsigned char levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};  // divisions, rings, depth
    for (int i = 0; i < 4; ++i) {
        params.velBias = 0.5f;
        params.adaptiveDivs = levels[i][0];
        params.adaptiveRings = levels[i][1];
        params.adaptiveDepth = levels[i][2];
        c->m_crowd->setObstacleAvoidanceParams(i, &params);
    }
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i)
        c->m_avoidance[i] = *c->m_crowd->getObstacleAvoidanceParams(i);
    return c;
}

NavCrowd::~NavCrowd() {
    m_scratch.clear();
    dtFreeCrowd(m_crowd);
}

bool NavCrowd::takeReplan(int index) {
    // Reading the flag clears it, so one finding is reported once. An index out of range is
    // answered with false rather than treated as an error.
    if (index < 0 || index >= m_capacity || !m_replan[std::size_t(index)]) return false;
    m_replan[std::size_t(index)] = 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The step

template <class F>
void NavCrowd::forEachAgent(F&& f) {
    const std::size_t n = m_active.size();
    if (m_threads <= 1 || n <= kGrain) {
        Scratch& s = *m_scratch[0];
        for (int slot : m_active) f(slot, s);
        return;
    }
    m_arena->execute(m_threads, [&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, kGrain), [&](const tbb::blocked_range<std::size_t>& r) {
            const int worker = tbb::this_task_arena::current_thread_index();
            Scratch& s = *m_scratch[std::size_t(std::clamp(worker, 0, int(m_scratch.size()) - 1))];
            for (std::size_t k = r.begin(); k != r.end(); ++k) f(m_active[k], s);
        });
    });
}

void NavCrowd::forRange(std::size_t n, int threads, void* context, void (*fn)(void*, std::size_t, std::size_t)) {
    if (n == 0) return;
    if (threads <= 1 || n <= kGrain) {
        fn(context, 0, n);
        return;
    }
    m_arena->execute(threads, [&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, kGrain),
                          [&](const tbb::blocked_range<std::size_t>& r) { fn(context, r.begin(), r.end()); });
    });
}

void NavCrowd::validatePaths(int slot, float dt, Scratch& s) {
    dtCrowdAgent& ag = *m_crowd->getEditableAgent(slot);
    if (ag.state != DT_CROWDAGENT_STATE_WALKING) return;
    // The clock runs for every walking agent, with or without a target; setPath() sets it back to
    // zero.
    ag.targetReplanTime += dt;
    const dtQueryFilter* filter = m_crowd->getFilter(ag.params.queryFilterType);
    const float* extents = m_crowd->getQueryHalfExtents();
    bool replan = false;
    dtPolyRef agentRef = ag.corridor.getFirstPoly();
    float agentPos[3];
    dtVcopy(agentPos, ag.npos);
    if (!s.query->isValidPolyRef(agentRef, filter)) {
        // Standing on a polygon that is gone: back onto the nearest one.
        float nearest[3];
        dtVcopy(nearest, agentPos);
        agentRef = 0;
        s.query->findNearestPoly(ag.npos, extents, filter, &agentRef, nearest);
        dtVcopy(agentPos, nearest);
        if (!agentRef) {
            // No polygon lies within reach, so the agent is taken out of play: the later passes
            // skip any state but walking, and update() merely carries its position through the
            // buffers.
            ag.corridor.reset(0, agentPos);
            ag.partial = false;
            ag.boundary.reset();
            ag.state = DT_CROWDAGENT_STATE_INVALID;
            return;
        }
        // The corridor gets a new first polygon while the rest still belongs to the old place,
        // hence the replan. Resetting the boundary makes senseAndSteer() collect the walls afresh.
        ag.corridor.fixPathStart(agentRef, agentPos);
        ag.boundary.reset();
        dtVcopy(ag.npos, agentPos);
        replan = true;
    }
    // Agents without a destination, or driven by a velocity, have no path to check; they only
    // needed the test of the ground under them.
    if (ag.targetState == DT_CROWDAGENT_TARGET_NONE || ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) return;
    // A failed request does not get its target looked up again, but its corridor is still checked
    // below and can still be flagged.
    if (ag.targetState != DT_CROWDAGENT_TARGET_FAILED) {
        if (!s.query->isValidPolyRef(ag.targetRef, filter)) {
            float nearest[3];
            dtVcopy(nearest, ag.targetPos);
            ag.targetRef = 0;
            s.query->findNearestPoly(ag.targetPos, extents, filter, &ag.targetRef, nearest);
            dtVcopy(ag.targetPos, nearest);
            replan = true;
        }
        // Nothing walkable is near the target, so the request is dropped and the corridor shrinks
        // to the polygon underfoot. The state set here also keeps the last line of this method
        // from asking for a new path.
        if (!ag.targetRef) {
            ag.corridor.reset(agentRef, agentPos);
            ag.partial = false;
            ag.targetState = DT_CROWDAGENT_TARGET_NONE;
        }
    }
    // Only the next few polygons are tested, which bounds the cost per step; a break further along
    // the corridor is noticed once the agent gets close enough.
    if (!ag.corridor.isValid(kPathCheckLookahead, s.query, filter)) replan = true;
    // A corridor about to end short of the request.
    if (ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.targetReplanTime > kTargetReplanSeconds &&
        ag.corridor.getPathCount() < kPathCheckLookahead && ag.corridor.getLastPoly() != ag.targetRef)
        replan = true;
    if (replan && ag.targetState != DT_CROWDAGENT_TARGET_NONE) m_replan[std::size_t(slot)] = 1;
}

void NavCrowd::optimizeTopology(float dt) {
    // One agent a step, the one waiting longest (the first of equals), as dtCrowd does.
    dtCrowdAgent* chosen = nullptr;
    // This loop stays serial because it compares agents with each other. Slots come in ascending
    // order and the comparison is strict, so the lowest slot wins a tie and the choice does not
    // depend on threads.
    for (int slot : m_active) {
        dtCrowdAgent& ag = *m_crowd->getEditableAgent(slot);
        if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
        if (ag.targetState == DT_CROWDAGENT_TARGET_NONE || ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) continue;
        if ((ag.params.updateFlags & DT_CROWD_OPTIMIZE_TOPO) == 0) continue;
        ag.topologyOptTime += dt;
        if (ag.topologyOptTime >= kTopologyOptSeconds && (!chosen || ag.topologyOptTime > chosen->topologyOptTime))
            chosen = &ag;
    }
    if (chosen) {
        // Borrowing the first thread's query is possible because no parallel pass is running at
        // this point.
        chosen->corridor.optimizePathTopology(m_scratch[0]->query, m_crowd->getFilter(chosen->params.queryFilterType));
        chosen->topologyOptTime = 0;
    }
}

namespace {

/// Inserts a neighbour by distance, keeping the nearest `maxNeis`.
int addNeighbour(int idx, float dist, dtCrowdNeighbour* neis, int nneis, int maxNeis) {
    dtCrowdNeighbour* nei = nullptr;
    if (!nneis) {
        nei = &neis[nneis];
    } else if (dist >= neis[nneis - 1].dist) {
        // The list is full and this one is no nearer than the farthest kept, so it is dropped.
        if (nneis >= maxNeis) return nneis;
        nei = &neis[nneis];
    } else {
        int i = 0;
        for (; i < nneis; ++i)
            if (dist <= neis[i].dist) break;
        const int tgt = i + 1;
        // The count is clipped so that the shift stays inside the array. With distances 1, 4, 9
        // and room for 6, inserting 2 gives i = 1 and moves two entries; with all 6 places taken
        // it moves four, and the farthest falls off the end.
        const int n = std::min(nneis - i, maxNeis - tgt);
        if (n > 0) std::memmove(&neis[tgt], &neis[i], sizeof(dtCrowdNeighbour) * std::size_t(n));
        nei = &neis[i];
    }
    nei->idx = idx;
    nei->dist = dist;
    return std::min(nneis + 1, maxNeis);
}

// The result is capped at range, and range itself is returned while the end of the path is not yet
// among the corners, so the caller's speed scale is then exactly 1.
float distanceToGoal(const dtCrowdAgent& ag, float range) {
    if (!ag.ncorners) return range;
    if (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)
        return std::min(dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), range);
    return range;
}

/// Toward the first corner, bent toward the second so that turns are taken early.
void smoothSteerDirection(const dtCrowdAgent& ag, float* dir) {
    if (!ag.ncorners) {
        dtVset(dir, 0, 0, 0);
        return;
    }
    const float* p0 = &ag.cornerVerts[0];
    const float* p1 = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
    float dir0[3], dir1[3];
    dtVsub(dir0, p0, ag.npos);
    dtVsub(dir1, p1, ag.npos);
    dir0[1] = 0;
    dir1[1] = 0;
    const float len0 = dtVlen(dir0);
    const float len1 = dtVlen(dir1);
    if (len1 > 0.001f) dtVscale(dir1, dir1, 1.0f / len1);
    // With the agent at the origin, a first corner at (4, 0) and a second at (4, 4), this gives
    // (2.59, -1.41), normalized (0.88, -0.48): the heading leans to the side opposite the second
    // corner. With a single corner both points coincide, half of dir0 remains and the heading is
    // straight.
    dir[0] = dir0[0] - dir1[0] * len0 * 0.5f;
    dir[1] = 0;
    dir[2] = dir0[2] - dir1[2] * len0 * 0.5f;
    dtVnormalize(dir);
}

void straightSteerDirection(const dtCrowdAgent& ag, float* dir) {
    if (!ag.ncorners) {
        dtVset(dir, 0, 0, 0);
        return;
    }
    dtVsub(dir, &ag.cornerVerts[0], ag.npos);
    dir[1] = 0;
    dtVnormalize(dir);
}

}  // namespace

void NavCrowd::fillGrid() {
    const std::size_t n = m_active.size();
    NavNeighbourGrid::Entry* entries = m_grid.entries(n);
    auto gather = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const dtCrowdAgent& ag = *m_crowd->getAgent(m_active[i]);
            entries[i] = {ag.npos[0], ag.npos[1], ag.npos[2], ag.params.height, m_active[i]};
        }
    };
    const bool parallel = m_threads > 1 && n >= kParallelGridAgents;
    auto pass = [&](auto&& f) {
        if (!parallel) return f(std::size_t(0), n);
        m_arena->execute(m_threads, [&] {
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, kGrain * 8),
                              [&](const tbb::blocked_range<std::size_t>& r) { f(r.begin(), r.end()); });
        });
    };
    // The agent records are scattered and large: reading them is the costly part, on the cores.
    pass(gather);
    m_grid.count(m_maxAgentRadius * 3);
    pass([&](std::size_t begin, std::size_t end) { m_grid.place(begin, end); });
}

void NavCrowd::neighboursInDetoursOrder(int slot, Scratch& s) {
    // Detour's grid holds each agent in every cell (of three maximum radii) its radius touches,
    // the later agents of a cell first, and a query walks the cells of its range row by row,
    // taking each agent where it first meets it. dtCrowd inserts them by distance in that order.
    dtCrowdAgent& ag = *m_crowd->getEditableAgent(slot);
    const float inv = 1.0f / (m_maxAgentRadius * 3);
    const float range = ag.params.collisionQueryRange;
    const int qx0 = int(std::floor((ag.npos[0] - range) * inv)), qz0 = int(std::floor((ag.npos[2] - range) * inv));
    const int qx1 = int(std::floor((ag.npos[0] + range) * inv));
    const int columns = qx1 - qx0 + 1;
    const float rangeSqr = dtSqr(range);
    s.candidates.clear();
    m_grid.forEachWithin(ag.npos, range, [&](const NavNeighbourGrid::Entry& e, float distSqr) {
        if (e.slot == slot || distSqr > rangeSqr) return;
        if (std::fabs(ag.npos[1] - e.y) >= (ag.params.height + e.height) / 2.0f) return;
        const float r = m_crowd->getAgent(e.slot)->params.radius;
        const int x = std::max(int(std::floor((e.x - r) * inv)), qx0);
        const int z = std::max(int(std::floor((e.z - r) * inv)), qz0);
        s.candidates.push_back({(z - qz0) * columns + (x - qx0), e.slot, distSqr});
    });
    std::sort(s.candidates.begin(), s.candidates.end(), [](const Scratch::Candidate& a, const Scratch::Candidate& b) {
        return a.order < b.order || (a.order == b.order && a.slot > b.slot);
    });
    int nneis = 0;
    for (const Scratch::Candidate& c : s.candidates)
        nneis = addNeighbour(c.slot, c.distSqr, ag.neis, nneis, DT_CROWDAGENT_MAX_NEIGHBOURS);
    ag.nneis = nneis;
}

void NavCrowd::senseAndSteer(int slot, Scratch& s) {
    dtCrowdAgent& ag = *m_crowd->getEditableAgent(slot);
    if (ag.state != DT_CROWDAGENT_STATE_WALKING) return;
    const dtQueryFilter* filter = m_crowd->getFilter(ag.params.queryFilterType);

    // Walls near the agent, again once it has gone a quarter of its range or they changed.
    const float updateThr = ag.params.collisionQueryRange * 0.25f;
    if (dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) > dtSqr(updateThr) || !ag.boundary.isValid(s.query, filter))
        ag.boundary.update(ag.corridor.getFirstPoly(), ag.npos, ag.params.collisionQueryRange, s.query, filter);

    // Neighbours, nearest first. When all kept ones are at distinct distances, the nearest six
    // are what dtCrowd's insertion keeps whatever order it met them in; ties among them are
    // ordered by when Detour's grid meets them, which takes a second look.
    NavNeighbourGrid::Found found[kNearestKept];
    const int nfound =
        m_grid.nearest(ag.npos, ag.params.height, ag.params.collisionQueryRange, slot, found, kNearestKept);
    const int keep = std::min(nfound, int(DT_CROWDAGENT_MAX_NEIGHBOURS));
    bool tied = nfound > keep && found[keep].distSqr == found[keep - 1].distSqr;
    for (int i = 1; i < keep && !tied; ++i) tied = found[i].distSqr == found[i - 1].distSqr;
    if (tied) {
        neighboursInDetoursOrder(slot, s);
    } else {
        for (int i = 0; i < keep; ++i) ag.neis[i] = {found[i].slot, found[i].distSqr};
        ag.nneis = keep;
    }

    if (ag.targetState == DT_CROWDAGENT_TARGET_NONE) return;
    if (ag.targetState != DT_CROWDAGENT_TARGET_VELOCITY) {
        ag.ncorners = ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, DT_CROWDAGENT_MAX_CORNERS,
                                              s.query, filter);
        if ((ag.params.updateFlags & DT_CROWD_OPTIMIZE_VIS) && ag.ncorners > 0) {
            const float* target = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
            ag.corridor.optimizePathVisibility(target, ag.params.pathOptimizationRange, s.query, filter);
        }
        // The meshes built here have no off-mesh links, so there is nothing to jump across.
    }

    float dvel[3] = {0, 0, 0};
    if (ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
        dtVcopy(dvel, ag.targetPos);
        ag.desiredSpeed = dtVlen(ag.targetPos);
    } else {
        if (ag.params.updateFlags & DT_CROWD_ANTICIPATE_TURNS)
            smoothSteerDirection(ag, dvel);
        else
            straightSteerDirection(ag, dvel);
        // Slowing down over the last two radii of the path.
        const float slowDownRadius = ag.params.radius * 2;
        const float speedScale = distanceToGoal(ag, slowDownRadius) / slowDownRadius;
        ag.desiredSpeed = ag.params.maxSpeed;
        dtVscale(dvel, dvel, ag.desiredSpeed * speedScale);
    }
    if (ag.params.updateFlags & DT_CROWD_SEPARATION) {
        const float separationDist = ag.params.collisionQueryRange;
        const float invSeparationDist = 1.0f / separationDist;
        float w = 0;
        float disp[3] = {0, 0, 0};
        for (int j = 0; j < ag.nneis; ++j) {
            const dtCrowdAgent& nei = *m_crowd->getAgent(ag.neis[j].idx);
            float diff[3];
            dtVsub(diff, ag.npos, nei.npos);
            diff[1] = 0;
            const float distSqr = dtVlenSqr(diff);
            if (distSqr < 0.00001f || distSqr > dtSqr(separationDist)) continue;
            const float dist = std::sqrt(distSqr);
            const float weight = ag.params.separationWeight * (1.0f - dtSqr(dist * invSeparationDist));
            dtVmad(disp, disp, diff, weight / dist);
            w += 1.0f;
        }
        if (w > 0.0001f) {
            dtVmad(dvel, dvel, disp, 1.0f / w);
            const float speedSqr = dtVlenSqr(dvel);
            const float desiredSqr = dtSqr(ag.desiredSpeed);
            if (speedSqr > desiredSqr) dtVscale(dvel, dvel, desiredSqr / speedSqr);
        }
    }
    dtVcopy(ag.dvel, dvel);
}

void NavCrowd::planVelocity(int slot, Scratch& s) {
    dtCrowdAgent& ag = *m_crowd->getEditableAgent(slot);
    if (ag.state != DT_CROWDAGENT_STATE_WALKING) return;
    if (!(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE)) {
        dtVcopy(ag.nvel, ag.dvel);
        return;
    }
    // m_steps is raised before the passes, so the first step has number 1: odd slots plan in it
    // and even slots wait, and the next step swaps them.
    if ((ag.params.updateFlags & kAvoidEveryOtherStep) && ((unsigned(slot) ^ m_steps) & 1u)) {
        // The velocity chosen last step, no faster than the agent now wants to go.
        const float speedSqr = dtVlenSqr(ag.nvel);
        if (speedSqr > dtSqr(ag.desiredSpeed)) dtVscale(ag.nvel, ag.nvel, ag.desiredSpeed / std::sqrt(speedSqr));
        return;
    }
    s.avoidance->reset();
    // An unknown type falls back to the first quality level instead of reading past the table.
    const int type = ag.params.obstacleAvoidanceType < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS ? ag.params.obstacleAvoidanceType : 0;
    for (int j = 0; j < ag.nneis; ++j) {
        const dtCrowdAgent& nei = *m_crowd->getAgent(ag.neis[j].idx);
        s.avoidance->addCircle(nei.npos, nei.params.radius, nei.vel, nei.dvel);
    }
    for (int j = 0; j < ag.boundary.getSegmentCount(); ++j) {
        const float* seg = ag.boundary.getSegment(j);
        // The sign of the area tells which side of the wall the agent is on; walls it sees from
        // behind are left out.
        if (dtTriArea2D(ag.npos, seg, seg + 3) < 0.0f) continue;
        s.avoidance->addSegment(seg, seg + 3);
    }
    s.avoidance->sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel, ag.nvel,
                                        &m_avoidance[type], nullptr);
}

void NavCrowd::update(float dt, int threads) {
    if (dt <= 0) return;
    threads = std::max(1, threads);
    m_threads = threads;
    ++m_steps;
    const std::size_t workers = threads > 1 ? std::size_t(m_arena->concurrency(threads)) : 1;
    while (m_scratch.size() < workers) {
        auto s = std::make_unique<Scratch>();
        s->query = dtAllocNavMeshQuery();
        s->avoidance = dtAllocObstacleAvoidanceQuery();
        s->candidates.reserve(256);  // more than a dense pack holds in range: no growing mid-run
        if (!s->query || !s->avoidance || dtStatusFailed(s->query->init(m_mesh, kQueryNodes)) ||
            !s->avoidance->init(DT_CROWDAGENT_MAX_NEIGHBOURS, 8)) {
            if (m_scratch.empty()) return;  // out of memory: no step
            m_threads = 1;
            break;
        }
        m_scratch.push_back(std::move(s));
    }

    m_active.clear();
    for (int i = 0; i < m_capacity; ++i)
        if (m_crowd->getAgent(i)->active) m_active.push_back(i);

    forEachAgent([&](int slot, Scratch& s) { validatePaths(slot, dt, s); });
    optimizeTopology(dt);

    fillGrid();
    forEachAgent([&](int slot, Scratch& s) { senseAndSteer(slot, s); });
    // The new velocity, acceleration-limited, and the move it makes, in the same pass: both go to
    // buffers (others read this agent's velocity and position for their avoidance meanwhile), and
    // the first overlap round takes the velocity over.
    float* pos0 = m_pos[0].data();
    float* vel = m_vel.data();
    forEachAgent([&](int slot, Scratch& s) {
        planVelocity(slot, s);
        const dtCrowdAgent& ag = *m_crowd->getAgent(slot);
        float* v = &vel[slot * 3];
        float* p = &pos0[slot * 3];
        dtVcopy(v, ag.vel);
        dtVcopy(p, ag.npos);
        if (ag.state != DT_CROWDAGENT_STATE_WALKING) return;
        const float maxDelta = ag.params.maxAcceleration * dt;
        float dv[3];
        dtVsub(dv, ag.nvel, ag.vel);
        const float ds = dtVlen(dv);
        if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
        dtVadd(v, v, dv);
        if (dtVlen(v) > 0.0001f)
            dtVmad(p, p, v, dt);
        else
            dtVset(v, 0, 0, 0);
    });

    // Overlaps pushed apart over a few iterations, each reading the positions the last one left.
    for (int iter = 0; iter < kCollisionIterations; ++iter) {
        const float* from = m_pos[iter & 1].data();
        float* to = m_pos[(iter + 1) & 1].data();
        const bool last = iter == kCollisionIterations - 1;
        forEachAgent([&](int slot, Scratch& s) {
            dtCrowdAgent& ag = *m_crowd->getEditableAgent(slot);
            if (iter == 0) dtVcopy(ag.vel, &vel[slot * 3]);
            const float* p = &from[slot * 3];
            float* out = &to[slot * 3];
            if (ag.state != DT_CROWDAGENT_STATE_WALKING) {
                dtVcopy(out, p);
                return;
            }
            dtVset(ag.disp, 0, 0, 0);
            float w = 0;
            for (int j = 0; j < ag.nneis; ++j) {
                const int other = ag.neis[j].idx;
                const dtCrowdAgent& nei = *m_crowd->getAgent(other);
                float diff[3];
                dtVsub(diff, p, &from[other * 3]);
                diff[1] = 0;
                float dist = dtVlenSqr(diff);
                if (dist > dtSqr(ag.params.radius + nei.params.radius)) continue;
                dist = std::sqrt(dist);
                float pen = (ag.params.radius + nei.params.radius) - dist;
                if (dist < 0.0001f) {
                    // On top of each other: part in diverging directions.
                    if (slot > other)
                        dtVset(diff, -ag.dvel[2], 0, ag.dvel[0]);
                    else
                        dtVset(diff, ag.dvel[2], 0, -ag.dvel[0]);
                    pen = 0.01f;
                } else {
                    pen = (1.0f / dist) * (pen * 0.5f) * kCollisionResolveFactor;
                }
                dtVmad(ag.disp, ag.disp, diff, pen);
                w += 1.0f;
            }
            if (w > 0.0001f) dtVscale(ag.disp, ag.disp, 1.0f / w);
            dtVadd(out, p, ag.disp);
            if (!last) return;
            // Then along the mesh to where the agent can really stand.
            dtVcopy(ag.npos, out);
            ag.corridor.movePosition(ag.npos, s.query, m_crowd->getFilter(ag.params.queryFilterType));
            dtVcopy(ag.npos, ag.corridor.getPos());
            if (ag.targetState == DT_CROWDAGENT_TARGET_NONE || ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
                ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
                ag.partial = false;
            }
        });
    }
}

int NavCrowd::add(const float* position, const dtCrowdAgentParams& params) {
    if (full()) return -1;
    const int index = m_crowd->addAgent(position, &params);
    // remove() leaves the flag alone, so it is cleared here; otherwise a new agent could inherit a
    // replan meant for the slot's previous owner.
    if (index >= 0) ++m_count, m_replan[std::size_t(index)] = 0;
    return index;
}

int NavCrowd::adopt(const dtCrowdAgent& old) {
    const int index = add(old.npos, old.params);
    if (index < 0) return -1;
    dtCrowdAgent& ag = *m_crowd->getEditableAgent(index);
    ag.corridor.reset(old.corridor.getFirstPoly(), old.npos);
    ag.corridor.setCorridor(old.corridor.getTarget(), old.corridor.getPath(),
                            std::min(old.corridor.getPathCount(), kCorridorCapacity));
    dtVcopy(ag.npos, old.npos);
    dtVcopy(ag.vel, old.vel);
    dtVcopy(ag.dvel, old.dvel);
    dtVcopy(ag.nvel, old.nvel);
    ag.desiredSpeed = old.desiredSpeed;
    ag.state = old.state;
    ag.partial = old.partial;
    ag.topologyOptTime = old.topologyOptTime;
    ag.targetRef = old.targetRef;
    dtVcopy(ag.targetPos, old.targetPos);
    ag.targetReplanTime = old.targetReplanTime;
    ag.targetReplan = old.targetReplan;
    ag.targetState = old.targetState;
    // A request waiting in the old crowd's path queue starts over in this one.
    if (old.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
        old.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) {
        ag.targetState = DT_CROWDAGENT_TARGET_REQUESTING;
        ag.targetReplan = true;
    }
    ag.targetPathqRef = DT_PATHQ_INVALID;
    return index;
}

void NavCrowd::remove(int index) {
    // Testing for an active agent keeps a repeated removal from lowering m_count twice, which
    // full() relies on.
    if (index < 0 || index >= m_capacity || !m_crowd->getAgent(index)->active) return;
    m_crowd->removeAgent(index);
    --m_count;
}

void NavCrowd::setPath(int index, dtPolyRef targetRef, const float* targetPos, const dtPolyRef* path, int pathCount,
                       const float* corridorEnd, bool partial) {
    dtCrowdAgent& ag = *m_crowd->getEditableAgent(index);
    ag.corridor.setCorridor(corridorEnd, path, std::min(pathCount, kCorridorCapacity));
    ag.targetRef = targetRef;
    dtVcopy(ag.targetPos, targetPos);
    ag.targetPathqRef = DT_PATHQ_INVALID;
    ag.targetReplan = false;
    ag.targetReplanTime = 0;
    ag.partial = partial;
    ag.targetState = DT_CROWDAGENT_TARGET_VALID;
}

bool NavCrowd::moveTarget(int index, const float* targetPos, dtNavMeshQuery& query) {
    dtCrowdAgent& ag = *m_crowd->getEditableAgent(index);
    if (!ag.corridor.moveTargetPosition(targetPos, &query, m_crowd->getFilter(ag.params.queryFilterType))) return false;
    // The walk stops at walls: only a point reached in full is the new destination. A corridor
    // that filled its room may have lost the polygons at its end.
    if (dtVdist2DSqr(ag.corridor.getTarget(), targetPos) > 1e-6f || ag.corridor.getPathCount() >= kCorridorCapacity)
        return false;
    ag.targetRef = ag.corridor.getLastPoly();
    dtVcopy(ag.targetPos, ag.corridor.getTarget());
    return true;
}
