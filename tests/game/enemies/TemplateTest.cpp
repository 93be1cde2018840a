// The shipped zombie templates carry what the spawner, the weapons and the pursuers rely on, the
// head forwards boosted damage to the body, and both zombie levels register "Zombie" and
// "BloodEffect".
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "game/enemies/Chase.h"
#include "game/enemies/Chasing.h"
#include "game/enemies/EnemyType.h"
#include "game/enemies/KillReward.h"
#include "game/services/PrefabManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "tests/game/enemies/EnemyArena.h"

// The first half reads the template's model without running it; the second half makes a live copy
// and kills it through the head, since forwarding and the death reaction only show in a running
// world.
TEST(ZombieTemplates, CarryEveryPartAndTheHeadForwardsBoostedDamage) {
    for (const char* path : {"templates/zombie.json", "templates/zombie_chase.json"}) {
        SCOPED_TRACE(path);
        EnemyArena a;
        TemplateRef t = a.load(path);
        ASSERT_TRUE(t);
        const SceneObject& root = t->root();
        const bool chase = std::string(path).find("chase") != std::string::npos;
        // The casts give both branches the common base type that the conditional needs. A missing
        // component stays null through the cast, so the assertion below still catches it.
        const Pursuer* pursuer = chase ? static_cast<const Pursuer*>(root.getComponent<Chase>())
                                       : static_cast<const Pursuer*>(root.getComponent<Chasing>());
        ASSERT_TRUE(pursuer);
        EXPECT_TRUE(pursuer->attackSound);
        EXPECT_TRUE(pursuer->deathSound);
        EXPECT_TRUE(root.getComponent<NavAgent>());
        EXPECT_TRUE(root.getComponent<KillReward>());
        EXPECT_TRUE(root.getComponent<AudioSource>());
        ASSERT_TRUE(root.getComponent<HealthManager>());
        // The last check of this test depends on this flag: without it the dead zombie's colliders
        // would have no reason to be switched off.
        EXPECT_TRUE(root.getComponent<HealthManager>()->removeColliderOnDeath);
        ASSERT_TRUE(root.getComponent<EnemyType>());
        EXPECT_EQ(root.getComponent<EnemyType>()->type, EnemyType::Type::BIO);
        const Animator* animator = root.getComponent<Animator>();
        ASSERT_TRUE(animator && animator->controller);
        for (auto [name, type] : {std::pair{"Attack", AnimatorParameterType::Trigger},
                                  std::pair{"Dead", AnimatorParameterType::Trigger},
                                  std::pair{"SpeedMultiplier", AnimatorParameterType::Float}}) {
            // A negative index means the controller has no parameter of that name; the assertion
            // stops before it is used as a subscript.
            const int i = animator->controller->parameterIndex(name);
            ASSERT_GE(i, 0) << name;
            EXPECT_EQ(animator->controller->parameters[i].type, type) << name;
        }
        SceneObject& z = a.w.instantiate(*t, {0, 0.9f, 0}, Quat::identity());
        a.w.step();
        SceneObject* head = z.find("Head");
        ASSERT_TRUE(head);
        auto* headHealth = head->getComponent<HealthManager>();
        ASSERT_TRUE(headHealth);
        // The link must lead to this copy's own body. One still aimed at the model would leave the
        // zombie unharmed by hits to its head.
        EXPECT_EQ(headHealth->referer.get(), z.getComponent<HealthManager>());
        EXPECT_GT(headHealth->damageFactor, 1.0f);
        EXPECT_TRUE(head->getComponent<Collider>());
        EXPECT_TRUE(head->getComponent<EnemyType>());
        // Divided by the factor so that the body receives about 100. With a factor of 2, for
        // example, 50 hits the head and 100 arrives; without the boost only the 50 would.
        headHealth->ApplyDamage(100.0f / headHealth->damageFactor);
        EXPECT_TRUE(z.getComponent<HealthManager>()->IsDead());
        // Gives the animator time to carry out the transition that the death set off.
        a.w.simulate(0.5f);
        EXPECT_EQ(z.getComponent<Animator>()->currentStateName(), "Dead");
        // Includes the colliders of child objects, so the head has to stop blocking shots and
        // movement along with the body.
        for (Collider* c : z.getComponentsInChildren<Collider>()) EXPECT_FALSE(c->enabled);
    }
}

TEST(ZombieTemplates, BothZombieLevelsRegisterTheZombieAndTheBloodEffect) {
    for (const char* scene : {"scenes/demogame.json", "scenes/cityscene.json"}) {
        SCOPED_TRACE(scene);
        std::ifstream in(Application::defaultDataDir() + "/" + scene);
        const auto j = nlohmann::json::parse(in);
        // Read straight from the scene's JSON, without loading the level. If a key is listed
        // twice, emplace keeps the first entry.
        std::map<std::string, std::string> keys;
        // Only the first component of the PrefabManager object is looked at, so the registry has
        // to stay first in that list.
        for (auto& o : j["objects"])
            if (o["name"] == "PrefabManager")
                for (auto& item : o["components"][0]["prefabs"]) keys.emplace(item["key"], item["prefab"]);
        // A key that was not found yields an empty string here, so a missing registration fails as
        // a plain mismatch.
        EXPECT_EQ(keys["Zombie"], "templates/zombie.json");
        EXPECT_EQ(keys["BloodEffect"], "templates/blood_effect.json");
    }
    // The blood is a one-shot burst, over well within the 3 s the weapon leaves it for.
    EnemyArena a;
    TemplateRef blood = a.load("templates/blood_effect.json");
    ASSERT_TRUE(blood);
    SceneObject& b = a.w.instantiate(*blood, {0, 1, 0}, Quat::identity());
    a.w.step();
    auto* particles = b.getComponent<ParticleSystem>();
    ASSERT_TRUE(particles);
    EXPECT_TRUE(particles->isPlaying());
    // Two seconds leaves a second to spare before the object is removed, so the burst is not cut
    // off while still visible.
    a.w.simulate(2.0f);
    EXPECT_FALSE(particles->isAlive());
}
