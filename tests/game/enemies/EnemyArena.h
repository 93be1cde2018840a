// tests/game/enemies/EnemyArena.h — a small walkable floor with the game's types registered, the
// shipped zombie templates at hand, and helpers to place a player and count sounds.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "game/GameTypes.h"
#include "game/services/HealthManager.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Template.h"
#include "tests/support/TestWorld.h"

struct EnemyArena {
    TestWorld w;
    Assets assets{{Application::defaultDataDir(), Application::defaultGeneratedDir()}};

    explicit EnemyArena(float floorSize = 60) {
        registerGameTypes(TypeRegistry::instance());
        auto& floor = w.create("Floor");
        floor.transform().setPosition({0, -0.5f, 0});
        auto& box = floor.add<BoxCollider>();
        box.size = {floorSize, 1, floorSize};
        box.navigationStatic = true;
    }

    TemplateRef load(const std::string& path) {
        std::string error;
        auto t = assets.load<Template>(path, error);
        EXPECT_TRUE(t) << error;
        return t;
    }

    /// A copy of a template at `position`, facing +z.
    SceneObject& spawn(const std::string& path, Vec3 position) {
        TemplateRef t = load(path);
        return w.instantiate(*t, position, Quat::identity());
    }

    /// A stand-in for the player: an object tagged "Player" with a health holder.
    SceneObject& player(Vec3 position, bool withHealth = true) {
        auto& p = w.create("Player");
        p.tag = "Player";
        p.transform().setPosition(position);
        if (withHealth) p.add<HealthManager>();
        return p;
    }

    int sounds(const std::string& fragment) {
        int n = 0;
        for (auto& e : w.system<AudioSystem>().silent()->journal())
            if (e.clip.find(fragment) != std::string::npos) ++n;
        return n;
    }

    /// Steps frames until `done` holds or `limit` seconds passed; returns the seconds stepped.
    template <class F>
    float stepUntil(F done, float limit) {
        float t = 0;
        while (!done() && t < limit) {
            w.step();
            t += w.frameTime;
        }
        return t;
    }
};
