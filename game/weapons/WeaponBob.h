// game/weapons/WeaponBob.h — the walking bob of the weapon in hand: a figure-of-eight around a
// centre (the rest position, or the aim position while aiming) while the player moves on the ground.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class WeaponCarrier;

class WeaponBob : public Component {
public:
    /// The bob's centre, local x and y; the aiming step moves it to the aim position.
    float xOffset = 0;
    float yOffset = 0;
    /// Gives the grounded, running and aiming states.
    Ref<WeaponCarrier> controller;

    /// 2π as the bob wraps its phase (32-bit float).
    static constexpr float kTwoPi = 6.2831855f;

    static void describe(TypeBuilder<WeaponBob>& t);

    /// Puts the centre back on the position taken at start.
    void Reset();
    /// Bob phase, radians.
    float Timer() const { return timer; }

protected:
    void start() override;
    void update() override;

private:
    float timer = 0;
    float bobbingSpeed = 0.1f;   ///< phase per frame (not per second)
    float bobbingAmount = 0.3f;  ///< local units
    float xInit = 0;
    float yInit = 0;
};
