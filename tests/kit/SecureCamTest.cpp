// SecureCam: finds the player and his weapon at start, blows up once (model gone, explosion left)
// and is whole again when its body is brought back.
#include <gtest/gtest.h>

#include "kit/PlayerCharacter.h"
#include "kit/SecureCam.h"
#include "tests/kit/GunRig.h"

using Fieldcraft::SecureCam;

TEST(KitSecureCam, BlowsUpOnceAndComesBackWhole) {
    GunRig r;
    std::string error;
    auto boom = Template::fromJson(r.w.assets, {{"name", "Boom"}}, "boom", error);
    SceneObject& camObj = r.w.create("Cam");
    SceneObject& model = r.w.create("Model", &camObj);
    auto& cam = camObj.add<SecureCam>();
    cam.explosion = boom;
    cam.model = Ref<SceneObject>(model);
    r.w.step();
    EXPECT_EQ(cam.player.get(), r.player->getComponent<Fieldcraft::PlayerCharacter>());
    EXPECT_EQ(cam.weapon.get(), r.gun);
    LogCapture log;
    cam.BlowUp();
    cam.BlowUp();
    EXPECT_FALSE(model.activeSelf());
    EXPECT_NE(r.w.find("LevelCache/Boom"), nullptr);
    EXPECT_EQ(log.count(LogLevel::Debug, "SecureCam: Cam blown up"), 1);
    camObj.sendMessage("OnRespawn");
    EXPECT_TRUE(model.activeSelf());
    EXPECT_FALSE(cam.blownUp);
}
