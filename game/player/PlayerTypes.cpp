// game/player/PlayerTypes.cpp
#include "game/player/PlayerTypes.h"

#include "game/player/FirstPersonController.h"
#include "game/player/FixedJoystick.h"
#include "game/player/Player.h"
#include "platform/core/TypeRegistry.h"

// Adds the player's three component types to the given registry through one chained call, in the
// order written.
void registerPlayerTypes(TypeRegistry& r) {
    r.add<Player>()
        .add<FirstPersonController>()
        .add<FixedJoystick>();
}
