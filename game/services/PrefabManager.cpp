// game/services/PrefabManager.cpp
#include "game/services/PrefabManager.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Holds a list of key and template pairs and answers lookups by key with a linear scan, first
// match first. Callers fetch the manager from the world, then ask it for a template.
void PrefabItem::describe(TypeBuilder<PrefabItem>& t) {
    t.name("PrefabItem").field("key", &PrefabItem::key).field("prefab", &PrefabItem::prefab);
}

void PrefabManager::describe(TypeBuilder<PrefabManager>& t) {
    t.name("PrefabManager").field("prefabs", &PrefabManager::prefabs);
}
ZS_COMPONENT(PrefabManager);

// Null when the object or its component is absent, so check before use.
PrefabManager* PrefabManager::GetInstance(World& world) {
    SceneObject* o = world.find("PrefabManager");
    return o ? o->getComponent<PrefabManager>() : nullptr;
}

TemplateRef PrefabManager::GetPrefab(std::string_view key) const {
    for (const auto& item : prefabs)
        if (item.key == key) return item.prefab;
    return nullptr;
}
