// platform/core/WorldSystem.h — an engine service that takes part in the frame (physics, navigation,
// animation, interface, scene loading). A world creates each system the first time it is asked for
// it; systems run their phases in the order of `order()`, then of creation.
#pragma once

class World;

/// Where a system runs within each phase, earliest first; systems of one rank run in the order the
/// world created them. Every rank a system uses is here, so the whole order reads in one place.
enum class SystemOrder : int {
    /// Probes that time a whole phase (the benches' phase clocks) run before and after the rest.
    Earliest = -1000000,
    /// Physics, navigation, animation, sound, and the drawable state the window's renderer reads.
    Default = 0,
    /// The player's options (the camera and the volume) and the ads' screens, before the interface
    /// so that the frame drawn already shows them.
    Settings = 50,
    /// The minimap's marks, after the map's own drawing and before the interface on top of it.
    MapMarks = 90,
    /// The interface and its immediate GUI pass, above everything the world draws.
    Interface = 100,
    /// Scene changes, last in every phase: a scene loads at the end of a frame the others finished.
    SceneChanges = 1000,
    /// Systems that only hold a world's state for its components (the player's published motion,
    /// the weapon view in hand, the running loops, the ads' one instance) and do nothing in a
    /// phase: after everything, so one first asked for in the middle of a phase joins at the end
    /// and pushes no system still to run.
    StateOnly = 2000,
    Latest = 1000000,
};

class WorldSystem {
public:
    explicit WorldSystem(World& world) : m_world(world) {}
    virtual ~WorldSystem() = default;
    WorldSystem(const WorldSystem&) = delete;
    WorldSystem& operator=(const WorldSystem&) = delete;

    World& world() const { return m_world; }
    /// Earlier ranks run first within each phase.
    virtual SystemOrder order() const { return SystemOrder::Default; }

    /// One physics step of `fixedDeltaTime` seconds, after every fixedUpdate; triggers and contacts
    /// are delivered from here.
    virtual void physicsStep(float /*fixedDeltaTime*/) {}
    /// Animators and animation players advance; animation events are dispatched.
    virtual void animate(float /*deltaTime*/) {}
    /// Navigation agents move (before lateUpdate).
    virtual void navigate(float /*deltaTime*/) {}
    /// What follows the frame's game code advances by the frame's scaled time (the particle
    /// clocks), after every lateUpdate: drawing then only reads it.
    virtual void simulate(float /*deltaTime*/) {}
    /// Drawing and the immediate GUI pass.
    virtual void render() {}
    /// A scene's objects were just made live (after their awake/onEnable).
    virtual void sceneLoaded() {}
    /// The very end of the frame, after deferred destroys (scene loads happen here).
    virtual void frameEnd() {}

private:
    World& m_world;
};
