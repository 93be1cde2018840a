// kit/RangeLog.cpp
#include "kit/RangeLog.h"

#include <fmt/format.h>

#include "kit/Health.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"

namespace Fieldcraft {

// Writes one debug line for each range event or message that reaches it, reading names, positions
// and health from its own object at that moment. The handlers are registered by name so that scene
// events and sendMessage can find them. Only the owner is kept between calls: SetOwner stores it
// and OnSpawn prints it, so SetOwner has to come first.
void RangeLog::describe(TypeBuilder<RangeLog>& t) {
    t.name("RangeLog")
        .handler("Damaged", &RangeLog::Damaged)
        .handler("Died", &RangeLog::Died)
        .handler("RespawnStarted", &RangeLog::RespawnStarted)
        .handler("Respawned", &RangeLog::Respawned)
        .handler("SetOwner", &RangeLog::SetOwner)
        .handler("OnSpawn", &RangeLog::OnSpawn);
}
ZS_COMPONENT(RangeLog);

void RangeLog::Damaged() {
    const Health* h = object().getComponent<Health>();
    // Without a Health, or before any recorded hit, the line still appears, with zeros in place of
    // the missing values.
    const DamageRecord last = h ? h->lastDamage() : nullptr;
    // The damage shown is the record's raw value, while the health is what remains after scaling,
    // so the drop between two lines can differ from it.
    Log::debug(fmt::format("Range: {} damaged by {:g}, health {}/{}", object().name, last ? last->damage : 0.0f,
                           h ? h->currentHealth : 0, h ? h->maxHealth : 0));
}

void RangeLog::Died() { Log::debug(fmt::format("Range: {} died", object().name)); }

void RangeLog::RespawnStarted() { Log::debug(fmt::format("Range: {} respawn countdown started", object().name)); }

void RangeLog::Respawned() {
    const Health* h = object().getComponent<Health>();
    const Vec3 p = transform().position();
    Log::debug(fmt::format("Range: {} respawned at ({:.2f}, {:.2f}, {:.2f}) with health {}", object().name, p.x, p.y,
                           p.z, h ? h->currentHealth : 0));
}

void RangeLog::SetOwner(Ref<DamageHandler> owner) { m_owner = owner; }

void RangeLog::OnSpawn() {
    const Vec3 p = transform().position();
    // An owner that was never set is logged as "none".
    const DamageHandler* o = m_owner.get();
    Log::debug(fmt::format("Range: {} spawned at ({:.2f}, {:.2f}, {:.2f}), owner {}", object().name, p.x, p.y, p.z,
                           o ? o->object().name : std::string("none")));
}

}  // namespace Fieldcraft
