// tests/kit/KitWorld.h — a test world with the kit's types registered and its own stored settings
// file, so that settings a test writes never reach the user's or another test's.
#pragma once
#include <memory>

#include "kit/KitTypes.h"
#include "platform/app/AppServices.h"
#include "platform/app/StoredSettings.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/Template.h"
#include "shooter/ShooterTypes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

class KitWorld : public TestWorld {
public:
    explicit KitWorld(std::uint64_t seed = 1) : TestWorld(seed) {
        registerShooterTypes(TypeRegistry::instance());
        registerKitTypes(TypeRegistry::instance());
        system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(dir.path() / "settings.json"));
    }
    /// The object named `name` among the level cache's children, or nullptr.
    SceneObject* cached(std::string_view name) {
        SceneObject* holder = findPath("LevelCache");
        if (!holder) return nullptr;
        for (SceneObject* c : holder->children())
            if (c->name == name && !c->destroyPending()) return c;
        return nullptr;
    }
    /// Steps frames until `seconds` of scaled time have passed since the world began.
    void runUntil(float seconds) {
        while (clock().time() + 1e-4f < seconds) step();
    }
    TempDir dir{"zs-kit"};
    Assets assets;
};
