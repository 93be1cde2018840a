// kit/SecureCam.cpp
#include "kit/SecureCam.h"

#include <fmt/format.h>

#include "kit/PlayerCharacter.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "shooter/LevelCache.h"
#include "shooter/ShooterWeapon.h"

namespace Fieldcraft {

// Switches a camera between whole and blown up through two handlers, BlowUp and OnRespawn, which
// share the blownUp flag. The references to the player and his weapon are looked up once, at the
// start.
void SecureCam::describe(TypeBuilder<SecureCam>& t) {
    t.name("SecureCam")
        .field("explosion", &SecureCam::explosion)
        .field("model", &SecureCam::model)
        .handler("BlowUp", &SecureCam::BlowUp)
        .handler("OnRespawn", &SecureCam::OnRespawn);
}
ZS_COMPONENT(SecureCam);

void SecureCam::start() {
    PlayerCharacter* p = world().findComponent<PlayerCharacter>();
    player = Ref<PlayerCharacter>(p);
    // Without a player in the world both references stay empty.
    weapon = Ref<ShooterWeapon>(p ? p->object().getComponentInChildren<ShooterWeapon>(true) : nullptr);
}

void SecureCam::BlowUp() {
    // Further calls before the next OnRespawn do nothing, so one life leaves at most one
    // explosion.
    if (blownUp) return;
    blownUp = true;
    if (explosion) LevelCache::add(world().instantiate(*explosion, transform().position(), transform().rotation()));
    if (SceneObject* m = model.get()) m->setActive(false);
    Log::debug(fmt::format("SecureCam: {} blown up", object().name));
}

// Respawner sends this message once the body is active again and, in StartPosition mode, back in
// its place.
void SecureCam::OnRespawn() {
    blownUp = false;
    if (SceneObject* m = model.get()) m->setActive(true);
    Log::debug(fmt::format("SecureCam: {} back on watch", object().name));
}

}  // namespace Fieldcraft
