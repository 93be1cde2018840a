// platform/scene/SceneLoader.h — builds object trees from scene and template files.
//
// A scene file:    {"name": "Demo", "objects": [ <object>, ... ]}
// A template file: <object>
// An object:       {"name": "Crate", "tag": "Shop", "layer": 0, "active": true,
//                   "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//                   "components": [ {"type": "Spinner", "enabled": true, "speed": 90}, ... ],
//                   "children": [ <object>, ... ]}
//                  or an instance of a template: {"template": "templates/crate.json", "name": ...,
//                   "position": ..., "components": [...extra...], "children": [...extra...]}
// Component fields are set by name through the type registry; unknown types, unknown fields, values
// of the wrong kind and references naming nothing are refused with "file: json-path: what is wrong".
// References name objects by path: in a scene from its roots ("UI/InGameUI/Health"), in a template
// from the template's root ("FirstPersonCharacter/WeaponHolder"; "." is the root itself).
// Everything is built staged and only made live when the whole file was read without error, so a
// refused file leaves nothing behind.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class Assets;
class LoadContext;
class SceneObject;
class World;

class SceneLoader {
public:
    explicit SceneLoader(Assets& assets) : m_assets(assets) {}

    /// Stages a scene's objects in `world` (not yet live: call world.commitStaged()). On failure
    /// nothing stays staged, `error` holds the line and the result is false.
    bool stageScene(World& world, const nlohmann::json& scene, const std::string& fileName, std::string& error,
                    std::string* sceneName = nullptr);
    /// Stages one object tree (a template's) and returns its root, or nullptr with `error` set.
    SceneObject* stageTree(World& world, const nlohmann::json& object, const std::string& fileName, std::string& error);

private:
    struct PendingComponent;
    bool buildObject(World& world, const nlohmann::json& j, SceneObject* parent, LoadContext& ctx,
                     std::vector<PendingComponent>& pending, SceneObject** out);
    bool readComponents(World& world, SceneObject& object, const nlohmann::json& list, LoadContext& ctx,
                        std::vector<PendingComponent>& pending);
    bool finish(std::vector<PendingComponent>& pending, LoadContext& ctx, const std::vector<SceneObject*>& roots,
                bool templateScope);

    Assets& m_assets;
};
