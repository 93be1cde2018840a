// game/weapons/ShopDetector.cpp
#include "game/weapons/ShopDetector.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/economy/FundSystem.h"
#include "game/economy/Shop.h"
#include "game/services/SoundManager.h"
#include "game/weapons/WeaponBase.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
// Runs the shop from the player's view. Every frame a ray looks for a shop point, the offer is
// priced for the weapon in hand and written to the label, and only then is the buy button read. A
// purchase passes the money check first, then changes the weapon, and is charged last, so a
// refused one costs nothing. Refusals go to a second label that a timed routine clears.
constexpr const char* kShopTextPath = "UI/InGameUI/Info/ShopText";
constexpr const char* kWarningTextPath = "UI/InGameUI/Info/WarningText";
constexpr const char* kFullyUpgraded = "Your weapon is fully upgraded.";
// Levels count purchases made, from 0 to 10. The last sale happens at level 9, which the label
// offers as Lv10.
constexpr int kMaxUpgradeLevel = 10;

// An absent object or component gives an empty Ref, which later label writes test for and skip.
Ref<TextLabel> labelAt(World& world, const char* path) {
    SceneObject* o = world.findPath(path);
    return o ? o->getComponent<TextLabel>() : nullptr;
}

/// The level field an upgrade offer raises, or nullptr for offers that are not levelled.
int* upgradeLevel(WeaponBase& wb, ShopType type) {
    // The pointer aims into the weapon itself, so incrementing through it raises the real level. A
    // non-null result also makes update use the upgrade price and label. A new levelled offer
    // needs a case here and one in the purchase switch.
    switch (type) {
        case ShopType::UPGRADE_DAMAGE: return &wb.upgradeDamage;
        case ShopType::UPGRADE_RECOIL: return &wb.upgradeRecoil;
        case ShopType::UPGRADE_RELOAD: return &wb.upgradeReload;
        default: return nullptr;
    }
}
}  // namespace

void ShopDetector::describe(TypeBuilder<ShopDetector>& t) {
    t.name("ShopDetector")
        .field("shootPoint", &ShopDetector::shootPoint)
        .field("detectRange", &ShopDetector::detectRange)
        .field("shopText", &ShopDetector::shopText)
        .field("warningText", &ShopDetector::warningText)
        .field("purchasedSound", &ShopDetector::purchasedSound);
}
ZS_COMPONENT(ShopDetector);

// Ammunition is priced by weapon, so the shop point's own price is not used for it.
int ShopDetector::GetAmmoPrice(Weapon weapon) {
    switch (weapon) {
        case Weapon::Glock: return 90;
        case Weapon::AKM: return 250;
        case Weapon::MP5K: return 150;
        case Weapon::M870: return 200;
        default: return 100;
    }
}

// The price grows linearly with the level: Glock at level 0 costs 50 × 1 = 50, AKM at level 2
// costs 150 × 3 = 450. M870 has no case and uses the base of 100.
int ShopDetector::GetUpgradePrice(Weapon weapon, int upgraded) {
    int base = 100;
    switch (weapon) {
        case Weapon::Glock: base = 50; break;
        case Weapon::AKM: base = 150; break;
        case Weapon::MP5K: base = 75; break;
        default: break;
    }
    return base * (upgraded + 1);
}

void ShopDetector::UpgradeWeapon(WeaponBase& weaponBase, ShopType upgradeType) {
    if (int* level = upgradeLevel(weaponBase, upgradeType)) ++*level;
}

void ShopDetector::start() {
    // Replaces whatever the described label fields held before, even with nothing when the lookup
    // fails.
    shopText = labelAt(world(), kShopTextPath);
    warningText = labelAt(world(), kWarningTextPath);
    // A player can still buy without the labels (nothing shows), so their absence is only noted.
    if (!shopText) Log::debug(fmt::format("{}: no shop label at {}", logName(), kShopTextPath));
    if (!warningText) Log::debug(fmt::format("{}: no warning label at {}", logName(), kWarningTextPath));
}

void ShopDetector::reportOnce(const SceneObject& about, const std::string& what) {
    // Drops entries whose object is gone, so the list holds only live objects and cannot grow with
    // dead ones.
    std::erase_if(m_reported, [](const Ref<SceneObject>& r) { return !r; });
    if (std::any_of(m_reported.begin(), m_reported.end(), [&](const Ref<SceneObject>& r) { return r.get() == &about; }))
        return;
    // The object alone is the key, not the message: after one report about an object, a different
    // problem on the same object stays silent. The cast is there because Ref takes a non-const
    // object.
    m_reported.emplace_back(const_cast<SceneObject&>(about));
    Log::error(fmt::format("{}: {}", logName(), what));
}

void ShopDetector::update() {
    // The start point comes from shootPoint when it is set, but the direction below is this
    // object's own forward.
    const Vec3 origin = (shootPoint ? shootPoint->position() : transform().position()) + Vec3{0, 1, 0};
    const auto hit = world().system<PhysicsWorld>().raycast(origin, transform().forward(), detectRange);
    // A hit without an object counts as no hit: the offer disappears as soon as nothing is in
    // range.
    if (!hit || !hit->object) {
        if (TextLabel* l = shopText.get()) l->text.clear();
        return;
    }
    SceneObject& point = *hit->object;
    // Anything else in the way keeps the last offer on screen, but nothing can be bought from it.
    if (point.tag != "Shop") return;
    Shop* shop = point.getComponent<Shop>();
    if (!shop) {
        reportOnce(point, fmt::format("{} is tagged \"Shop\" but has no Shop; ignored", point.path()));
        return;
    }
    // Looked up anew each frame, so a weapon change shows in the offer and price on the next
    // update.
    SceneObject* holder = object().find("WeaponHolder");
    WeaponManager* manager = holder ? holder->getComponent<WeaponManager>() : nullptr;
    WeaponBase* weapon = manager && manager->currentWeaponObject ? manager->currentWeaponObject->getComponent<WeaponBase>() : nullptr;
    if (!weapon) {
        reportOnce(object(), "no weapon in hand under WeaponHolder; the shop cannot serve");
        return;
    }
    const Weapon inHand = manager->currentWeapon;
    const ShopType type = shop->shopType;

    // The shop's own price stands for weapons and unlevelled offers; ammunition and upgrades
    // override it below.
    int price = shop->price;
    int* level = upgradeLevel(*weapon, type);
    std::string label;
    if (type == ShopType::AMMO) {
        price = GetAmmoPrice(inHand);
        label = fmt::format("{}\n({}$)\n\n{}\n\n", shop->title, price, shop->description);
    } else if (level) {
        // At level 10 the offer gives way to the notice and the method returns before the button
        // is read, so no eleventh level can be bought.
        if (*level > kMaxUpgradeLevel - 1) {
            if (TextLabel* l = shopText.get()) l->text = kFullyUpgraded;
            return;
        }
        price = GetUpgradePrice(inHand, *level);
        // The label names the level being bought, one above the current one: at level 0 it reads
        // Lv1.
        label = fmt::format("{} Lv{}\n({}$)\n\n{}\n\n", shop->title, *level + 1, price, shop->description);
    } else {
        label = fmt::format("{}\n({}$)\n\n{}\n\n", shop->title, price, shop->description);
    }
    if (TextLabel* l = shopText.get()) l->text = label;

    // Read after the label is written, so the offer stays current whether or not the button is
    // pressed.
    if (!world().input().getButtonDown("Ammo")) return;
    FundSystem* funds = object().parent() ? object().parent()->getComponent<FundSystem>() : nullptr;
    if (!funds) {
        reportOnce(object(), "no FundSystem on the parent object; nothing can be bought");
        return;
    }
    // The money comes first: a player short of money hears about it even for a weapon he owns.
    if (funds->GetFund() < price) {
        // Only a fund below the price is refused; exactly 90 still buys Glock ammunition at 90.
        PrintWarning("Not enough money!");
        return;
    }
    switch (type) {
        case ShopType::AMMO:
            weapon->bulletsLeft = weapon->startBullets + weapon->bulletsPerMag;  // set, not added to
            weapon->UpdateAmmoText();
            charge(price);
            return;
        case ShopType::WEAPON_MP5K:
        case ShopType::WEAPON_AKM:
        case ShopType::WEAPON_M870: {
            // The last branch is M870 for whatever remains, so a weapon type added to the cases
            // above needs its own test here.
            const Weapon bought = type == ShopType::WEAPON_MP5K ? Weapon::MP5K
                                  : type == ShopType::WEAPON_AKM ? Weapon::AKM
                                                                 : Weapon::M870;
            if (manager->HasWeapon(bought)) {
                PrintWarning("You already have weapon.");
                return;
            }
            // A refused purchase returns false and leaves the money alone.
            if (BuyWeapon(bought)) charge(price);
            return;
        }
        // These are the same three types for which upgradeLevel returns a pointer, which is what
        // makes dereferencing level valid here.
        case ShopType::UPGRADE_DAMAGE:
        case ShopType::UPGRADE_RECOIL:
        case ShopType::UPGRADE_RELOAD:
            if (*level >= kMaxUpgradeLevel) {
                PrintWarning(kFullyUpgraded);
                return;
            }
            UpgradeWeapon(*weapon, type);
            charge(price);
            return;
        default:
            // Magazine, maximum ammunition, range and steadiness are shown and money-checked but
            // sell nothing: no charge, no sound.
            return;
    }
}

bool ShopDetector::BuyWeapon(Weapon weapon) {
    SceneObject* holder = object().find("WeaponHolder");
    WeaponManager* manager = holder ? holder->getComponent<WeaponManager>() : nullptr;
    // The enum name doubles as the object name under WeaponHolder, so the two must match exactly.
    const std::string name{enumName(weapon)};
    // Find the bought weapon before anything is put away, so a missing one leaves the hand as it was.
    SceneObject* go = holder ? holder->find(name) : nullptr;
    WeaponBase* bought = go ? go->getComponent<WeaponBase>() : nullptr;
    if (!manager || !bought) {
        Log::error(fmt::format("{}: no weapon \"{}\" under WeaponHolder; purchase refused", logName(), name));
        return false;
    }
    // Must come before the assignments below, which overwrite the reference to the weapon being
    // put away.
    if (manager->currentWeaponObject)
        if (WeaponBase* inHand = manager->currentWeaponObject->getComponent<WeaponBase>()) inHand->Unload();
    // Current and primary change together, in both the enum and the object reference, so that the
    // pairs agree. The previous primary weapon loses its slot.
    manager->currentWeapon = manager->primaryWeapon = weapon;
    manager->currentWeaponObject = manager->primaryWeaponObject = *go;
    go->setActive(true);
    bought->InitAmmo();
    bought->Draw();
    return true;
}

// Runs after the goods are delivered. The sound is optional: a missing manager or clip leaves the
// charge in place.
void ShopDetector::charge(int price) {
    if (SceneObject* parent = object().parent())
        if (FundSystem* funds = parent->getComponent<FundSystem>()) funds->TakeFund(price);
    SceneObject* soundObject = object().find("SoundManager");
    SoundManager* sounds = soundObject ? soundObject->getComponent<SoundManager>() : nullptr;
    if (sounds && purchasedSound) sounds->Play(purchasedSound);
}

void ShopDetector::PrintWarning(const std::string& text) {
    // Stops the earlier countdown, which would otherwise cut the new text short: with warnings at
    // 0 s and 2 s, the second would vanish at 3 s instead of 5 s.
    if (m_warningRoutine) stopRoutine(m_warningRoutine);
    m_warningRoutine = startRoutine(HideWarningText(), "HideWarningText");
    if (TextLabel* l = warningText.get()) l->text = text;
}

Routine ShopDetector::HideWarningText() {
    co_await waitSeconds(kWarningSeconds);
    if (TextLabel* l = warningText.get()) l->text.clear();
    // Forgets the handle once the countdown is done, so the next warning does not try to stop a
    // finished routine.
    m_warningRoutine = {};
}
