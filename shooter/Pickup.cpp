// shooter/Pickup.cpp
#include "shooter/Pickup.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

// Covers the two ways an item leaves the level: a drop's lifetime running out, and a player's
// collider entering the trigger. The lifetime starts only in OnSpawn, so an item that never gets
// that message has no timer from here.
void Pickup::describe(TypeBuilder<Pickup>& t) {
    t.name("Pickup")
        .field("pickupType", &Pickup::pickupType)
        .field("amount", &Pickup::amount).range(0, 1000000)
        .field("lifetime", &Pickup::lifetime)
        .handler("OnSpawn", &Pickup::OnSpawn);
}
ZS_COMPONENT(Pickup);

void Pickup::OnSpawn() {
    spawned = true;
    const Vec3 p = transform().position();
    Log::debug(fmt::format("Pickup dropped: {} ({} {}) at ({:.2f}, {:.2f}, {:.2f})", object().name,
                           enumName(pickupType), amount, p.x, p.y, p.z));
    if (lifetime > 0) world().destroy(object(), lifetime);
}

void Pickup::onTriggerEnter(Collider& other) {
    // The tag is tested on the root, so a collider on a child object of the character counts too.
    SceneObject& root = *other.object().root();
    // The pending check stops a second collider of the same character from collecting the item
    // again.
    if (!root.compareTag("Player") || object().destroyPending()) return;
    Log::debug(fmt::format("Pickup collected: {} by {}", object().name, root.name));
    // Sent before the destroy, so the receiver's Ref points to an item not yet given up.
    root.sendMessage("OnPickup", std::any(Ref<Pickup>(this)));
    world().destroy(object());
}
