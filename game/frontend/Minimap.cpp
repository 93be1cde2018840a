// game/frontend/Minimap.cpp
#include "game/frontend/Minimap.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Copies the x, z and yaw of the tagged object found at start onto its own transform.
void Minimap::describe(TypeBuilder<Minimap>& t) { t.name("Minimap").field("player", &Minimap::player); }
ZS_COMPONENT(Minimap);

void Minimap::start() {
    SceneObject* p = world().findWithTag("Player");
    player = p ? &p->transform() : nullptr;
}

void Minimap::lateUpdate() {
    const Vec3 p = player->position();
    // Its own y is kept: a player at (4, 1, 7) puts a camera of height 30 at (4, 30, 7).
    transform().setPosition({p.x, transform().position().y, p.z});
    transform().setEulerAngles({90, player->eulerAngles().y, 0});
}
