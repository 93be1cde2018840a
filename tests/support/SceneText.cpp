// tests/support/SceneText.cpp
#include "tests/support/SceneText.h"

#include "platform/core/World.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneLoader.h"

// Parses the text, stages the scene and only then makes it live and announces it, so a parse or
// staging failure returns before anything is committed.
bool loadSceneText(World& world, Assets& assets, std::string_view text, const std::string& fileName,
                   std::string& error) {
    const auto json = parseJsonText(std::string(text), fileName, error);
    if (!json) return false;
    if (!SceneLoader(assets).stageScene(world, *json, fileName, error)) return false;
    world.commitStaged();
    world.notifySceneLoaded();
    return true;
}
