// game/economy/Shop.h — one offer on a shop point (an object tagged "Shop"); the player's
// ShopDetector reads it when it looks at the point.
#pragma once
#include <string>

#include "game/economy/ShopType.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class Shop : public Component {
public:
    ShopType shopType = ShopType::AMMO;  ///< the offer
    std::string title;                   ///< first part of the offer text
    std::string description;             ///< last part of the offer text
    /// Money asked for offers whose price is not worked out from the weapon in hand (firearms and
    /// the offers without an effect).
    int price = 0;

    static void describe(TypeBuilder<Shop>& t);
};
