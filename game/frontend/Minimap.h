// game/frontend/Minimap.h — keeps the overhead camera above the player, turned with his heading.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeFwd.h"

class Minimap : public Component {
public:
    Ref<Transform> player;  ///< the transform of the object tagged "Player", found at start

    static void describe(TypeBuilder<Minimap>& t);

protected:
    void start() override;
    void lateUpdate() override;
};
