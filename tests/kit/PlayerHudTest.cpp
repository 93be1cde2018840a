// The player's HUD panel: the health line follows hits and regeneration, the dead screen shows the
// respawner's whole seconds while the body is away and goes once it is back; a stand-in camera
// shows the view from the body's eyes meanwhile.
#include <gtest/gtest.h>

#include "kit/PlayerCharacter.h"
#include "kit/PlayerHud.h"
#include "kit/Respawner.h"
#include "platform/render/Camera.h"
#include "platform/ui/TextLabel.h"
#include "tests/kit/KitWorld.h"

using namespace Fieldcraft;

TEST(KitPlayerHud, ShowsHealthThenTheDeadScreenWithTheCountdownUntilTheRespawn) {
    KitWorld w;
    SceneObject& body = w.create("KitPlayer");
    auto& respawner = body.add<Respawner>();
    // Equal bounds fix the wait at exactly 3 s, so the countdown can be checked.
    respawner.minRespawnTime = respawner.maxRespawnTime = 3;
    auto& health = body.add<PlayerCharacter>();
    health.maxHealth = health.currentHealth = 200;
    SceneObject& eye = w.create("Eye", &body);
    eye.transform().setLocalPosition({0, 1.7f, 0});
    eye.transform().setLocalEulerAngles({10, 0, 0});
    body.transform().setPosition({3, 0, -4});
    body.transform().setEulerAngles({0, 90, 0});
    auto& standIn = w.create("DeathCamera").add<Camera>();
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
    hud.deathCamera = Ref<Camera>(&standIn);
    hud.eye = Ref<Transform>(&eye.transform());
    w.step();
    EXPECT_EQ(healthText.text, "Health 200 / 200");
    EXPECT_FALSE(dead.activeSelf()) << "hidden until a death";
    EXPECT_FALSE(standIn.enabled);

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
    EXPECT_TRUE(standIn.enabled) << "the body's cameras are off with it";
    EXPECT_LT((standIn.transform().position() - Vec3{3, 1.7f, -4}).magnitude(), 1e-4f);
    EXPECT_LT(angle(standIn.transform().rotation(), Quat::euler({10, 90, 0})), 0.01f);
    // About 1.8 s of the 3 s remain, shown as 2.
    w.simulate(1.2f);
    EXPECT_EQ(deadText.text, "YOU ARE DEAD\nBack in 2");

    // 3.2 s in all, just past the wait, so the body is back with full health.
    w.simulate(2.0f);
    EXPECT_TRUE(body.activeSelf());
    EXPECT_FALSE(dead.activeSelf()) << "back: the dead screen goes";
    EXPECT_FALSE(standIn.enabled);
    EXPECT_EQ(healthText.text, "Health 200 / 200");
}

TEST(KitPlayerHud, WithoutAHealthItShowsNothingAndDoesNotFail) {
    KitWorld w;
    // The error count is shared by the whole process, so it is compared with its value at the
    // start instead of with 0.
    const auto errors = Log::errorCount();
    SceneObject& hudObj = w.create("HUD");
    auto& label = w.create("Health", &hudObj).add<TextLabel>();
    label.text = "as in the scene";
    auto& hud = hudObj.add<PlayerHud>();
    hud.healthText = Ref<TextLabel>(&label);
    w.simulate(0.5f);
    // The label keeps its scene text: with no health the HUD must not write to it.
    EXPECT_EQ(label.text, "as in the scene");
    EXPECT_EQ(Log::errorCount(), errors);
}
