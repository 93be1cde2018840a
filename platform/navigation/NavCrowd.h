// platform/navigation/NavCrowd.h — private to platform/navigation: a DetourCrowd that can grow and
// that takes paths computed outside it.
//
// dtCrowd fixes its number of agent slots when it is made, so growing means a bigger crowd that
// adopts every agent of the old one with its whole state (position, velocity, corridor), which
// renumbers the agents: callers keep crowd indices only in their registration records and rewrite
// them from the map adopt() returns.
//
// dtCrowd plans paths itself through a queue that does a few hundred search steps per update in
// total, so with many agents asking at once a path can take many frames. Agents here need their
// path the frame they asked for it, so the navigation mesh computes it with its own query and
// hands it over with setPath(), targeting the corridor's own end; the crowd then only follows,
// steers and avoids. setPath() writes the agent's corridor and target fields, which dtCrowd
// exposes for exactly this kind of use (they are what its own path queue writes on completion).
#pragma once
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>

class NavCrowd {
public:
    /// The longest corridor (in polygons) an agent can hold; dtCrowd's own limit.
    static constexpr int kMaxPath = 256;

    /// A crowd of `capacity` slots on `mesh` (which must outlive it). Null when Detour cannot make
    /// it (out of memory).
    static std::unique_ptr<NavCrowd> create(dtNavMesh& mesh, float maxAgentRadius, int capacity);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    int capacity() const { return m_capacity; }
    int count() const { return m_count; }
    bool full() const { return m_count >= m_capacity; }
    float maxAgentRadius() const { return m_maxAgentRadius; }

    /// A new agent at a point on the mesh; -1 when the crowd is full.
    int add(const float* position, const dtCrowdAgentParams& params);
    /// Moves an agent of another crowd (on the same mesh) here with all its state; -1 when full.
    int adopt(const dtCrowdAgent& agent);
    void remove(int index);

    const dtCrowdAgent& agent(int index) const { return *m_crowd->getAgent(index); }
    dtCrowdAgent& editableAgent(int index) { return *m_crowd->getEditableAgent(index); }
    void setParams(int index, const dtCrowdAgentParams& params) { m_crowd->updateAgentParameters(index, &params); }
    const dtQueryFilter& filter() const { return *m_crowd->getFilter(0); }

    /// Gives an agent a path: the corridor `path` (starting at the agent's polygon, at most
    /// kMaxPath - 1 polygons) leading to `corridorEnd`, for the request (targetRef, targetPos);
    /// a request other than the corridor's own end makes the crowd plan the rest itself later.
    /// `partial` when the corridor ends short of the request.
    void setPath(int index, dtPolyRef targetRef, const float* targetPos, const dtPolyRef* path, int pathCount,
                 const float* corridorEnd, bool partial);
    /// Moves the end of an agent's current path a little (a moving destination), walking the
    /// mesh surface from the old end. False, leaving the path unusable, when the new point cannot
    /// be reached that way: plan the path again then.
    bool moveTarget(int index, const float* targetPos, dtNavMeshQuery& query);
    /// Drops an agent's path; it slows down and stops.
    void resetPath(int index) { m_crowd->resetMoveTarget(index); }

    void update(float deltaTime) { m_crowd->update(deltaTime, nullptr); }

private:
    NavCrowd() = default;

    dtCrowd* m_crowd = nullptr;
    int m_capacity = 0;
    int m_count = 0;
    float m_maxAgentRadius = 0;
};
