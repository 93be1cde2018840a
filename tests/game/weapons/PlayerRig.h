// tests/game/weapons/PlayerRig.h — the shipped player template on a floor, with the in-game
// interface, registries and joystick it looks up: the weapons as the game builds them.
#pragma once
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "game/GameTypes.h"
#include "game/player/FirstPersonController.h"
#include "game/player/FixedJoystick.h"
#include "game/services/PrefabManager.h"
#include "game/services/SpriteManager.h"
#include "game/weapons/WeaponBase.h"
#include "game/weapons/WeaponManager.h"
#include "platform/animation/Animator.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestWorld.h"

namespace weapontest {

// Builds a world in which the player template can live, and offers lookups and actions on the
// spawned copy. The constructor registers the types, lays the floor, creates the interface tree
// and fills both registries, then loads the template, passes its root to the caller's hook and
// only then instantiates it. That order matters because the player looks these objects up. If the
// template fails to load, player stays null, and the accessors below, which dereference without a
// check, must not be called.
struct PlayerRig {
    TestWorld w;
    Assets assets{{Application::defaultDataDir(), Application::defaultGeneratedDir()}};
    TemplateRef tpl;
    SceneObject* player = nullptr;

    TextLabel& label(SceneObject& parent, const char* name) { return w.create(name, &parent).add<TextLabel>(); }

    /// `beforeSpawn` may change the template before the copy is made.
    template <class F>
    explicit PlayerRig(F beforeSpawn) {
        registerGameTypes(TypeRegistry::instance());
        auto& floor = w.create("Floor");
        // Centred at -0.5 and 1 high, the floor has its top at y = 0; the player is spawned at y =
        // 1.
        floor.transform().setPosition({0, -0.5f, 0});
        floor.add<BoxCollider>().size = {200, 1, 200};
        auto& ui = w.create("UI");
        auto& game = w.create("InGameUI", &ui);
        auto& status = w.create("WeaponStatus", &game);
        label(status, "WeaponNameText");
        label(status, "AmmoText");
        w.create("Crosshair", &game).add<Image>();
        auto& character = w.create("CharacterStatus", &game);
        label(character, "HealthText");
        label(character, "FundText");
        label(character, "LevelText");
        w.create("Slider", &label(character, "ExpText").object()).add<Slider>();
        label(w.create("Info", &game), "RewardText");
        auto& dead = w.create("DeadScreen", &game);
        dead.add<Image>();
        // The object exists from the start but stays inactive, as the player is alive when a test
        // begins.
        dead.setActive(false);
        w.create("Joystick", &game).add<FixedJoystick>();
        auto& sprites = w.create("SpriteManager").add<SpriteManager>();
        for (const char* key : {"Crosshair_Default", "Crosshair_Default_Aim", "Crosshair_Circle", "Crosshair_Circle_Aim"}) {
            std::string error;
            auto s = assets.load<Sprite>(fmt::format("sprites/{}.png", key), error);
            EXPECT_TRUE(s) << error;
            // The registry key equals the file name without its extension, so a missing image
            // shows up under the key it serves.
            sprites.sprites.push_back({key, s});
        }
        std::string error;
        auto& prefabs = w.create("PrefabManager").add<PrefabManager>();
        // Stands in for the effect with a bare object named "Blood", which tests can count by that
        // name.
        prefabs.prefabs.push_back({"BloodEffect", Template::fromJson(assets, nlohmann::json{{"name", "Blood"}}, "blood", error)});
        tpl = assets.load<Template>("templates/player.json", error);
        EXPECT_TRUE(tpl) << error;
        // ASSERT macros cannot be used in a constructor, so the failure is recorded above and this
        // return avoids dereferencing a null template.
        if (!tpl) return;
        beforeSpawn(tpl->root());
        player = &w.instantiate(*tpl, {0, 1.0f, 0}, Quat::identity());
    }
    PlayerRig() : PlayerRig([](SceneObject&) {}) {}

    SceneObject& holder() { return *player->find("FirstPersonCharacter/WeaponHolder"); }
    WeaponManager& slots() { return *holder().getComponent<WeaponManager>(); }
    SceneObject& weaponObject(const std::string& name) { return *holder().find(name); }
    WeaponBase& weapon(const std::string& name) { return *weaponObject(name).getComponent<WeaponBase>(); }
    FirstPersonController& fpc() { return *player->getComponent<FirstPersonController>(); }
    std::string text(const char* path) { return w.findPath(path)->getComponent<TextLabel>()->text; }

    /// Puts a weapon in the primary slot and in hand, as a purchase does.
    void buy(Weapon which) {
        auto& m = slots();
        // The old weapon is put away first, while currentWeaponObject still refers to it.
        m.currentWeaponObject->getComponent<WeaponBase>()->Unload();
        SceneObject& go = weaponObject(enumName(which));
        m.currentWeapon = m.primaryWeapon = which;
        // Hand and primary slot must name the same weapon, both as enum value and as object.
        m.currentWeaponObject = m.primaryWeaponObject = go;
        // The object is made active before its ammunition is set up and the draw begins.
        go.setActive(true);
        auto* wb = go.getComponent<WeaponBase>();
        wb->InitAmmo();
        wb->Draw();
    }
    // The keys go down together for one frame, and the second step lets their release register, so
    // the same key can be pressed afresh by the next call.
    void press(std::initializer_list<Key> keys) {
        for (Key k : keys) w.input().setKey(k, true);
        w.step();
        for (Key k : keys) w.input().setKey(k, false);
        w.step();
    }
};

}  // namespace weapontest
