// game/services/ServicesTypes.cpp
#include "game/services/ServicesTypes.h"

#include "game/services/HealthManager.h"
#include "game/services/PrefabManager.h"
#include "game/services/SoundManager.h"
#include "game/services/SpriteManager.h"
#include "platform/core/TypeRegistry.h"

// Adds the five service component types to the registry in one chain. OneShotPlayer, the shared
// base of the two sound managers, is not added itself.
void registerServicesTypes(TypeRegistry& r) {
    r.add<PrefabManager>()
        .add<SpriteManager>()
        .add<HealthManager>()
        .add<SoundManager>()
        .add<GlobalSoundManager>();
}
