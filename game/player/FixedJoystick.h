// game/player/FixedJoystick.h — the on-screen joystick that stays where the layout puts it.
#pragma once
#include "platform/core/TypeFwd.h"
#include "platform/ui/JoystickBase.h"

class FixedJoystick : public JoystickBase {
public:
    static void describe(TypeBuilder<FixedJoystick>& t);
};
