// game/economy/ShopType.h — the kinds of offer a shop point makes.
#pragma once
#include "platform/core/TypeFwd.h"

/// What a shop point sells: ammunition for the weapon in hand, a firearm, or an upgrade of the
/// weapon in hand. Stored as a 32-bit value in scene files by name.
enum class ShopType : int {
    AMMO = 0,
    WEAPON_MP5K = 1,
    WEAPON_AKM = 2,
    WEAPON_M870 = 3,
    UPGRADE_DAMAGE = 4,
    UPGRADE_MAGAZINE = 5,
    UPGRADE_MAX_AMMO = 6,
    UPGRADE_RANGE = 7,
    UPGRADE_RECOIL = 8,
    UPGRADE_RELOAD = 9,
    UPGRADE_STEADY = 10,
};
ZS_ENUM_NAMES(ShopType, {ShopType::AMMO, "AMMO"}, {ShopType::WEAPON_MP5K, "WEAPON_MP5K"},
              {ShopType::WEAPON_AKM, "WEAPON_AKM"}, {ShopType::WEAPON_M870, "WEAPON_M870"},
              {ShopType::UPGRADE_DAMAGE, "UPGRADE_DAMAGE"}, {ShopType::UPGRADE_MAGAZINE, "UPGRADE_MAGAZINE"},
              {ShopType::UPGRADE_MAX_AMMO, "UPGRADE_MAX_AMMO"}, {ShopType::UPGRADE_RANGE, "UPGRADE_RANGE"},
              {ShopType::UPGRADE_RECOIL, "UPGRADE_RECOIL"}, {ShopType::UPGRADE_RELOAD, "UPGRADE_RELOAD"},
              {ShopType::UPGRADE_STEADY, "UPGRADE_STEADY"});
