// kit/DamagePoint.cpp
#include "kit/DamagePoint.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"

namespace Fieldcraft {

// Forwards damage and state queries from one body part to the health found by start, which
// searches from its own object up through the parents. Without such a health, hits are dropped and
// queries answer null or false, with an error logged.
void DamagePoint::describe(TypeBuilder<DamagePoint>& t) {
    t.name("DamagePoint").base<DamageHandler>().field("damageModifier", &DamagePoint::damageModifier);
}
ZS_COMPONENT(DamagePoint);

void DamagePoint::start() {
    // Nearest first: this object, then upwards. Only a damage handler that is a health qualifies.
    m_Health.reset();
    for (const SceneObject* o = &object(); o; o = o->parent()) {
        for (IHealth* h : o->getComponents<IHealth>())
            if (auto* d = dynamic_cast<DamageHandler*>(h)) {
                m_Health = Ref<DamageHandler>(d);
                return;
            }
    }
}

// Casts across from the handler to its health interface; an empty reference gives nullptr as well.
IHealth* DamagePoint::health() const { return dynamic_cast<IHealth*>(m_Health.get()); }

bool DamagePoint::checkHealth() const {
    if (!health()) {
        Log::error("Health componenet is not setup. Error in: " + object().name);
        return false;
    }
    return true;
}

void DamagePoint::TakeDamage(DamageRecord record) {
    if (!record || !checkHealth()) return;
    // Changed in place before the hand-over: 20 damage with a modifier of 2 reaches the health as
    // 40.
    record->damage *= damageModifier;
    m_Health->TakeDamage(std::move(record));
}

DamageRecord DamagePoint::lastDamage() const { return checkHealth() ? m_Health->lastDamage() : nullptr; }
bool DamagePoint::isAlive() const { return checkHealth() && m_Health->isAlive(); }
bool DamagePoint::isPlayer() const { return checkHealth() && m_Health->isPlayer(); }
bool DamagePoint::isNPC() const { return checkHealth() && m_Health->isNPC(); }

}  // namespace Fieldcraft
