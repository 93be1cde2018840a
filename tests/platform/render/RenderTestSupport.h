// tests/platform/render/RenderTestSupport.h — a test world with the render types registered and
// scene loading from JSON text.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "tests/support/TestWorld.h"
#include "tests/support/SceneText.h"

class RenderWorld : public TestWorld {
public:
    RenderWorld() { registerRenderTypes(TypeRegistry::instance()); }

    bool load(std::string_view text, std::string& error) {
        return loadSceneText(*this, assets, text, "render_test.json", error);
    }

    Assets assets;
};
