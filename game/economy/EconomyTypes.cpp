// game/economy/EconomyTypes.cpp
#include "game/economy/EconomyTypes.h"

#include "game/economy/BoxPicker.h"
#include "game/economy/FundSystem.h"
#include "game/economy/KillCounterScript.h"
#include "game/economy/LevelSystem.h"
#include "game/economy/RewardText.h"
#include "game/economy/Shop.h"
#include "platform/core/TypeRegistry.h"

// Registers the economy's component types in one chain, each add returning something the next can
// be called on. The registry stays with the caller.
void registerEconomyTypes(TypeRegistry& r) {
    r.add<FundSystem>()
        .add<LevelSystem>()
        .add<RewardText>()
        .add<Shop>()
        .add<KillCounterScript>()
        .add<BoxPicker>();
}
