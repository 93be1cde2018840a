// shooter/FPSController.cpp
#include "shooter/FPSController.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"
#include "shooter/ShooterInput.h"

// Each update turns the input axes into a displacement for the capsule and publishes the movement
// flags in the world's PlayerMotion. The speed factor comes back the same way, so the character
// stands still while that factor is 0.
void FPSController::describe(TypeBuilder<FPSController>& t) {
    t.name("FPSController")
        .field("walkSpeed", &FPSController::walkSpeed)
        .field("runSpeed", &FPSController::runSpeed)
        .field("crouchSpeed", &FPSController::crouchSpeed)
        .field("gravity", &FPSController::gravity);
}
ZS_COMPONENT(FPSController);

PlayerMotion& FPSController::motion(World& world) { return world.system<PlayerMotion>(); }

void FPSController::start() { m_controller = Ref<CharacterController>(getComponent<CharacterController>()); }

// No update runs while disabled, so flags left set would keep reporting movement to their readers.
void FPSController::onDisable() {
    PlayerMotion& m = motion(world());
    m.moving = m.running = m.crouched = false;
}

void FPSController::update() {
    World& w = world();
    PlayerMotion& m = motion(w);
    const float dt = w.clock().deltaTime();
    Vec3 input{ShooterInput::moveX(w), 0, ShooterInput::moveY(w)};
    // A diagonal (1, 1) has length 1.41 and would be faster than straight ahead; shorter input
    // keeps its length for slow walking.
    if (input.sqrMagnitude() > 1) input = input.normalized();
    m.crouched = ShooterInput::crouchHeld(w);
    m.moving = input.sqrMagnitude() > 0.01f;
    m.running = m.moving && !m.crouched && ShooterInput::runHeld(w);
    const float speed = (m.crouched ? crouchSpeed : m.running ? runSpeed : walkSpeed) * m.moveSpeed;
    Vec3 motion = transform().transformDirection(input) * (speed * dt);
    CharacterController* cc = m_controller.get();
    if (!cc) {
        transform().setPosition(transform().position() + motion);
        m.grounded = true;
        return;
    }
    // m_fall is the downward speed. On the ground it restarts at 1, not 0, so each move still
    // presses the capsule down; in the air, gravity 20 and dt 0.05 take it from 1 to 2.
    m_fall = m.grounded ? 1.0f : m_fall + gravity * dt;
    motion.y -= m_fall * dt;
    cc->move(motion);
    m.grounded = cc->isGrounded();
}
