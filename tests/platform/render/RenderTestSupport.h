// tests/platform/render/RenderTestSupport.h — a test world with the render types registered and
// scene loading from JSON text.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/SceneLoader.h"
#include "tests/support/TestWorld.h"

class RenderWorld : public TestWorld {
public:
    RenderWorld() { registerRenderTypes(TypeRegistry::instance()); }

    bool load(const std::string& text, std::string& error) {
        SceneLoader loader(assets);
        if (!loader.stageScene(*this, nlohmann::json::parse(text), "render_test.json", error)) return false;
        commitStaged();
        notifySceneLoaded();
        return true;
    }

    Assets assets;
};
