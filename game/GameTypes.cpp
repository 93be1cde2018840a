// game/GameTypes.cpp
#include "game/GameTypes.h"

#include "game/bootstrap/BootstrapTypes.h"
#include "game/frontend/FrontendTypes.h"

void registerGameTypes(TypeRegistry& registry) {
    registerBootstrapTypes(registry);
    registerFrontendTypes(registry);
}
