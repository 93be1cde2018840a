// The weapon slots of the shipped player template, and the four template weapons as the game
// builds them: drawn, fired into a target that pays, emptied and reloaded.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "game/economy/FundSystem.h"
#include "game/enemies/EnemyType.h"
#include "game/enemies/KillReward.h"
#include "game/services/HealthManager.h"
#include "platform/core/Log.h"
#include "tests/game/weapons/PlayerRig.h"

using weapontest::PlayerRig;

TEST(WeaponSlots, ALevelStartsWithThePistolDrawnWhateverTheTemplateStored) {
    PlayerRig r([](SceneObject& root) {
        auto* m = root.find("FirstPersonCharacter/WeaponHolder")->getComponent<WeaponManager>();
        m->primaryWeapon = Weapon::AKM;
        m->currentWeapon = Weapon::M870;
        m->secondaryWeapon = Weapon::MP5K;
    });
    ASSERT_TRUE(r.player);
    r.w.step();
    auto& m = r.slots();
    EXPECT_EQ(m.currentWeapon, Weapon::Glock);
    EXPECT_EQ(m.primaryWeapon, Weapon::None);
    EXPECT_TRUE(m.HasWeapon(Weapon::Glock));
    EXPECT_FALSE(m.HasWeapon(Weapon::AKM));
    EXPECT_TRUE(m.HasWeapon(Weapon::None));
    EXPECT_TRUE(r.weaponObject("Glock").activeSelf());
    for (const char* other : {"AKM", "MP5K", "M870"}) EXPECT_FALSE(r.weaponObject(other).activeSelf()) << other;
    EXPECT_EQ(r.text("UI/InGameUI/WeaponStatus/WeaponNameText"), "");  // drawn 0.1 s after the start
    r.w.simulate(0.12f);
    EXPECT_EQ(r.text("UI/InGameUI/WeaponStatus/WeaponNameText"), "Glock(PISTOL)");
    EXPECT_EQ(r.text("UI/InGameUI/WeaponStatus/AmmoText"), "12 / 96");
    EXPECT_TRUE(r.weapon("Glock").IsEnabled());
}

TEST(WeaponSlots, KeysOnlySwitchToAFilledSlotThatIsNotInHand) {
    PlayerRig r;
    ASSERT_TRUE(r.player);
    r.w.simulate(1);
    r.weapon("Glock").setIsEnabled(false);  // a redraw would enable it again
    r.press({Key::Alpha1});                  // empty primary slot
    r.press({Key::Alpha2});                  // the pistol is in hand already
    EXPECT_EQ(r.slots().currentWeapon, Weapon::Glock);
    EXPECT_FALSE(r.weapon("Glock").IsEnabled());
    r.weapon("Glock").setIsEnabled(true);

    r.buy(Weapon::AKM);
    r.w.simulate(0.7f);
    EXPECT_EQ(r.text("UI/InGameUI/WeaponStatus/WeaponNameText"), "AKM(ASSAULT_RIFLE)");
    // Both keys in one frame: the primary wins unless it is in hand, then the secondary.
    r.press({Key::Alpha1, Key::Alpha2});
    EXPECT_EQ(r.slots().currentWeapon, Weapon::Glock);
    EXPECT_TRUE(r.weaponObject("Glock").activeSelf());
    EXPECT_FALSE(r.weaponObject("AKM").activeSelf());
    r.press({Key::Alpha1, Key::Alpha2});
    EXPECT_EQ(r.slots().currentWeapon, Weapon::AKM);
    EXPECT_EQ(r.slots().currentWeaponObject.get(), &r.weaponObject("AKM"));
    EXPECT_FALSE(r.weaponObject("Glock").activeSelf());
    EXPECT_TRUE(r.slots().HasWeapon(Weapon::AKM));
}

TEST(WeaponSlots, ASwitchMidReloadAbandonsItAndTheWeaponComesBackReady) {
    PlayerRig r;
    ASSERT_TRUE(r.player);
    r.w.simulate(1);
    r.buy(Weapon::AKM);
    r.w.simulate(1);
    WeaponBase& akm = r.weapon("AKM");
    akm.loadedBullets = 5;
    r.w.input().tapButton("Reload");
    r.w.simulate(0.5f);
    ASSERT_TRUE(akm.IsReloading());
    r.press({Key::Alpha2});
    EXPECT_FALSE(akm.IsReloading());
    EXPECT_FALSE(r.weaponObject("AKM").activeSelf());
    r.w.simulate(2);
    EXPECT_EQ(akm.loadedBullets, 5);
    r.press({Key::Alpha1});
    r.w.simulate(0.7f);
    EXPECT_TRUE(akm.IsEnabled());
    EXPECT_FALSE(akm.IsReloading());
    EXPECT_EQ(r.text("UI/InGameUI/WeaponStatus/AmmoText"), fmt::format("5 / {}", akm.bulletsLeft));
}

// Every template weapon: its references resolve to the player's systems, its rays leave the
// player's own body, its kills pay, its clips raise what its cycle needs, and nothing warns.
TEST(TemplateWeapons, EachWeaponFiresPaysEmptiesAndReloadsWithoutAWarning) {
    for (Weapon which : {Weapon::Glock, Weapon::AKM, Weapon::MP5K, Weapon::M870}) {
        const std::string name = enumName(which);
        LogCapture log;
        PlayerRig r;
        ASSERT_TRUE(r.player);
        auto& target = r.w.create("Zombie");
        target.transform().setPosition({0, 1.5f, 8});
        target.add<BoxCollider>().size = {1.5f, 3, 1};
        auto& health = target.add<HealthManager>();
        health.SetHealth(1e6f);
        target.add<KillReward>().fund = 5;
        target.add<EnemyType>();
        r.w.simulate(1);
        if (which != Weapon::Glock) {
            r.buy(which);
            r.w.simulate(1);
        }
        WeaponBase& wb = r.weapon(name);
        EXPECT_EQ(r.text("UI/InGameUI/WeaponStatus/WeaponNameText"), name + "(" + enumName(wb.weaponType) + ")");
        const int perMag = wb.bulletsPerMag;
        const int reserve = wb.bulletsLeft;
        for (int shot = 0; shot < perMag; ++shot) {
            r.w.input().tapButton("Shoot");
            r.w.simulate(wb.fireRate + 0.05f);
            r.fpc().mouseLook.cameraTargetRot = Quat::identity();  // the player pulls the kick back down
        }
        EXPECT_EQ(wb.loadedBullets, 0) << name;
        EXPECT_LT(health.health(), 1e6f - perMag * wb.damage * 0.5f) << name;  // most pellets struck
        r.w.input().tapButton("Shoot");  // dry
        r.w.simulate(0.5f);
        EXPECT_EQ(wb.loadedBullets, 0);
        r.w.input().tapButton("Reload");
        r.w.simulate(8);
        EXPECT_EQ(wb.loadedBullets, perMag) << name;
        EXPECT_EQ(wb.bulletsLeft, reserve - perMag) << name;
        EXPECT_FALSE(wb.IsReloading()) << name;
        // A kill pays through the template's references; every shotgun pellet that finds the
        // dead holder pays again.
        health.SetHealth(1);
        r.w.input().tapButton("Shoot");
        r.w.simulate(0.2f);
        EXPECT_EQ(wb.GetEnemiesKilled(), wb.pellets) << name;
        EXPECT_EQ(r.text("UI/InGameUI/CharacterStatus/FundText"), fmt::format("Fund: {} $", 5 * wb.GetEnemiesKilled()));
        EXPECT_EQ(log.count(LogLevel::Warning), 0) << name << ": " << (log.texts(LogLevel::Warning).empty() ? "" : log.texts(LogLevel::Warning)[0]);
        EXPECT_EQ(log.count(LogLevel::Error), 0) << name;
    }
}
