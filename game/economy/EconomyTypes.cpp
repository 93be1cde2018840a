// game/economy/EconomyTypes.cpp
#include "game/economy/EconomyTypes.h"

#include "game/economy/FundSystem.h"
#include "game/economy/LevelSystem.h"
#include "game/economy/RewardText.h"

void registerEconomyTypes(TypeRegistry& r) { r.add<FundSystem>().add<LevelSystem>().add<RewardText>(); }
