// game/services/PrefabManager.h — the level's registry of templates by key ("Zombie", "BloodEffect").
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/scene/Template.h"

struct PrefabItem {
    std::string key;
    TemplateRef prefab;
    static void describe(TypeBuilder<PrefabItem>& t);
};

class PrefabManager : public Component {
public:
    std::vector<PrefabItem> prefabs;  ///< searched in order; the first matching key wins

    static void describe(TypeBuilder<PrefabManager>& t);

    /// The PrefabManager on the scene object named "PrefabManager"; searched on every call.
    static PrefabManager* GetInstance(World& world);
    /// The template registered under `key` (exact, case-sensitive), or nothing.
    TemplateRef GetPrefab(std::string_view key) const;
};
