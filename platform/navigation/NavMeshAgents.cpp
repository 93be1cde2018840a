// platform/navigation/NavMeshAgents.cpp — the agents registered with the navigation mesh: their
// crowd slots, their paths, and the navigation phase that plans paths, steps the crowd and writes
// the agents' objects back. The mesh itself is built in NavMesh.cpp.
#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <tbb/info.h>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Quat.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshInternal.h"

using namespace nav_mesh;

namespace {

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
/// Polygons of a shared destination's way taken from its field at a time, at most: the corridor
/// is cut from them as from a planned path, and the rest comes from the field again when due.
constexpr int kFieldPathPolys = 32;
/// ...and gets the rest of its path this far (metres) before the end of what it holds, so that it
/// never brakes for that end. What it holds reaches at least twice as far.
constexpr float kCorridorRenewDistance = 3.0f;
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
/// Navigation phases without new agents after which a crowd with many idle slots is made smaller.
constexpr int kSettledPhases = 30;
/// Longest crowd step (seconds): a long frame is walked in several.
constexpr float kMaxCrowdStep = 0.1f;
constexpr int kMaxCrowdSteps = 5;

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
    if (m.crowd->full()) resizeCrowd(NavCrowd::grownCapacity(m.crowd->capacity()));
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

void NavMesh::resizeCrowd(int capacity) {
    Impl& m = *m_impl;
    auto resized = NavCrowd::create(*m.mesh, m.crowd->maxAgentRadius(), capacity, &world().workArena());
    if (!resized) {
        if (capacity > m.crowd->capacity())
            Log::error(fmt::format("navigation mesh: out of memory growing the crowd past {} agents", m.crowd->capacity()));
        return;
    }
    // The records own the slots, so renumbering them is all it takes.
    for (auto& r : m.records) {
        if (r.crowdIndex < 0) continue;
        r.crowdIndex = resized->adopt(m.crowd->agent(r.crowdIndex));
        if (r.crowdIndex < 0)
            if (NavAgent* a = r.agent.get()) a->m_onNavMesh = false;
    }
    m.crowd = std::move(resized);
}

bool NavMesh::setDestination(NavAgent& agent, Vec3 target, Destination kind) {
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
    const bool shared = kind == Destination::Shared;
    if (shared != r.shared) {
        // The other kind of destination: its path is planned the other way.
        r.shared = shared;
        r.needsPath = true;
    }
    // A destination that only moved a little is followed at once, without a pending path: a
    // pursuer re-aiming at its target every frame never waits (nor skips what it does only
    // while no path is pending). Other destinations are planned in the navigation phase.
    if (!r.needsPath) {
        dtPolyRef endRef;
        float end[3];
        if (m.snapDestination(target, endRef, end) && followMovedDestination(r, agent, end)) {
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
    if (ag.state != DT_CROWDAGENT_STATE_WALKING || !m.snapDestination(agent.m_destination, endRef, end))
        return fail();

    const bool renewing = r.renewing;
    r.renewing = false;
    if (renewing || !followMovedDestination(r, agent, end)) {
        dtPolyRef* path = m.pathBuffer.data();
        float corridorEnd[3];
        PathOutcome outcome;
        int count = m.route(r.shared, ag.corridor.getFirstPoly(), ag.npos, endRef, end, path, kFieldPathPolys,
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
                    if (polygon >= kCorridorPolys && (dtVdist2DSqr(ag.npos, &points[i * 3]) >= reach * reach ||
                                                      polygon >= NavCrowd::kCorridorCapacity - 1)) {
                        dtVcopy(corridorEnd, &points[i * 3]);
                        count = polygon;
                        r.shortened = true;
                        break;
                    }
                }
            }
        }
        if (count > NavCrowd::kCorridorCapacity - 1) {
            // No crossing to cut at (the straight path failed): the start, ending in its last polygon.
            count = NavCrowd::kCorridorCapacity - 1;
            m.query->closestPointOnPoly(path[count - 1], end, corridorEnd, nullptr);
            r.shortened = true;
        }
        // A path cut short by the search's own limit is only its start, too.
        if (outcome == PathOutcome::TooLong) r.shortened = true;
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

void NavMesh::prepareWriteBack(Record& r, NavAgent& agent, float deltaTime) const {
    NavCrowd& crowd = *m_impl->crowd;
    const dtCrowdAgent& ag = crowd.agent(r.crowdIndex);
    const Vec3 position = toVec(ag.npos) + Vec3{0, agent.baseOffset, 0};
    agent.m_nextPosition = position;
    agent.m_velocity = toVec(ag.vel);
    agent.m_remainingDistance = 0;
    if (agent.m_hasPath) {
        agent.m_remainingDistance =
            remainingThroughCorners(ag.npos, ag.cornerVerts, ag.cornerFlags, ag.ncorners, ag.corridor.getTarget());
        if (r.shortened) agent.m_remainingDistance += dtVdist(ag.corridor.getTarget(), r.requested);
    }
    r.pending = 0;
    if (agent.updatePosition && position != r.lastWritten) {
        r.pending |= Record::kMove;
        r.pendingPosition = position;
    }
    const Vec3 heading{ag.vel[0], 0.0f, ag.vel[2]};
    if (agent.updateRotation && deltaTime > 0 && heading.sqrMagnitude() > 1e-6f) {
        const Quat current = agent.transform().rotation();
        const Vec3 facing = current * Vec3::forward();
        // Most agents already face their way: leave those alone.
        const bool aligned = std::abs(facing.y) < 1e-4f && dot(facing, heading) > 0 &&
                             std::abs(facing.x * heading.z - facing.z * heading.x) < 1e-4f * heading.magnitude();
        if (!aligned) {
            const Quat wanted = Quat::lookRotation(heading, Vec3::up());
            r.pending |= Record::kTurn;
            r.pendingRotation = Quat::rotateTowards(current, wanted, std::max(agent.angularSpeed, 0.0f) * deltaTime);
        }
    }
}

void NavMesh::applyWriteBack(Record& r, NavAgent& agent) {
    Transform& t = agent.transform();
    if (r.pending & Record::kMove) {
        t.setPosition(r.pendingPosition);
        r.lastWritten = r.pendingPosition;
    }
    if (r.pending & Record::kTurn) t.setRotation(r.pendingRotation);
    r.pending = 0;
    r.seenVersion = t.hierarchyVersion();
}

void NavMesh::writeBack(Record& r, NavAgent& agent, float deltaTime) {
    prepareWriteBack(r, agent, deltaTime);
    applyWriteBack(r, agent);
}

void NavMesh::keepFollowing(Record& r, NavAgent& a, float deltaTime) {
    r.sinceFullPlan += deltaTime;
    if (r.shortened && a.m_hasPath && !r.needsPath) {
        const dtCrowdAgent& ag = m_impl->crowd->agent(r.crowdIndex);
        if (ag.corridor.getPathCount() <= 1 ||
            dtVdist2DSqr(ag.npos, ag.corridor.getTarget()) < kCorridorRenewDistance * kCorridorRenewDistance)
            r.needsPath = r.renewing = true;  // the rest of the path, now (no new destination)
    }
    if (!r.needsPath) syncParams(r, a);
}

void NavMesh::navigate(float deltaTime) {
    ensureBuilt();
    Impl& m = *m_impl;
    if (!m.crowd) return;
    // Hooks never run from here, so the records cannot change during the loops. Most agents are
    // where this system left them: their part (the time since their plan, whether the rest of a
    // shortened path is due, the crowd parameters) runs in a parallel pass in which each writes
    // only its own record and crowd agent. Agents destroyed, off the mesh or moved by something
    // else join or leave the crowd, which only the ordered pass after it does, in record order.
    const int passThreads = m.crowd->count() < kMinParallelAgents ? 1 : crowdThreadCount();
    struct Pass {
        NavMesh* self;
        float deltaTime;
    } pass{this, deltaTime};
    m.crowd->forRange(m.records.size(), passThreads, &pass, [](void* c, std::size_t begin, std::size_t end) {
        const Pass& p = *static_cast<const Pass*>(c);
        Impl& im = *p.self->m_impl;
        for (std::size_t i = begin; i != end; ++i) {
            Record& r = im.records[i];
            r.pending = 0;
            NavAgent* a = r.agent.get();
            if (!a || !a->isActiveAndEnabled() || r.crowdIndex < 0 ||
                (a->updatePosition && a->transform().hierarchyVersion() != r.seenVersion))
                continue;
            p.self->keepFollowing(r, *a, p.deltaTime);
            r.pending = Record::kPrepared;
        }
    });
    for (auto& r : m.records) {
        if (r.pending & Record::kPrepared) {
            r.pending = 0;
            if (r.needsPath) m.wanting.push_back(std::size_t(&r - m.records.data()));
            continue;
        }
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
        keepFollowing(r, *a, deltaTime);
        if (r.needsPath) m.wanting.push_back(std::size_t(&r - m.records.data()));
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
    // A crowd that grew for a horde and has had no more agents for a while gives back its idle
    // slots (each holds Detour's agent record and corridor buffer, 1.6 KB): it is made anew at
    // its size in blocks of 64 (a few slots to spare), adopting every agent. Crowds of the first
    // size never change.
    if (m.crowd->count() > m.settledCount) m.settledPhases = 0;
    m.settledCount = m.crowd->count();
    if (m.settledPhases < kSettledPhases && ++m.settledPhases == kSettledPhases &&
        m.crowd->capacity() > kInitialCrowdCapacity) {
        const int fit = std::max(kInitialCrowdCapacity, (m.crowd->count() + 16 + 63) / 64 * 64);
        if (fit < m.crowd->capacity()) resizeCrowd(fit);
    }
    if (deltaTime > 0) {
        const int steps = std::min(kMaxCrowdSteps, int(std::ceil(deltaTime / kMaxCrowdStep)));
        const float step = std::min(deltaTime / float(steps), kMaxCrowdStep);
        const int threads = m.crowd->count() < kMinParallelAgents ? 1 : crowdThreadCount();
        for (int i = 0; i < steps; ++i) m.crowd->update(step, threads);
    }
    // The write-back: the new positions, velocities, distances left and turns are worked out in a
    // parallel pass (each record and its agent written by one thread only; transforms only read),
    // then set on the transforms in record order, which is what hands out their version stamps.
    // An agent under a parent reads that parent's rotation, which an earlier record may be about
    // to change: such agents are worked out in the ordered pass, as before.
    const int threads = m.crowd->count() < kMinParallelAgents ? 1 : crowdThreadCount();
    m.crowd->forRange(m.records.size(), threads, &pass, [](void* c, std::size_t begin, std::size_t end) {
        const Pass& p = *static_cast<const Pass*>(c);
        Impl& im = *p.self->m_impl;
        for (std::size_t i = begin; i != end; ++i) {
            Record& r = im.records[i];
            r.pending = 0;
            if (r.crowdIndex < 0) continue;
            NavAgent* a = r.agent.get();
            if (!a || a->transform().parent()) continue;
            p.self->prepareWriteBack(r, *a, p.deltaTime);
            r.pending |= Record::kPrepared;
        }
    });
    for (auto& r : m.records)
        if (r.crowdIndex >= 0)
            if (NavAgent* a = r.agent.get()) {
                if (r.pending & Record::kPrepared)
                    applyWriteBack(r, *a);
                else
                    writeBack(r, *a, deltaTime);
                // A corridor the step found broken is planned again next phase.
                if (m.crowd->takeReplan(r.crowdIndex) && (a->m_hasPath || a->m_pathPending)) r.needsPath = true;
            }
}

int NavMesh::crowdThreadCount() const {
    return crowdThreads > 0 ? crowdThreads : std::min(8, std::max(1, tbb::info::default_concurrency()));
}
