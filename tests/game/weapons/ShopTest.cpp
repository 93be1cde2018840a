// The shop as the player meets it: the shipped player template looking at shop points placed in
// front of him, the offer on the shop label, purchases through the "Ammo" button, refusals in the
// warning label, and what a purchase does to the weapons and the fund.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "game/economy/FundSystem.h"
#include "game/economy/Shop.h"
#include "game/weapons/ShopDetector.h"
#include "platform/core/Log.h"
#include "tests/game/weapons/PlayerRig.h"

using weapontest::PlayerRig;

namespace {

// The tests place the shipped player in a world, put one shop point in front of him and read the
// outcome from the labels, the weapon slots, the fund and the audio journal. ShopRig does the
// setup: its constructor lets the player settle, point() places an offer and runs a frame so that
// the label is already written, and buy() presses the button over two frames. Money and slots are
// set before the press, because the purchase is decided within those frames. Each test or table
// row that needs a player builds its own rig, so levels, fund and journal entries do not carry
// over.
struct ShopRig : PlayerRig {
    using PlayerRig::buy;
    TextLabel* shopLabel = nullptr;
    TextLabel* warningLabel = nullptr;

    // The callback goes on to PlayerRig, which hands it the template's root object before the
    // player is spawned, so a test can alter the template first.
    template <class F>
    explicit ShopRig(F beforeSpawn) : PlayerRig(beforeSpawn) {
        auto* info = w.findPath("UI/InGameUI/Info");
        shopLabel = &label(*info, "ShopText");
        warningLabel = &label(*info, "WarningText");
        w.simulate(1);  // settled on the floor, pistol drawn
    }
    ShopRig() : ShopRig([](SceneObject&) {}) {}

    /// A shop point 2 m ahead of the player, tall enough for the detector's ray.
    SceneObject& point(ShopType type, int price = 0, const char* tag = "Shop", bool withShop = true) {
        auto& o = w.create(fmt::format("Shop{}", enumName(type)));
        o.tag = tag;
        // The position is taken once, at the call, so the player has to stay where he is. The
        // offset is along world +z and does not follow the way he looks.
        o.transform().setPosition(player->transform().position() + Vec3{0, 0, 2});
        // With a depth of 0.5 the front face stands 1.75 m from the player, which leaves room for
        // a wall in between.
        o.add<BoxCollider>().size = {1, 4, 0.5f};
        // Without the component the object is still tagged and solid, which is how a misconfigured
        // point is made.
        if (withShop) {
            auto& s = o.add<Shop>();
            s.shopType = type;
            s.title = "Title";
            s.description = "Desc";
            s.price = price;
        }
        // One frame lets the detector see the new collider, so callers can read the label straight
        // away.
        w.step();
        return o;
    }
    FundSystem& funds() { return *player->getComponent<FundSystem>(); }
    // This overload would hide PlayerRig's buy(Weapon), hence the using declaration at the top.
    void buy() {
        w.input().tapButton("Ammo");
        w.step();
        w.step();  // the release frame, so the next tap goes down again
    }
    int purchases() { return played("purchase"); }
    // Counts journal entries whose clip name contains the text. The journal is cumulative, so the
    // result is a total for the whole rig and not for the last press.
    int played(const std::string& name) {
        int n = 0;
        for (auto& e : w.system<AudioSystem>().silent()->journal())
            if (e.clip.find(name) != std::string::npos) ++n;
        return n;
    }
};

std::string plain(int price) { return fmt::format("Title\n({}$)\n\nDesc\n\n", price); }
// The level shown is the one on offer, not the one owned: a weapon at level 0 reads Lv1. The
// trailing blank lines matter, since the tests compare the whole text.
std::string levelled(int level, int price) { return fmt::format("Title Lv{}\n({}$)\n\nDesc\n\n", level, price); }

}  // namespace

TEST(Shop, PriceTables) {
    struct Case {
        Weapon weapon;
        int ammo, upgradeBase;
    };
    // The None row pins the prices quoted when no weapon is given: 100 for ammunition and steps of
    // 100 for upgrades.
    for (const Case c : {Case{Weapon::Glock, 90, 50}, Case{Weapon::AKM, 250, 150}, Case{Weapon::MP5K, 150, 75},
                         Case{Weapon::M870, 200, 100}, Case{Weapon::None, 100, 100}}) {
        EXPECT_EQ(ShopDetector::GetAmmoPrice(c.weapon), c.ammo) << enumName(c.weapon);
        int fullRun = 0;
        for (int level = 0; level < 10; ++level) {
            EXPECT_EQ(ShopDetector::GetUpgradePrice(c.weapon, level), c.upgradeBase * (level + 1));
            fullRun += ShopDetector::GetUpgradePrice(c.weapon, level);
        }
        // Ten levels cost base × (1 + 2 + … + 10) = 55 × base, so a Glock goes from 0 to 10 for
        // 2750.
        EXPECT_EQ(fullRun, 55 * c.upgradeBase);
    }
}

TEST(Shop, LabelsFollowTheWeaponInHandAndItsLevels) {
    ShopRig r;
    ASSERT_TRUE(r.player);
    r.funds().fund = 100000;
    auto& ammo = r.point(ShopType::AMMO, 7);  // the shop's own price is not used for ammunition
    EXPECT_EQ(r.shopLabel->text, plain(90));
    r.w.destroy(ammo);
    r.w.step();  // destroys take effect at the end of the frame
    r.point(ShopType::UPGRADE_DAMAGE, 7);
    EXPECT_EQ(r.shopLabel->text, levelled(1, 50));
    for (int i = 0; i < 3; ++i) r.buy();
    EXPECT_EQ(r.weapon("Glock").upgradeDamage, 3);
    // Three levels are owned, so the fourth is on offer at 50 × 4 = 200.
    EXPECT_EQ(r.shopLabel->text, levelled(4, 200));
    EXPECT_EQ(r.funds().GetFund(), 100000 - 50 - 100 - 150);

    // The levels live on the weapon: a shotgun in hand starts again at level 1, in steps of 100.
    r.buy(Weapon::M870);
    r.w.step();
    EXPECT_EQ(r.shopLabel->text, levelled(1, 100));
    r.buy();
    r.w.step();
    EXPECT_EQ(r.shopLabel->text, levelled(2, 200));
    // Ten is the cap. Writing it directly saves buying the remaining levels.
    r.weapon("M870").upgradeDamage = 10;
    r.w.step();
    EXPECT_EQ(r.shopLabel->text, "Your weapon is fully upgraded.");
    // Read only now, because the shotgun upgrade above has already been charged.
    const int before = r.funds().GetFund();
    r.buy();
    EXPECT_EQ(r.funds().GetFund(), before);
    EXPECT_EQ(r.weapon("M870").upgradeDamage, 10);
    EXPECT_EQ(r.warningLabel->text, "");
}

TEST(Shop, EachUpgradeRaisesItsOwnLevel) {
    struct Case {
        ShopType type;
        // A pointer to member lets one loop check a different level field in each row.
        int WeaponBase::*level;
    };
    for (const Case c : {Case{ShopType::UPGRADE_DAMAGE, &WeaponBase::upgradeDamage},
                         Case{ShopType::UPGRADE_RECOIL, &WeaponBase::upgradeRecoil},
                         Case{ShopType::UPGRADE_RELOAD, &WeaponBase::upgradeReload}}) {
        ShopRig r;
        ASSERT_TRUE(r.player);
        r.funds().fund = 1000;
        r.point(c.type);
        r.buy();
        WeaponBase& g = r.weapon("Glock");
        EXPECT_EQ(g.*c.level, 1) << enumName(c.type);
        // Together with the check above, a sum of 1 shows that the other two levels were not
        // raised.
        EXPECT_EQ(g.upgradeDamage + g.upgradeRecoil + g.upgradeReload, 1) << enumName(c.type);
        // The point was made with price 0, yet 50 is charged: upgrades cost what the weapon's
        // table says.
        EXPECT_EQ(r.funds().GetFund(), 950);
        EXPECT_EQ(r.purchases(), 1);
    }
}

TEST(Shop, AmmunitionAtExactlyThePriceSetsTheReserveAndChargesEachTime) {
    ShopRig r;
    ASSERT_TRUE(r.player);
    WeaponBase& g = r.weapon("Glock");
    // An odd remainder, so that setting the reserve and adding to it give different results.
    g.bulletsLeft = 3;
    const int loaded = g.loadedBullets;
    // Exactly two purchases at 90. The second one spends the last of the fund and must still
    // succeed.
    r.funds().fund = 180;
    r.point(ShopType::AMMO);
    r.buy();
    EXPECT_EQ(g.bulletsLeft, g.startBullets + g.bulletsPerMag);
    EXPECT_EQ(g.loadedBullets, loaded);
    EXPECT_EQ(r.text("UI/InGameUI/WeaponStatus/AmmoText"), fmt::format("{} / {}", loaded, g.bulletsLeft));
    r.buy();  // set again, not added to
    EXPECT_EQ(g.bulletsLeft, g.startBullets + g.bulletsPerMag);
    EXPECT_EQ(r.funds().GetFund(), 0);
    EXPECT_EQ(r.text("UI/InGameUI/CharacterStatus/FundText"), "Fund: 0 $");
    EXPECT_EQ(r.purchases(), 2);
    r.buy();  // one short now
    EXPECT_EQ(r.warningLabel->text, "Not enough money!");
    EXPECT_EQ(r.funds().GetFund(), 0);
    EXPECT_EQ(r.purchases(), 2);
}

TEST(Shop, BuyingAFirearmTakesThePrimarySlotWhicheverSlotIsInHand) {
    ShopRig r;
    ASSERT_TRUE(r.player);
    r.buy(Weapon::MP5K);                  // old primary
    // The switch is made by hand, keeping the slot fields and the active flags in step: only the
    // weapon named as current may be switched on.
    r.slots().currentWeapon = Weapon::Glock;  // the pistol back in hand
    r.weaponObject("MP5K").setActive(false);
    r.slots().currentWeaponObject = r.weaponObject("Glock");
    r.weaponObject("Glock").setActive(true);
    r.w.step();
    r.funds().fund = 500;
    r.point(ShopType::WEAPON_AKM, 400);
    // Firearms sell at the shop's own price, unlike ammunition and the levelled upgrades.
    EXPECT_EQ(r.shopLabel->text, plain(400));
    r.buy();
    auto& m = r.slots();
    EXPECT_EQ(m.currentWeapon, Weapon::AKM);
    EXPECT_EQ(m.primaryWeapon, Weapon::AKM);
    // The pistol was in hand, yet it keeps its slot and the new rifle replaces the MP5K instead.
    EXPECT_EQ(m.secondaryWeapon, Weapon::Glock);
    EXPECT_EQ(m.currentWeaponObject.get(), &r.weaponObject("AKM"));
    EXPECT_EQ(m.primaryWeaponObject.get(), &r.weaponObject("AKM"));
    EXPECT_FALSE(m.HasWeapon(Weapon::MP5K));
    EXPECT_FALSE(r.weaponObject("Glock").activeSelf());
    EXPECT_TRUE(r.weaponObject("AKM").activeSelf());
    WeaponBase& akm = r.weapon("AKM");
    // A bought weapon comes with a full magazine and the plain starting reserve, without the extra
    // magazine that an ammunition purchase gives.
    EXPECT_EQ(akm.bulletsLeft, akm.startBullets);
    EXPECT_EQ(akm.loadedBullets, akm.bulletsPerMag);
    EXPECT_EQ(r.funds().GetFund(), 100);
    r.w.simulate(1);
    EXPECT_EQ(r.text("UI/InGameUI/WeaponStatus/WeaponNameText"), "AKM(ASSAULT_RIFLE)");
}

TEST(Shop, TheMoneyIsCheckedBeforeOwnershipAndRefusalsChargeNothing) {
    struct Case {
        int fund;
        const char* warning;
    };
    // The weapon is owned in both rows and costs 100. At 99 both refusals apply and the money
    // warning wins; at 100 the money suffices and ownership is what refuses.
    for (const Case c : {Case{99, "Not enough money!"}, Case{100, "You already have weapon."}}) {
        ShopRig r;
        ASSERT_TRUE(r.player);
        r.buy(Weapon::M870);
        r.w.step();
        r.funds().fund = c.fund;
        r.point(ShopType::WEAPON_M870, 100);
        r.buy();
        EXPECT_EQ(r.warningLabel->text, c.warning) << c.fund;
        EXPECT_EQ(r.funds().GetFund(), c.fund);
        EXPECT_EQ(r.purchases(), 0);
        EXPECT_EQ(r.slots().currentWeapon, Weapon::M870);
    }
}

TEST(Shop, AWallInBetweenKeepsTheOfferButBuysNothingAndOpenSpaceClearsIt) {
    ShopRig r;
    ASSERT_TRUE(r.player);
    // Plenty for the 90 asked, so a purchase that fails here fails because of the wall.
    r.funds().fund = 1000;
    auto& point = r.point(ShopType::AMMO);
    EXPECT_EQ(r.shopLabel->text, plain(90));
    auto& wall = r.w.create("Wall");
    wall.transform().setPosition(r.player->transform().position() + Vec3{0, 0, 1.2f});
    // The wall fills 1.1 to 1.3 m, well in front of the shop's face at 1.75 m.
    wall.add<BoxCollider>().size = {2, 4, 0.2f};
    r.w.step();
    r.buy();
    EXPECT_EQ(r.shopLabel->text, plain(90));
    EXPECT_EQ(r.funds().GetFund(), 1000);
    EXPECT_EQ(r.purchases(), 0);
    r.w.destroy(wall);
    r.w.destroy(point);
    r.w.step();
    // The objects are still there during the first frame, so the detector needs a second one to
    // look into open space.
    r.w.step();
    EXPECT_EQ(r.shopLabel->text, "");
}

TEST(Shop, ASecondWarningGetsItsOwnThreeSeconds) {
    ShopRig r;
    ASSERT_TRUE(r.player);
    r.point(ShopType::AMMO);
    r.buy();
    EXPECT_EQ(r.warningLabel->text, "Not enough money!");
    r.w.simulate(2);
    auto* detector = r.player->find("FirstPersonCharacter")->getComponent<ShopDetector>();
    detector->PrintWarning("second");
    r.w.simulate(2);  // 4 s after the first: the first clear-out was stopped
    EXPECT_EQ(r.warningLabel->text, "second");
    // About 3.1 s after the second warning, just past its own three seconds.
    r.w.simulate(1.1f);
    EXPECT_EQ(r.warningLabel->text, "");
}

TEST(Shop, OffersWithoutAnEffectAreShownAndMoneyCheckedButSellNothing) {
    for (ShopType type : {ShopType::UPGRADE_MAGAZINE, ShopType::UPGRADE_MAX_AMMO, ShopType::UPGRADE_RANGE,
                          ShopType::UPGRADE_STEADY}) {
        ShopRig r;
        ASSERT_TRUE(r.player);
        r.funds().fund = 100;
        auto& p = r.point(type, 150);
        // These offers show the shop's own price and no level, even though they are upgrades.
        EXPECT_EQ(r.shopLabel->text, plain(150));
        r.buy();
        EXPECT_EQ(r.warningLabel->text, "Not enough money!") << enumName(type);
        // Waits out the first warning, so that the empty label checked below means no new one was
        // printed.
        r.w.simulate(3.1f);
        // The price is changed on the live shop and now equals the fund, so the money check passes
        // and only the missing effect is left to show.
        p.getComponent<Shop>()->price = 100;
        r.buy();
        EXPECT_EQ(r.warningLabel->text, "");
        EXPECT_EQ(r.funds().GetFund(), 100);
        EXPECT_EQ(r.purchases(), 0);
    }
}

TEST(Shop, MisconfiguredPointsAndMissingWeaponsAreRefusedWithOneErrorLine) {
    {
        // Declared before the rig, so it also catches what is logged while the player is being
        // built.
        LogCapture log;
        ShopRig r;
        ASSERT_TRUE(r.player);
        r.funds().fund = 1000;
        r.point(ShopType::AMMO, 0, "Shop", false);
        // With the frame in point() this makes seven frames and three presses, yet the error may
        // be logged only once.
        for (int i = 0; i < 3; ++i) r.buy();
        EXPECT_EQ(log.count(LogLevel::Error, "no Shop"), 1);
        EXPECT_EQ(r.funds().GetFund(), 1000);
        EXPECT_EQ(r.shopLabel->text, "");
    }
    {
        // A template whose holder lacks the bought weapon: the pistol stays in hand, nothing is charged.
        LogCapture log;
        // Renaming the child before the spawn makes the lookup of the AKM by name fail, while the
        // slots and the shop stay as shipped.
        ShopRig r([](SceneObject& root) { root.find("FirstPersonCharacter/WeaponHolder/AKM")->name = "Gone"; });
        ASSERT_TRUE(r.player);
        r.funds().fund = 1000;
        r.point(ShopType::WEAPON_AKM, 400);
        r.buy();
        EXPECT_EQ(log.count(LogLevel::Error, "purchase refused"), 1);
        EXPECT_EQ(r.slots().currentWeapon, Weapon::Glock);
        EXPECT_TRUE(r.weaponObject("Glock").activeSelf());
        // The refusal must come before the pistol is put away, otherwise the player would be left
        // with nothing usable in hand.
        EXPECT_TRUE(r.weapon("Glock").IsEnabled());
        EXPECT_EQ(r.funds().GetFund(), 1000);
        EXPECT_EQ(r.purchases(), 0);
    }
}
