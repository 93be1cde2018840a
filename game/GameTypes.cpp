// game/GameTypes.cpp
#include "game/GameTypes.h"

#include "game/ads/AdvertisingTypes.h"
#include "game/bootstrap/BootstrapTypes.h"
#include "game/economy/EconomyTypes.h"
#include "game/enemies/EnemiesTypes.h"
#include "game/frontend/FrontendTypes.h"
#include "game/player/PlayerTypes.h"
#include "game/services/ServicesTypes.h"
#include "game/weapons/WeaponsTypes.h"
#include "platform/core/TypeRegistry.h"

// Fills the given registry by passing it in turn to the registration function of each game area,
// from services and player through weapons and economy to advertising. Nothing is kept here; the
// registry stays with the caller.
void registerGameTypes(TypeRegistry& registry) {
    registerServicesTypes(registry);
    registerPlayerTypes(registry);
    registerBootstrapTypes(registry);
    registerFrontendTypes(registry);
    registerWeaponsTypes(registry);
    registerEconomyTypes(registry);
    registerEnemiesTypes(registry);
    registerAdvertisingTypes(registry);
}
