// platform/navigation/NavAgent.h — the navigation agent: a component that walks its object across
// the navigation mesh to a destination, steering round obstacles and other agents.
//
// While enabled the agent belongs to its world's NavMesh, which moves it in the frame's navigation
// phase (after update, before lateUpdate) through DetourCrowd: it writes the object's position and
// turns the object toward its direction of travel at `angularSpeed`. Disabling or destroying the
// component takes the agent out of the crowd at once; from the frame world.destroy() was called
// in, it no longer moves.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Vec.h"

/// How hard an agent works to steer clear of the agents around it (costlier when higher). It is
/// used only while other agents are within reach and the agent is not on the last four radii of
/// its path. Without it agents still keep apart by pushing each other out of the way.
enum class ObstacleAvoidance { None, Low, Medium, Good, High };
ZS_ENUM_NAMES(ObstacleAvoidance, {ObstacleAvoidance::None, "None"}, {ObstacleAvoidance::Low, "Low"},
              {ObstacleAvoidance::Medium, "Medium"}, {ObstacleAvoidance::Good, "Good"},
              {ObstacleAvoidance::High, "High"});

/// Whose destination an agent asks for. Own: planned for this agent alone. Shared: a place many
/// agents head for at once (the one player a horde hunts); the mesh plans the way there once for
/// all of them (a distance field over its polygons, kept while the destination stays in its
/// polygon) and each agent follows it. The routes are as short as planned ones either way.
enum class Destination { Own, Shared };

class NavAgent : public Component {
public:
    static void describe(TypeBuilder<NavAgent>& t);

    /// Top speed along the path, metres per second.
    float speed = 3.5f;
    /// Fastest turn toward the direction of travel, degrees per second.
    float angularSpeed = 120.0f;
    /// How quickly the agent speeds up and brakes, metres per second squared.
    float acceleration = 8.0f;
    /// The agent brakes so as to stop this far (metres, along the path) from its destination.
    float stoppingDistance = 0.0f;
    /// Radius of the agent, for keeping apart from other agents (walls keep the distance the mesh
    /// was built with).
    float radius = 0.5f;
    /// Height of the agent, metres.
    float height = 2.0f;
    /// Height of the object's origin above the mesh surface, metres.
    float baseOffset = 0.0f;
    /// When true the agent brakes to a halt and stays there, keeping its path; false resumes it.
    bool isStopped = false;
    /// Whether the agent writes its object's position (false: read nextPosition() yourself).
    bool updatePosition = true;
    /// Whether the agent turns its object toward its direction of travel.
    bool updateRotation = true;
    /// Low by default: it already steers agents round each other, at a fraction of the cost of the
    /// higher levels with thousands of agents.
    ObstacleAvoidance obstacleAvoidance = ObstacleAvoidance::Low;

    /// Asks for a path to `target` (snapped to the mesh near it). A target less than a metre from
    /// the last one is followed at once by moving the end of the current path (a chased target
    /// asked for every frame); otherwise pathPending() is true until the path is computed, in this
    /// frame's navigation phase (or the next frame's when asked after it). False, with nothing
    /// changed, when the agent is not on the mesh.
    bool setDestination(Vec3 target, Destination kind = Destination::Own);
    /// The last destination asked for.
    Vec3 destination() const { return m_destination; }
    /// True from setDestination until its path is computed.
    bool pathPending() const { return m_pathPending; }
    /// True while the agent has a path to follow (also after arriving), until resetPath(), warp()
    /// or a destination that cannot be reached from where it stands.
    bool hasPath() const { return m_hasPath; }
    /// True when the current path ends short of the destination (the closest reachable point).
    bool pathPartial() const { return m_pathPartial; }
    /// Current velocity, metres per second.
    Vec3 velocity() const { return m_velocity; }
    /// Distance left along the path, metres (0 without a path). Exact once the destination is
    /// among the next few corners of the path; before that the last stretch is counted straight.
    float remainingDistance() const { return m_remainingDistance; }
    /// True while the agent stands on the navigation mesh (in the crowd).
    bool isOnNavMesh() const { return m_onNavMesh; }
    /// Where the agent is on the mesh, plus baseOffset: the object's position unless
    /// updatePosition is false.
    Vec3 nextPosition() const { return m_nextPosition; }
    /// Moves the agent (and, with updatePosition, its object) to the mesh point nearest `position`,
    /// dropping its path. False when there is no mesh near it: the agent is then off the mesh.
    bool warp(Vec3 position);
    /// Drops the path: the agent slows down and stops.
    void resetPath();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class NavMesh;

    // Kept by the NavMesh this agent is registered with.
    int m_entry = -1;  ///< index of the registration record (which owns the crowd slot)
    Vec3 m_destination;
    Vec3 m_velocity;
    Vec3 m_nextPosition;
    float m_remainingDistance = 0;
    bool m_onNavMesh = false;
    bool m_pathPending = false;
    bool m_hasPath = false;
    bool m_pathPartial = false;
    bool m_warnedOffMesh = false;
};
