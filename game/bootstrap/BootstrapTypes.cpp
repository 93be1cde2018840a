// game/bootstrap/BootstrapTypes.cpp
#include "game/bootstrap/BootstrapTypes.h"

#include "game/bootstrap/FirstPersonController.h"
#include "game/bootstrap/HealthManager.h"
#include "game/bootstrap/NetworkManager.h"
#include "game/bootstrap/Player.h"
#include "game/bootstrap/PrefabManager.h"
#include "game/bootstrap/SoundManager.h"
#include "game/bootstrap/SpriteManager.h"
#include "platform/core/TypeRegistry.h"

// Adds the component types of the level bootstrap to the registry in one chain. GlobalSoundManager
// has no header of its own among the includes, so it comes in through one of the others.
void registerBootstrapTypes(TypeRegistry& r) {
    r.add<NetworkManager>()
        .add<PrefabManager>()
        .add<SpriteManager>()
        .add<HealthManager>()
        .add<Player>()
        .add<SoundManager>()
        .add<GlobalSoundManager>()
        .add<FirstPersonController>();
}
