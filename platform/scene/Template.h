// platform/scene/Template.h — an object tree read from a template file; it lives outside every scene
// (in a world of its own where nothing runs) and is copied into a scene by World::instantiate.
// A template converts to its root, so `world.instantiate(*tpl, position, rotation)` reads the same as
// copying any object tree while the world (platform/core) never needs to know what a template is.
#pragma once
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Asset.h"

class Assets;
class SceneObject;
class World;

class Template : public Asset {
public:
    ~Template() override;

    /// The tree's root, to copy from; never live.
    const SceneObject& root() const { return *m_root; }
    SceneObject& root() { return *m_root; }
    operator const SceneObject&() const { return *m_root; }

    static std::shared_ptr<Template> loadAsset(Assets& assets, const std::string& path,
                                               const std::filesystem::path& file, std::string& error);
    /// Builds a template from JSON already read (tests, generated content).
    static std::shared_ptr<Template> fromJson(Assets& assets, const nlohmann::json& object, const std::string& name,
                                              std::string& error);

private:
    Template();
    std::unique_ptr<World> m_holder;
    SceneObject* m_root = nullptr;
};

using TemplateRef = std::shared_ptr<Template>;
