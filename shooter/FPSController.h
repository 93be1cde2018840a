// shooter/FPSController.h — the shooter framework's character controller: walks, runs and
// crouches a capsule on the move axes, at a speed scaled by the factor the weapon in hand publishes.
// Its movement flags are class-wide: the weapon view reads them without knowing the character.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class CharacterController;

class FPSController : public Component {
public:
    float walkSpeed = 4;     ///< metres per second
    float runSpeed = 7;
    float crouchSpeed = 2;
    float gravity = 20;      ///< metres per second²

    static void describe(TypeBuilder<FPSController>& t);

    /// Class-wide flags of the (one) player character.
    static inline bool moving = false;
    static inline bool running = false;
    static inline bool grounded = true;
    static inline bool crouched = false;
    /// Factor on every speed, published by the weapon view in hand (0 until one is enabled).
    static inline float moveSpeed = 0;

protected:
    void start() override;
    void update() override;
    void onDisable() override;

private:
    Ref<CharacterController> m_controller;
    float m_fall = 0;
};
