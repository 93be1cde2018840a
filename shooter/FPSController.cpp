// shooter/FPSController.cpp
#include "shooter/FPSController.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"
#include "shooter/ShooterInput.h"

void FPSController::describe(TypeBuilder<FPSController>& t) {
    t.name("FPSController")
        .field("walkSpeed", &FPSController::walkSpeed)
        .field("runSpeed", &FPSController::runSpeed)
        .field("crouchSpeed", &FPSController::crouchSpeed)
        .field("gravity", &FPSController::gravity);
}
ZS_COMPONENT(FPSController);

void FPSController::start() { m_controller = Ref<CharacterController>(getComponent<CharacterController>()); }

void FPSController::onDisable() { moving = running = crouched = false; }

void FPSController::update() {
    World& w = world();
    const float dt = w.clock().deltaTime();
    Vec3 input{ShooterInput::moveX(w), 0, ShooterInput::moveY(w)};
    if (input.sqrMagnitude() > 1) input = input.normalized();
    crouched = ShooterInput::crouchHeld(w);
    moving = input.sqrMagnitude() > 0.01f;
    running = moving && !crouched && ShooterInput::runHeld(w);
    const float speed = (crouched ? crouchSpeed : running ? runSpeed : walkSpeed) * moveSpeed;
    Vec3 motion = transform().transformDirection(input) * (speed * dt);
    CharacterController* cc = m_controller.get();
    if (!cc) {
        transform().setPosition(transform().position() + motion);
        grounded = true;
        return;
    }
    m_fall = grounded ? 1.0f : m_fall + gravity * dt;
    motion.y -= m_fall * dt;
    cc->move(motion);
    grounded = cc->isGrounded();
}
