// shooter/FPSController.h — the shooter framework's character controller: walks, runs and
// crouches a capsule on the move axes, at a speed scaled by the factor the weapon in hand publishes.
// Its movement flags are published per world: the weapon view reads them without knowing the
// character, and a world has one player character.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/core/WorldSystem.h"

class CharacterController;

/// The player character's movement as its controller publishes it, and the speed factor the
/// weapon view in hand publishes for the controller. One per world.
class PlayerMotion : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    /// After every engine system: it takes part in no phase, and one made during a phase (a scene
    /// loaded at the frame's end) is appended instead of shifting the systems still to run.
    SystemOrder order() const override { return SystemOrder::StateOnly; }

    bool moving = false;
    bool running = false;
    bool grounded = true;
    bool crouched = false;
    /// Factor on every speed, published by the weapon view in hand (0 until one is enabled).
    float moveSpeed = 0;
};

class FPSController : public Component {
public:
    float walkSpeed = 4;     ///< metres per second
    float runSpeed = 7;
    float crouchSpeed = 2;
    float gravity = 20;      ///< metres per second²

    static void describe(TypeBuilder<FPSController>& t);

    /// The world's published movement (made on first use).
    static PlayerMotion& motion(World& world);

protected:
    void start() override;
    void update() override;
    void onDisable() override;

private:
    Ref<CharacterController> m_controller;
    float m_fall = 0;
};
