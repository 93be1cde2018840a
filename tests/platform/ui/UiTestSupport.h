// tests/platform/ui/UiTestSupport.h — a test world with the interface types registered, scene
// loading from JSON text, and a component with named operations for bindings to call.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "tests/support/TestWorld.h"
#include "tests/support/SceneText.h"

/// Receives the operations buttons and dropdowns are bound to, and records them.
class MenuProbe : public Component {
public:
    static void describe(TypeBuilder<MenuProbe>& t) {
        t.name("MenuProbe")
            .handler("Continue", &MenuProbe::Continue)
            .handler("SetQuality", &MenuProbe::SetQuality)
            .handler("Explode", &MenuProbe::Explode);
    }
    std::vector<std::string>* journal = nullptr;
    void Continue() { note("Continue"); }
    void SetQuality(int level) { note("SetQuality " + std::to_string(level)); }
    void Explode() { throw std::runtime_error("boom"); }

private:
    void note(const std::string& s) {
        if (journal) journal->push_back(s);
    }
};

class UiWorld : public TestWorld {
public:
    UiWorld() {
        registerUiTypes(TypeRegistry::instance());
        TypeRegistry::instance().add<MenuProbe>();
        system<UiSystem>();  // as the application does: the GUI pass runs without any canvas too
    }

    /// Loads a scene from JSON text into this world (objects live at once); false with `error`.
    bool load(const std::string& text, std::string& error, std::vector<std::filesystem::path> roots = {}) {
        assets.setRoots(std::move(roots));
        return loadSceneText(*this, assets, text, "ui_test.json", error);
    }

    Assets assets;
};
