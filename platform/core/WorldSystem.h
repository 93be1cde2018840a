// platform/core/WorldSystem.h — an engine service that takes part in the frame (physics, navigation,
// animation, interface, scene loading). A world creates each system the first time it is asked for
// it; systems run their phases in the order of `order()`, then of creation.
#pragma once

class World;

class WorldSystem {
public:
    explicit WorldSystem(World& world) : m_world(world) {}
    virtual ~WorldSystem() = default;
    WorldSystem(const WorldSystem&) = delete;
    WorldSystem& operator=(const WorldSystem&) = delete;

    World& world() const { return m_world; }
    /// Lower runs first within each phase.
    virtual int order() const { return 0; }

    /// One physics step of `fixedDeltaTime` seconds, after every fixedUpdate; triggers and contacts
    /// are delivered from here.
    virtual void physicsStep(float /*fixedDeltaTime*/) {}
    /// Animators and animation players advance; animation events are dispatched.
    virtual void animate(float /*deltaTime*/) {}
    /// Navigation agents move (before lateUpdate).
    virtual void navigate(float /*deltaTime*/) {}
    /// Drawing and the immediate GUI pass.
    virtual void render() {}
    /// A scene's objects were just made live (after their awake/onEnable).
    virtual void sceneLoaded() {}
    /// The very end of the frame, after deferred destroys (scene loads happen here).
    virtual void frameEnd() {}

private:
    World& m_world;
};
