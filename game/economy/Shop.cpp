// game/economy/Shop.cpp
#include "game/economy/Shop.h"

#include "platform/core/TypeRegistry.h"

// Lists the offer's data under the names it is described by; the component has no behaviour of its
// own.
void Shop::describe(TypeBuilder<Shop>& t) {
    t.name("Shop")
        .field("shopType", &Shop::shopType)
        .field("title", &Shop::title)
        .field("description", &Shop::description)
        .field("price", &Shop::price);
}
ZS_COMPONENT(Shop);
