// platform/navigation/NavCrowd.cpp
#include "platform/navigation/NavCrowd.h"

#include <DetourCommon.h>

std::unique_ptr<NavCrowd> NavCrowd::create(dtNavMesh& mesh, float maxAgentRadius, int capacity) {
    std::unique_ptr<NavCrowd> c(new NavCrowd());
    c->m_crowd = dtAllocCrowd();
    if (!c->m_crowd || !c->m_crowd->init(capacity, maxAgentRadius, &mesh)) return nullptr;
    c->m_capacity = capacity;
    c->m_maxAgentRadius = maxAgentRadius;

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
    return c;
}

NavCrowd::~NavCrowd() { dtFreeCrowd(m_crowd); }

int NavCrowd::add(const float* position, const dtCrowdAgentParams& params) {
    if (full()) return -1;
    const int index = m_crowd->addAgent(position, &params);
    if (index >= 0) ++m_count;
    return index;
}

int NavCrowd::adopt(const dtCrowdAgent& old) {
    const int index = add(old.npos, old.params);
    if (index < 0) return -1;
    dtCrowdAgent& ag = *m_crowd->getEditableAgent(index);
    ag.corridor.reset(old.corridor.getFirstPoly(), old.npos);
    ag.corridor.setCorridor(old.corridor.getTarget(), old.corridor.getPath(), old.corridor.getPathCount());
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
    if (index < 0 || index >= m_capacity || !m_crowd->getAgent(index)->active) return;
    m_crowd->removeAgent(index);
    --m_count;
}

void NavCrowd::setPath(int index, dtPolyRef targetRef, const float* targetPos, const dtPolyRef* path, int pathCount,
                       const float* corridorEnd, bool partial) {
    dtCrowdAgent& ag = *m_crowd->getEditableAgent(index);
    ag.corridor.setCorridor(corridorEnd, path, pathCount);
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
    // The walk stops at walls: only a point reached in full is the new destination.
    if (dtVdist2DSqr(ag.corridor.getTarget(), targetPos) > 1e-6f) return false;
    ag.targetRef = ag.corridor.getLastPoly();
    dtVcopy(ag.targetPos, ag.corridor.getTarget());
    return true;
}
