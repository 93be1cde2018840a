// The shipped KitRange scene boots with the framework's player armed and the range's targets up;
// left alone, the gunners fire back at the player (projectiles through the damage base), and the HUD
// shows the health they leave him; no error. Esc's pause menu is the game's, with the same options.
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "kit/KitTypes.h"
#include "shooter/ShooterTypes.h"
#include "kit/PlayerCharacter.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiSystem.h"
#include "shooter/ShooterWeapon.h"
#include "shooter/WeaponHolder.h"
#include "tests/support/LevelRun.h"

TEST(KitRange, BootsArmedAndTheGunnersFireBack) {
    auto run = runLevel(Level("KitRange").frames(60 * 20).layers({registerGameTypes, registerShooterTypes, registerKitTypes}));
    ASSERT_TRUE(run->ok()) << run->error();
    World& w = run->world();
    const LogCapture& log = run->log();
    EXPECT_EQ(log.count(LogLevel::Error), 0) << run->firstError();
    WeaponHolder* m = WeaponHolder::find(w);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->weapons.size(), 3u);
    ASSERT_NE(m->current(), nullptr);
    EXPECT_EQ(m->current()->weaponName, "Rifle");
    EXPECT_GT(log.count(LogLevel::Debug, "Shot: GunnerA rifle of GunnerA"), 0);
    EXPECT_GT(log.count(LogLevel::Debug, "Hit: KitPlayer (PlayerCharacter)"), 0);
    auto* player = w.findComponent<Fieldcraft::PlayerCharacter>();
    ASSERT_NE(player, nullptr);
    EXPECT_LT(player->currentHealth, 200);
    const auto* health = w.findPath("HUD/Health")->getComponent<TextLabel>();
    EXPECT_EQ(health->text, "Health " + std::to_string(player->currentHealth) + " / 200");
    EXPECT_FALSE(w.findPath("HUD/DeadScreen")->activeSelf()) << "alive: no dead screen";
    // The pause menu: closed in play, a modal canvas holding the options panel and the range's settings.
    const auto* pause = w.findPath("PauseCanvas")->getComponent<Canvas>();
    EXPECT_FALSE(pause->enabled);
    EXPECT_TRUE(pause->modal);
    EXPECT_NE(w.findPath("PauseCanvas/Options/Rows/GameTab"), nullptr);
    EXPECT_NE(w.findPath("PauseCanvas/Settings/Difficulty"), nullptr);
}
