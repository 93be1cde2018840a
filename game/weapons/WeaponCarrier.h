// game/weapons/WeaponCarrier.h — what a weapon asks of the one who carries it: whether he stands on
// the ground and runs (the weapon bob), the aiming flag the weapon raises while zoomed, and the view
// kick of a shot. The first-person controller, a layer above the weapons, is the game's carrier; the
// weapons know it only through this.
#pragma once
#include "platform/core/Component.h"

class WeaponCarrier : public Component {
public:
    virtual bool IsGrounded() const = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsAiming() const = 0;
    virtual void setIsAiming(bool aiming) = 0;
    /// Kicks the view by `recoil` degrees per frame, replacing the kick under way.
    virtual void StartRecoil(float recoil) = 0;
};
