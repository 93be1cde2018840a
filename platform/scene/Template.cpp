// platform/scene/Template.cpp
#include "platform/scene/Template.h"

#include "platform/core/World.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneLoader.h"

// Builds a template as an object tree inside a private dormant world. loadAsset reads the JSON and
// passes it to fromJson, which stages the tree in m_holder and commits it; a failure in either
// yields a null pointer.
Template::Template() : m_holder(std::make_unique<World>(0, /*dormant=*/true)) {}
// Defined here because deleting the unique_ptr's World needs the complete type.
Template::~Template() = default;

std::shared_ptr<Template> Template::fromJson(Assets& assets, const nlohmann::json& object, const std::string& name,
                                             std::string& error) {
    std::shared_ptr<Template> t(new Template());
    SceneLoader loader(assets);
    t->m_root = loader.stageTree(*t->m_holder, object, name, error);
    if (!t->m_root) return nullptr;
    t->m_holder->commitStaged();
    t->path = name;
    return t;
}

std::shared_ptr<Template> Template::loadAsset(Assets& assets, const std::string& path,
                                              const std::filesystem::path& file, std::string& error) {
    auto json = readJsonFile(file, path, error);
    if (!json) return nullptr;
    return fromJson(assets, *json, path, error);
}
