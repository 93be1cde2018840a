// platform/navigation/NavMesh.h — the world's navigation mesh and the crowd of agents walking it.
//
// A WorldSystem (world.system<NavMesh>()). It is built with Recast when a scene loads, from the
// active, enabled static colliders marked navigationStatic (colliders on rigid bodies, triggers
// and character controllers never count), with the settings of the scene's first NavMeshSettings
// component (defaults without one); rebuild() does it again on demand and build() takes triangles
// directly. A world that never had either gets its mesh from its colliders the first time it is
// needed (a frame, a query, an agent's destination).
//
// Each frame's navigation phase first computes every path asked for since the last one (a
// destination less than a metre from the last is followed at once instead, see
// NavAgent::setDestination), then moves all agents one crowd step (NavCrowd: DetourCrowd's step,
// its passes over the agents spread over crowdThreads threads) and writes their objects' positions
// and headings on the calling thread. A build spreads its tiles over threads too (buildThreads).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/WorldSystem.h"
#include "platform/math/Vec.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMeshBuildSettings.h"

class NavMeshBuilder;

class NavMesh : public WorldSystem {
public:
    explicit NavMesh(World& world);
    ~NavMesh() override;

    /// What the current mesh is made of.
    struct Stats {
        int triangles = 0;  ///< input triangles
        int tiles = 0;
        int polygons = 0;
        int vertices = 0;
        Vec3 boundsMin;  ///< of the input geometry
        Vec3 boundsMax;
        double buildMs = 0;  ///< wall time of the last build, milliseconds
    };
    /// Where a straight walk along the mesh stopped.
    struct Hit {
        Vec3 position;   ///< on the mesh
        Vec3 normal;     ///< of the mesh edge that stopped the walk (horizontal, pointing back)
        float distance;  ///< from the start, metres
    };

    // ---- building ----
    /// Builds from the world's navigation colliders and settings (see the file comment). False,
    /// with one error line and no mesh, when the build fails.
    bool rebuild();
    /// Builds from triangles (three indices each into `vertices`, world space; either winding).
    bool build(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
               const NavMeshBuildSettings& settings);
    /// Drops the mesh; agents leave the crowd (they stay registered and rejoin the next mesh).
    void clear();
    bool hasMesh() const;
    /// The settings of the current (or last attempted) build.
    const NavMeshBuildSettings& settings() const;
    const Stats& stats() const;
    /// Threads the build may use (0: one per core, at most 8). The result does not depend on it.
    int buildThreads = 0;
    /// Threads the crowd step may use (0: one per core, at most 8; 1: the calling thread only);
    /// a crowd of fewer than 768 agents always steps on the calling thread. Agents move the same
    /// whatever it is.
    int crowdThreads = 0;
    /// Whether builds read and write baked meshes in the user's cache folder
    /// ($XDG_CACHE_HOME/zsiege/navmesh): a level seen before loads without building its mesh. A
    /// damaged or stale file is built again, with one warning.
    bool useCache = true;

    // ---- queries (all build the mesh first if the world never had one) ----
    /// The corners of the shortest path from the mesh point nearest `from` to the one nearest
    /// `to`, both ends included; empty when either is not near the mesh. When `to` cannot be
    /// reached the path leads to the closest reachable point and `complete` (if given) is false.
    /// `kind` Shared follows the shared distance field toward `to` (what agents given a shared
    /// destination walk) instead of searching.
    std::vector<Vec3> findPath(Vec3 from, Vec3 to, bool* complete = nullptr, Destination kind = Destination::Own) const;
    /// The mesh point nearest `point` if one lies within `maxDistance` metres.
    std::optional<Vec3> samplePosition(Vec3 point, float maxDistance) const;
    /// Walks straight along the mesh from (the mesh point under) `from` toward `to`: true when
    /// the mesh's edge stops the walk before `to`, with where in `hit`. A `from` off the mesh
    /// stops at once (hit at `from`, distance 0).
    bool raycast(Vec3 from, Vec3 to, Hit* hit = nullptr) const;
    /// True when the mesh passes within `tolerance` metres of `point`.
    bool isOnMesh(Vec3 point, float tolerance = 0.25f) const;
    /// Counts, bounds, build time and agents, for tests and bug reports.
    std::string debugDump() const;
    /// The polygons' edges as pairs of points, world space (the debug overlay draws them).
    std::vector<Vec3> debugEdges() const;

    // ---- agents ----
    /// Agents in the crowd (registered agents that stand on the mesh).
    int agentCount() const;
    /// Agent slots of the current crowd; it grows (doubling) when more agents join.
    int crowdCapacity() const;
    /// Registered (enabled) agents, on the mesh or not.
    int registeredAgents() const;

    void navigate(float deltaTime) override;
    void sceneLoaded() override;

private:
    friend class NavAgent;
    void add(NavAgent& agent);
    void remove(NavAgent& agent);
    bool setDestination(NavAgent& agent, Vec3 target, Destination kind);
    bool warp(NavAgent& agent, Vec3 position);
    void resetPath(NavAgent& agent);

    struct Impl;
    struct Record;
    bool buildFrom(const NavMeshBuilder& builder, const NavMeshBuildSettings& settings);
    void dropMesh();
    void attachMesh();
    void ensureBuilt() const;
    bool place(Record& record, NavAgent& agent, Vec3 position);
    void leaveCrowd(Record& record, NavAgent& agent);
    void resizeCrowd(int capacity);
    void computePath(Record& record, NavAgent& agent);
    bool followMovedDestination(Record& record, NavAgent& agent, const float* end);
    void syncParams(Record& record, const NavAgent& agent);
    void keepFollowing(Record& record, NavAgent& agent, float deltaTime);
    void writeBack(Record& record, NavAgent& agent, float deltaTime);
    void prepareWriteBack(Record& record, NavAgent& agent, float deltaTime) const;
    void applyWriteBack(Record& record, NavAgent& agent);
    int crowdThreadCount() const;

    std::unique_ptr<Impl> m_impl;
};
