// kit/PlayerCharacter.h — the shooter framework's player character: a Health that counts as the
// player and takes damage scaled by the difficulty level.
#pragma once
#include "kit/Health.h"
#include "shooter/Pickup.h"

namespace Fieldcraft {

class PlayerCharacter : public Health {
public:
    static void describe(TypeBuilder<PlayerCharacter>& t);

    /// The damage factor of a difficulty level: 0.7, 1, 1.2, 1.35, 1.5 for 0 to 4; 1 for others.
    static float difficultyFactorOf(int level);

    bool isPlayer() const override { return true; }
    /// A health pickup walked into heals by its amount.
    void OnPickup(Ref<Pickup> pickup);
    float difficultyFactor() const override;
};

}  // namespace Fieldcraft
