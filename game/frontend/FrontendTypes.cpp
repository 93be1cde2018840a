// game/frontend/FrontendTypes.cpp
#include "game/frontend/FrontendTypes.h"

#include "game/frontend/FixedJoystick.h"

void registerFrontendTypes(TypeRegistry& r) { r.add<FixedJoystick>(); }
