// platform/scene/SceneManager.cpp
#include "platform/scene/SceneManager.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneLoader.h"

// Turns load requests into scene swaps at the end of the frame. Both loadScene overloads only
// overwrite m_pending; frameEnd resolves the request to a build index and passes it to loadNow,
// which stages the new objects beside the old ones and then swaps. Nothing is destroyed until
// staging has succeeded, so a refusal also leaves the active index, name and load count unchanged.
void SceneManager::loadScene(int buildIndex) { m_pending = buildIndex; }
void SceneManager::loadScene(std::string_view name) { m_pending = std::string(name); }

void SceneManager::frameEnd() {
    if (!loadPending()) return;
    // The request is taken and cleared before it is acted on, so a refused one is logged once
    // instead of being retried every frame, and a request made during the load stays pending for
    // the next frameEnd.
    auto request = std::move(m_pending);
    m_pending = std::monostate{};
    int index = -1;
    if (auto* i = std::get_if<int>(&request)) {
        index = *i;
        if (!m_list.at(index)) {
            Log::error(fmt::format("scene: no scene with build index {}", index));
            return;
        }
    } else {
        const auto& name = std::get<std::string>(request);
        index = m_list.indexOf(name);
        if (index < 0) {
            Log::error(fmt::format("scene: no scene named '{}' in the build list", name));
            return;
        }
    }
    std::string error;
    if (!loadNow(index, error)) Log::error(error);
}

bool SceneManager::loadNow(int buildIndex, std::string& error) {
    const BuildList::Entry* entry = m_list.at(buildIndex);
    if (!entry) {
        error = fmt::format("scene: no scene with build index {}", buildIndex);
        return false;
    }
    if (!m_assets) {
        error = "scene: no asset folders set up";
        return false;
    }
    auto file = m_assets->resolve(entry->file, error);
    if (file.empty()) {
        error = entry->file + ": /: " + error;
        return false;
    }
    auto json = readJsonFile(file, entry->file, error);
    if (!json) return false;
    SceneLoader loader(*m_assets);
    std::string sceneName;
    if (!loader.stageScene(world(), *json, entry->file, error, &sceneName)) return false;
    // The old scene goes first, then the new one wakes: awake of every new object before any start.
    world().destroyAll();
    // Set before the commit, so code that runs as the new objects wake already reads the new
    // scene's index and name.
    m_activeIndex = buildIndex;
    m_activeName = entry->name;
    ++m_loads;
    Log::debug(fmt::format("scene: loaded {} ({})", entry->name, buildIndex));
    world().commitStaged();
    world().notifySceneLoaded();
    return true;
}
