// game/services/SpriteManager.h — the level's registry of interface sprites by key (the crosshairs).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/ui/Sprite.h"

struct SpriteItem {
    std::string key;
    std::shared_ptr<Sprite> sprite;
    static void describe(TypeBuilder<SpriteItem>& t);
};

class SpriteManager : public Component {
public:
    std::vector<SpriteItem> sprites;  ///< searched in order; the first matching key wins

    static void describe(TypeBuilder<SpriteManager>& t);

    /// The SpriteManager on the scene object named "SpriteManager"; searched on every call.
    static SpriteManager* GetInstance(World& world);
    /// The sprite registered under `key` (exact, case-sensitive), or nothing.
    std::shared_ptr<Sprite> GetSprite(std::string_view key) const;
};
