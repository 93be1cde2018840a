// The player's HUD panel: the health line follows hits and regeneration, the dead screen shows the
// respawner's whole seconds while the body is away and goes once it is back.
#include <gtest/gtest.h>

#include "kit/PlayerCharacter.h"
#include "kit/PlayerHud.h"
#include "kit/Respawner.h"
#include "platform/ui/TextLabel.h"
#include "tests/kit/KitWorld.h"

using namespace Fieldcraft;

TEST(KitPlayerHud, ShowsHealthThenTheDeadScreenWithTheCountdownUntilTheRespawn) {
    KitWorld w;
    SceneObject& body = w.create("KitPlayer");
    auto& respawner = body.add<Respawner>();
    respawner.minRespawnTime = respawner.maxRespawnTime = 3;
    auto& health = body.add<PlayerCharacter>();
    health.maxHealth = health.currentHealth = 200;
    SceneObject& hudObj = w.create("HUD");
    auto& healthText = w.create("Health", &hudObj).add<TextLabel>();
    SceneObject& dead = w.create("DeadScreen", &hudObj);
    auto& deadText = w.create("Text", &dead).add<TextLabel>();
    auto& hud = hudObj.add<PlayerHud>();
    hud.health = Ref<Health>(&health);
    hud.respawner = Ref<Respawner>(&respawner);
    hud.healthText = Ref<TextLabel>(&healthText);
    hud.deadScreen = Ref<SceneObject>(&dead);
    hud.deadText = Ref<TextLabel>(&deadText);
    w.step();
    EXPECT_EQ(healthText.text, "Health 200 / 200");
    EXPECT_FALSE(dead.activeSelf()) << "hidden until a death";

    health.DecrementHealth(180);
    w.step();
    EXPECT_EQ(healthText.text, "Health 20 / 200");
    EXPECT_FALSE(dead.activeSelf());

    health.DecrementHealth(20);
    w.step();
    EXPECT_FALSE(body.activeSelf()) << "the respawner took the body away";
    EXPECT_TRUE(dead.activeSelf());
    EXPECT_EQ(healthText.text, "Health 0 / 200");
    EXPECT_EQ(deadText.text, "YOU ARE DEAD\nBack in 3");
    w.simulate(1.2f);
    EXPECT_EQ(deadText.text, "YOU ARE DEAD\nBack in 2");

    w.simulate(2.0f);
    EXPECT_TRUE(body.activeSelf());
    EXPECT_FALSE(dead.activeSelf()) << "back: the dead screen goes";
    EXPECT_EQ(healthText.text, "Health 200 / 200");
}

TEST(KitPlayerHud, WithoutAHealthItShowsNothingAndDoesNotFail) {
    KitWorld w;
    const auto errors = Log::errorCount();
    SceneObject& hudObj = w.create("HUD");
    auto& label = w.create("Health", &hudObj).add<TextLabel>();
    label.text = "as in the scene";
    auto& hud = hudObj.add<PlayerHud>();
    hud.healthText = Ref<TextLabel>(&label);
    w.simulate(0.5f);
    EXPECT_EQ(label.text, "as in the scene");
    EXPECT_EQ(Log::errorCount(), errors);
}
