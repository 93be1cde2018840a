// The shooter framework's damage base and services: the damage-indicator rule per setting, the
// armour factors, the level cache holder, the one-shot sound and the stored game settings.
#include <gtest/gtest.h>

#include <memory>

#include "platform/app/AppServices.h"
#include "platform/app/StoredSettings.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Transform.h"
#include "shooter/DamageHandler.h"
#include "shooter/GameSettings.h"
#include "shooter/HudDamageIndicator.h"
#include "shooter/LevelCache.h"
#include "shooter/ShooterAudio.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace {

// Drives the damage base and its neighbouring services in small headless worlds and checks what
// they leave behind. Whether a character counts as player or NPC is a plain flag here, so a test
// sets up any pairing of shooter and victim before it hands the victim a damage record. The damage
// indicator is checked through the HUD component's counter, the other services through the objects
// or stored values they produce. Time passes only when a test steps or simulates its world.
class Character : public DamageHandler {
public:
    bool player = false, npc = false;
    bool isPlayer() const override { return player; }
    bool isNPC() const override { return npc; }
};

// The folder is a member, so it exists before the constructor body builds the settings path in it.
// Each world has its own file, so a setting written by one case cannot reach the next.
struct ShooterWorld : TestWorld {
    TempDir dir{"zs-shooter"};
    ShooterWorld() { system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(dir.path() / "s.json")); }
};

}  // namespace

TEST(ShooterDamage, IndicatorFollowsTheDamageIndicationSetting) {
    enum Owner { None, Player, Npc };
    // Setting 0 shows the indicator only for the player's hit on an NPC, 1 for the player's hit on
    // anyone. At 2, and at the unlisted 5, even the player's hit on an NPC shows nothing.
    struct Case {
        int setting;
        Owner owner;
        bool victimIsNpc;
        bool shown;
    } cases[] = {
        {0, Player, true, true},  {0, Player, false, false}, {0, Npc, true, false}, {0, None, true, false},
        {1, Player, true, true},  {1, Player, false, true},  {1, Npc, false, false},
        {2, Player, true, false}, {2, Player, false, false}, {5, Player, true, false},
    };
    for (const Case& c : cases) {
        ShooterWorld w;
        GameSettings::of(w).setDamageIndication(c.setting);
        auto& hud = w.create("HUD").add<HudDamageIndicator>();
        auto& victim = w.create("Victim").add<Character>();
        victim.npc = c.victimIsNpc;
        auto& shooter = w.create("Shooter").add<Character>();
        shooter.player = c.owner == Player;
        shooter.npc = c.owner == Npc;
        w.step();
        // An empty reference makes a hit without an owner, which must not count as the player's.
        auto record = makeDamage(10, c.owner == None ? Ref<DamageHandler>() : Ref<DamageHandler>(shooter));
        victim.TakeDamage(record);
        EXPECT_EQ(hud.shownCount, c.shown ? 1 : 0) << "setting " << c.setting << " owner " << c.owner;
        EXPECT_EQ(victim.lastDamage(), record) << "kept whatever the setting";
    }
}

TEST(ShooterDamage, ArmourFactorsScaleAndRoundHalvesToEven) {
    // Heavy pins both factor and rounding: 5 becomes 2.5 and then 2, while 7 becomes 3.5 and then
    // 4, so halves go to the even neighbour. The 1e20 row must stop at the largest int instead of
    // overflowing.
    struct Case {
        ArmorClass armor;
        float raw;
        int points;
    } cases[] = {{ArmorClass::None, 10, 10}, {ArmorClass::Light, 10, 8}, {ArmorClass::Medium, 20, 13},
                 {ArmorClass::Heavy, 5, 2},  {ArmorClass::Heavy, 7, 4},  {ArmorClass::Super, 100, 35},
                 {ArmorClass::None, 1e20f, 2147483647}};
    TestWorld w;
    auto& h = w.create("Target").add<DamageHandler>();
    for (const Case& c : cases) {
        h.armorClass = c.armor;
        EXPECT_EQ(h.CalcDamage(c.raw), c.points) << int(c.armor) << " " << c.raw;
    }
}

TEST(ShooterServices, LevelCacheHolderIsMadeOnceAndAgainAfterItWent) {
    TestWorld w;
    SceneObject& a = w.create("Shell");
    a.transform().setPosition({1, 2, 3});
    LevelCache::add(a);
    SceneObject& holder = LevelCache::holder(w);
    EXPECT_EQ(a.parent(), &holder);
    EXPECT_FLOAT_EQ(a.transform().position().z, 3.0f) << "world placement kept";
    EXPECT_EQ(&LevelCache::holder(w), &holder);
    // The shell is a child of the holder by now and goes with it, which is why a single untagged
    // object, the new holder, is left at the end.
    w.destroy(holder);
    w.step();
    SceneObject& again = LevelCache::holder(w);
    EXPECT_EQ(again.name, "LevelCache");
    EXPECT_EQ(w.findAllWithTag("Untagged").size(), 1u);
}

TEST(ShooterServices, OneShotSoundReturnsItsObjectThatGoesAfterTheClip) {
    TestWorld w;
    auto clip = AudioClip::fromSamples(std::vector<std::int16_t>(22050), 1, 44100, "thud");  // 0.5 s
    SceneObject* o = ShooterAudio::playClipAtPoint(w, clip, {4, 0, 1});
    ASSERT_NE(o, nullptr);
    EXPECT_FLOAT_EQ(o->transform().position().x, 4.0f);
    EXPECT_EQ(ShooterAudio::playClipAtPoint(w, nullptr, {}), nullptr);
    // The clip lasts 0.5 s: after 0.4 s its object must still exist, and after 0.7 s in all it
    // must be gone.
    w.simulate(0.4f);
    EXPECT_NE(w.findPath(ShooterAudio::kObjectName), nullptr);
    w.simulate(0.3f);
    EXPECT_EQ(w.findPath(ShooterAudio::kObjectName), nullptr);
}

TEST(ShooterServices, GameSettingsLiveInTheStoredSettings) {
    TempDir dir{"zs-settings"};
    dir.write("s.json", R"({"difficultyLevel": 3, "damageIndication": 1, "crosshairShown": 0})");
    TestWorld w;
    w.system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(dir.path() / "s.json"));
    GameSettings& s = GameSettings::of(w);
    EXPECT_EQ(s.difficultyLevel(), 3);
    EXPECT_EQ(s.damageIndication(), 1);
    EXPECT_FALSE(s.crosshairShown());
    s.setDifficultyLevel(0);
    s.setCrosshairShown(true);
    // A second reader of the same path sees the new values only if the setters have already
    // written them to disk; no save is called here. The flag is stored as the number 1.
    StoredSettings reread(dir.path() / "s.json");
    EXPECT_EQ(reread.getInt(GameSettings::kDifficultyKey), 0);
    EXPECT_EQ(reread.getInt(GameSettings::kCrosshairKey), 1);
}
