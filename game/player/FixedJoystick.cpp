// game/player/FixedJoystick.cpp
#include "game/player/FixedJoystick.h"

#include "platform/core/TypeRegistry.h"

// Registers FixedJoystick on top of JoystickBase, adding no fields of its own.
void FixedJoystick::describe(TypeBuilder<FixedJoystick>& t) { t.name("FixedJoystick").base<JoystickBase>(); }
ZS_COMPONENT(FixedJoystick);
