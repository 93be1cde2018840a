// shooter/AmmoBackpack.cpp
#include "shooter/AmmoBackpack.h"

#include "platform/core/TypeRegistry.h"
#include "platform/math/MathUtil.h"
#include "shooter/Pickup.h"

// Keeps spare rounds in a list indexed by ammunition kind: reading a bad index gives zero,
// setCount grows the list, and an ammunition pickup tops up the first entry.
void AmmoBackpack::describe(TypeBuilder<AmmoBackpack>& t) {
    // Each reserve is summed with magazines and pickups: kept far from the top of an int.
    t.name("AmmoBackpack").field("ammo", &AmmoBackpack::ammo).range(0, 1000000).handler("OnPickup", &AmmoBackpack::OnPickup);
}
ZS_COMPONENT(AmmoBackpack);

int AmmoBackpack::count(int index) const {
    if (index < 0 || index >= int(ammo.size())) return 0;
    return ammo[std::size_t(index)];
}

void AmmoBackpack::setCount(int index, int rounds) {
    if (index < 0) return;
    // With one reserve, setCount(3, 10) makes four, and the new ones at 1 and 2 hold 0.
    if (index >= int(ammo.size())) ammo.resize(std::size_t(index) + 1, 0);
    ammo[std::size_t(index)] = rounds;
}

void AmmoBackpack::OnPickup(Ref<Pickup> pickup) {
    const Pickup* p = pickup.get();
    // An empty list ignores the pickup, because this path does not create reserve 0.
    if (!p || p->pickupType != PickupType::Ammo || ammo.empty()) return;
    ammo[0] = addSat(ammo[0], p->amount);
}
