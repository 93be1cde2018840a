// tests/game/weapons/WeaponRig.h — a weapon built in code on a bare world: the interface labels and
// crosshair it looks up, the registries, the player's money, level and reward line, and targets to
// shoot at. The gun stands at the origin and aims along +z.
#pragma once
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "game/GameTypes.h"
#include "game/economy/FundSystem.h"
#include "game/economy/LevelSystem.h"
#include "game/economy/RewardText.h"
#include "game/enemies/EnemyType.h"
#include "game/enemies/KillReward.h"
#include "game/services/HealthManager.h"
#include "game/services/PrefabManager.h"
#include "game/services/SoundManager.h"
#include "game/services/SpriteManager.h"
#include "game/weapons/WeaponBase.h"
#include "game/weapons/WeaponBob.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestWorld.h"

namespace weapontest {

// Builds the smallest scene in which a weapon can run, without the player template. The WeaponRig
// constructor creates the interface tree, the sprite and prefab registries and the player's
// systems, wires a gun to them and runs one frame so that the components start. A test then places
// a target, waits with ready(), fires with pull() and reads the outcome from the labels, the audio
// journal, the object list or the animator state. The sprites made here are single white pixels
// told apart by name alone.
inline std::shared_ptr<Sprite> sprite(const std::string& name) {
    std::string error;
    auto s = Sprite::fromPixels(name, 1, 1, {255, 255, 255, 255}, error);
    s->name = name;
    return s;
}

// The pointers are borrowed from objects living in `w`, so they are good only while the rig exists
// and the objects have not been destroyed.
struct WeaponRig {
    TestWorld w;
    Assets assets{{Application::defaultDataDir(), Application::defaultGeneratedDir()}};
    TextLabel* nameLabel = nullptr;
    TextLabel* ammoLabel = nullptr;
    Image* crosshair = nullptr;
    FundSystem* funds = nullptr;
    LevelSystem* levels = nullptr;
    RewardText* reward = nullptr;
    SoundManager* sounds = nullptr;
    SceneObject* gunObject = nullptr;
    WeaponBase* gun = nullptr;
    Animator* animator = nullptr;

    // A failed load is recorded as a test failure but does not stop the test; the caller receives
    // null and carries on.
    template <class A>
    std::shared_ptr<A> load(const std::string& path) {
        std::string error;
        auto a = assets.load<A>(path, error);
        EXPECT_TRUE(a) << error;
        return a;
    }

    TextLabel& label(SceneObject& parent, const char* name) {
        return w.create(name, &parent).add<TextLabel>();
    }

    explicit WeaponRig(const std::string& controller = "animators/akm.json") {
        registerGameTypes(TypeRegistry::instance());
        // Names and nesting matter here: they form paths such as
        // UI/InGameUI/WeaponStatus/AmmoText, the same as in the player's interface. Renaming an
        // object breaks the lookups.
        auto& ui = w.create("UI");
        auto& game = w.create("InGameUI", &ui);
        auto& status = w.create("WeaponStatus", &game);
        nameLabel = &label(status, "WeaponNameText");
        ammoLabel = &label(status, "AmmoText");
        crosshair = &w.create("Crosshair", &game).add<Image>();
        auto& character = w.create("CharacterStatus", &game);
        // No pointer is kept to this label or the ones below; tests reach them through the world
        // by path.
        label(character, "FundText");
        label(character, "LevelText");
        w.create("Slider", &label(character, "ExpText").object()).add<Slider>();
        label(w.create("Info", &game), "RewardText");

        auto& spriteManager = w.create("SpriteManager").add<SpriteManager>();
        for (const char* key : {"Crosshair_Default", "Crosshair_Default_Aim", "Crosshair_Circle", "Crosshair_Circle_Aim"})
            spriteManager.sprites.push_back({key, sprite(key)});
        auto& prefabs = w.create("PrefabManager").add<PrefabManager>();
        std::string error;
        // A template with a name and nothing else, enough to be spawned and counted. Its registry
        // key, BloodEffect, differs from the object name, Blood.
        auto blood = Template::fromJson(assets, nlohmann::json{{"name", "Blood"}}, "blood", error);
        prefabs.prefabs.push_back({"BloodEffect", blood});

        auto& player = w.create("Player");
        funds = &player.add<FundSystem>();
        levels = &player.add<LevelSystem>();
        reward = &player.add<RewardText>();
        sounds = &w.create("Sounds").add<SoundManager>();

        gunObject = &w.create("Gun");
        animator = &gunObject->add<Animator>();
        animator->controller = load<AnimatorController>(controller);
        gun = &gunObject->add<WeaponBase>();
        gunObject->add<WeaponBob>();
        auto& muzzle = w.create("Muzzle", gunObject);
        // The gun's own transform is the origin of its shots, so with the gun unmoved a target on
        // the z axis is straight ahead.
        gun->shootPoint = gunObject->transform();
        gun->muzzlePoint = muzzle.transform();
        gun->caseSpawnPoint = muzzle.transform();
        gun->muzzleflash = &muzzle.add<ParticleSystem>();
        // Both flags are off so that the flash does not start by itself with the scene or repeat
        // once played.
        gun->muzzleflash->playOnAwake = false;
        gun->muzzleflash->looping = false;
        // The references are wired by hand before the first frame, because the weapon starts in
        // the step that ends this constructor.
        gun->fundSystem = *funds;
        gun->levelSystem = *levels;
        gun->rewardText = *reward;
        gun->soundManager = *sounds;
        gun->gunFireSound = load<AudioClip>("sounds/akm_shot.wav");
        gun->drySound = load<AudioClip>("sounds/dry_fire.wav");
        gun->hitParticle = load<Template>("templates/hit_particle.json");
        gun->bulletImpact = load<Template>("templates/bullet_impact.json");
        gun->gunSmoke = load<Template>("templates/gun_smoke.json");
        gun->emptyCase = load<Template>("templates/bullet_case.json");
        w.step();  // starts: the weapon takes a fresh load
    }

    /// A box target `distance` metres down the aim axis.
    SceneObject& target(float distance, float health, int exp = 3, int fund = 5) {
        auto& t = w.create("Target");
        t.transform().setPosition({0, 0, distance});
        // The distance is to the box's centre: with a depth of 1, a target at 10 has its front
        // face at 9.5. It reaches 0.5 to each side of the aim axis and 1 above and below it.
        t.add<BoxCollider>().size = {1, 2, 1};
        t.add<HealthManager>().SetHealth(health);
        // Passing zero for both leaves the component out altogether, giving a target that can die
        // without a reward. One non-zero value is enough to add it.
        if (exp || fund) {
            auto& r = t.add<KillReward>();
            r.exp = exp;
            r.fund = fund;
        }
        return t;
    }

    /// Lets the fire timer reach the fire rate.
    void ready() {
        // Capped at 200 frames so that a timer that never gets there cannot hang the test. Nothing
        // reports that the cap was reached, so a very slow fire rate could return too early. If
        // the gun is ready already, no frame is run.
        for (int i = 0; i < 200 && gun->FireTimer() < gun->fireRate; ++i) w.step();
    }
    /// One press of "Shoot" and the frame that sees it.
    void pull() {
        // Runs a single frame and does not wait for the fire timer, so call ready() first when the
        // shot has to go off.
        w.input().tapButton("Shoot");
        w.step();
    }
    /// How many voices of a clip (by file name) have started.
    int played(const std::string& name) {
        // Counts from the start of the rig, so compare two readings to learn what one action
        // played.
        int n = 0;
        for (auto& e : w.system<AudioSystem>().silent()->journal())
            if (e.clip.find(name) != std::string::npos) ++n;
        return n;
    }
    int count(const std::string& objectName) {
        int n = 0;
        // Destroyed objects stay listed until the end of the frame, so those already marked are
        // left out of the count.
        for (SceneObject* o : w.objects())
            if (o->name == objectName && !o->destroyPending()) ++n;
        return n;
    }
    /// The state fading in, or the one playing when no fade runs.
    std::string state() {
        return animator->isInTransition() ? animator->nextStateName() : animator->currentStateName();
    }
};

}  // namespace weapontest
