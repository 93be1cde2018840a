// game/enemies/KillReward.cpp
#include "game/enemies/KillReward.h"

#include "platform/core/TypeRegistry.h"

// Lists both payout amounts by name; each stays zero unless something sets it.
void KillReward::describe(TypeBuilder<KillReward>& t) {
    t.name("KillReward").field("exp", &KillReward::exp).field("fund", &KillReward::fund);
}
ZS_COMPONENT(KillReward);
