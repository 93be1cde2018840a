// game/services/SpriteManager.cpp
#include "game/services/SpriteManager.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Holds a list of key and sprite pairs and answers lookups by key with a linear scan. An unknown
// key gives a null pointer, which callers must expect.
void SpriteItem::describe(TypeBuilder<SpriteItem>& t) {
    t.name("SpriteItem").field("key", &SpriteItem::key).field("sprite", &SpriteItem::sprite);
}

void SpriteManager::describe(TypeBuilder<SpriteManager>& t) {
    t.name("SpriteManager").field("sprites", &SpriteManager::sprites);
}
ZS_COMPONENT(SpriteManager);

// Walks the world on each call; null when the object or its component is absent.
SpriteManager* SpriteManager::GetInstance(World& world) {
    SceneObject* o = world.find("SpriteManager");
    return o ? o->getComponent<SpriteManager>() : nullptr;
}

std::shared_ptr<Sprite> SpriteManager::GetSprite(std::string_view key) const {
    for (const auto& item : sprites)
        if (item.key == key) return item.sprite;
    return nullptr;
}
