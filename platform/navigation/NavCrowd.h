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
//
// dtCrowd stores the agents, but update() is this class's own step: the same phases as
// dtCrowd::update (path checks, topology, neighbours, corners, steering, avoidance, integration,
// overlap resolution, moving along the mesh), each a pass over the agents in which an agent writes
// only its own state and reads its neighbours' state from earlier passes. So a pass can run on
// several threads (oneTBB, one Detour query and avoidance query per thread) and the result is the
// same bit for bit whatever the number of threads or their scheduling. Integration writes to
// buffers while others still read the old velocities, and overlap resolution reads the positions
// of the previous iteration from one buffer and writes the next into another.
// Neighbours come from a grid of this class's own (NavNeighbourGrid) rather than Detour's
// proximity grid, whose query stops at 32 agents (in a dense pack, before the nearest) and checks
// each for duplicates one by one. An agent keeps the same neighbours in the same order as
// dtCrowd would wherever Detour's query held everyone in range.
// Detour's own path queue is never used (paths come from setPath()); an agent whose corridor
// became invalid is flagged for a new path (takeReplan()) instead.
#pragma once
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/WorkArena.h"
#include "platform/navigation/NavNeighbourGrid.h"

class NavCrowd {
public:
    /// The longest path (in polygons) planned for an agent; dtCrowd's own limit.
    static constexpr int kMaxPath = 256;
    /// Polygons an agent's corridor holds. dtCrowd gives every slot room for kMaxPath (1 KB, used
    /// or not, for each of thousands of slots); the navigation mesh hands agents a few polygons
    /// of their path at a time, and Detour's own edits of a corridor keep within its room.
    static constexpr int kCorridorCapacity = 64;

    /// A crowd of `capacity` slots on `mesh` (which must outlive it). Null when Detour cannot make
    /// it (out of memory).
    /// Its parallel passes run in `arena` (a world's, which must outlive it) or, without one, in
    /// an arena of its own.
    static std::unique_ptr<NavCrowd> create(dtNavMesh& mesh, float maxAgentRadius, int capacity,
                                            WorkArena* arena = nullptr);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    /// The capacity a full crowd grows to: a quarter more, in whole blocks of 64. Every slot holds
    /// Detour's agent record and a corridor buffer of kCorridorCapacity polygons (0.9 KB used or not), so
    /// doubling would leave up to half of a large crowd's memory idle; adopting the agents into
    /// the bigger crowd costs little next to the steps in between.
    static int grownCapacity(int capacity) { return (capacity + std::max(capacity / 4, 1) + 63) / 64 * 64; }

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

    /// Calls `fn(context, begin, end)` over [0, n) in ranges, on up to `threads` threads (the
    /// crowd step's oneTBB arena; the calling thread alone for one thread or a small n), and
    /// returns once all have run. For the navigation phase's passes over its records beside the
    /// step: each call must write only the items of its range.
    void forRange(std::size_t n, int threads, void* context, void (*fn)(void*, std::size_t, std::size_t));

    /// Gives an agent a path: the corridor `path` (starting at the agent's polygon; polygons past
    /// kCorridorCapacity are dropped) leading to `corridorEnd`, for the request (targetRef, targetPos);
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

    /// One step of every agent, on up to `threads` threads (1: on the calling thread only).
    void update(float deltaTime, int threads = 1);
    /// Detour's own dtCrowd::update, single-threaded: what update() computes too (kept to check it).
    void updateWithDetour(float deltaTime) { m_crowd->update(deltaTime, nullptr); }
    /// True once after a step found the agent's corridor invalid (the mesh changed under it):
    /// it needs a new path from setPath().
    bool takeReplan(int index);

    /// An update flag of this crowd's own (dtCrowd leaves the bit alone): the agent plans its
    /// avoidance only every other step, alternating with the agents of the other parity of
    /// slot, and in between keeps the velocity it chose (no faster than it now wants to go). For
    /// agents in a throng, whose avoidance costs the most and whose choice changes little in
    /// 1/60 s; their overlaps are still resolved every step.
    static constexpr unsigned char kAvoidEveryOtherStep = 0x40;

private:
    NavCrowd() = default;
    struct Scratch;
    template <class F>
    void forEachAgent(F&& f);
    void validatePaths(int slot, float dt, Scratch& s);
    void optimizeTopology(float dt);
    void senseAndSteer(int slot, Scratch& s);
    void planVelocity(int slot, Scratch& s);
    void fillGrid();
    void neighboursInDetoursOrder(int slot, Scratch& s);

    dtCrowd* m_crowd = nullptr;
    dtNavMesh* m_mesh = nullptr;
    NavNeighbourGrid m_grid;
    dtObstacleAvoidanceParams m_avoidance[8]{};
    std::vector<int> m_active;            ///< slots of the active agents, in slot order
    std::vector<float> m_pos[2];          ///< overlap resolution: positions by slot, two iterations
    std::vector<float> m_vel;             ///< velocities by slot, integrated, until the first round
    std::vector<unsigned char> m_replan;  ///< by slot
    std::vector<std::unique_ptr<Scratch>> m_scratch;
    std::unique_ptr<WorkArena> m_ownArena;  ///< when no world's arena was given
    WorkArena* m_arena = nullptr;
    int m_threads = 1;  ///< of the current step
    unsigned m_steps = 0;  ///< steps taken (the parity of kAvoidEveryOtherStep)
    int m_capacity = 0;
    int m_count = 0;
    float m_maxAgentRadius = 0;
};
