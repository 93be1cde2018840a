// game/weapons/WeaponSway.h — lets the weapons lag behind the view: offsets its object against the
// touch look axes, within a limit, and lets it settle back to rest.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Vec.h"

class WeaponSway : public Component {
public:
    float amount = 0.1f;       ///< local units of offset per unit of look axis
    float maxAmount = 0.3f;    ///< limit of the offset on each axis, local units
    float smoothAmount = 6;    ///< fraction per second of the way to the target

    static void describe(TypeBuilder<WeaponSway>& t);

    /// The local rest position taken at start.
    Vec3 InitPos() const { return initPos; }

protected:
    void start() override;
    void update() override;

private:
    Vec3 initPos;
};
