// game/enemies/KillReward.h — what killing this zombie pays: experience and money. The wave spawner
// writes it into each zombie it releases; the weapon reads it on a kill.
#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class KillReward : public Component {
public:
    std::int32_t exp = 0;   ///< experience paid on the kill
    std::int32_t fund = 0;  ///< money paid on the kill

    static void describe(TypeBuilder<KillReward>& t);
};
