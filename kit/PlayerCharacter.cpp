// kit/PlayerCharacter.cpp
#include "kit/PlayerCharacter.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "shooter/GameSettings.h"

namespace Fieldcraft {

// Feeds the Health base with two things: the damage factor for the difficulty level its world's
// settings hold, and healing from health pickups, which arrives through the registered OnPickup
// handler.
void PlayerCharacter::describe(TypeBuilder<PlayerCharacter>& t) {
    t.name("PlayerCharacter").base<Health>().handler("OnPickup", &PlayerCharacter::OnPickup);
}
ZS_COMPONENT(PlayerCharacter);

float PlayerCharacter::difficultyFactorOf(int level) {
    static constexpr float factors[] = {0.7f, 1.0f, 1.2f, 1.35f, 1.5f};
    if (level < 0 || level > 4) return 1.0f;
    return factors[level];
}

float PlayerCharacter::difficultyFactor() const {
    return difficultyFactorOf(GameSettings::of(world()).difficultyLevel());
}

}  // namespace Fieldcraft

namespace Fieldcraft {

void PlayerCharacter::OnPickup(Ref<Pickup> pickup) {
    const Pickup* p = pickup.get();
    // Other pickup types, and a reference that is empty or whose pickup is already destroyed,
    // change nothing.
    if (p && p->pickupType == PickupType::Health) IncrementHealth(p->amount);
}

}  // namespace Fieldcraft
