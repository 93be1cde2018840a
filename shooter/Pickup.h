// shooter/Pickup.h — an item lying in the level (ammunition, a medkit) that a character
// collects by walking into it. Dropped items are told "OnSpawn" when they appear.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

enum class PickupType : std::uint8_t { Health, Ammo, Weapon };
ZS_ENUM_NAMES(PickupType, {PickupType::Health, "Health"}, {PickupType::Ammo, "Ammo"},
              {PickupType::Weapon, "Weapon"});

class Pickup : public Component {
public:
    PickupType pickupType = PickupType::Health;
    int amount = 25;            ///< health points or rounds given
    float lifetime = 30;        ///< seconds a dropped item stays; 0 means forever
    bool spawned = false;       ///< set once "OnSpawn" arrived (a drop rather than a placed item)

    static void describe(TypeBuilder<Pickup>& t);

    /// A drop arrived: logs it and starts its lifetime.
    void OnSpawn();

protected:
    /// A character (tag "Player") walking in collects it: "OnPickup" goes to the character's root
    /// with this component, and the item goes away.
    void onTriggerEnter(Collider& other) override;
};
