// kit/RangeShooter.cpp
#include "kit/RangeShooter.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace Fieldcraft {

// Fires rays on a timer and deals damage to whatever they strike. Each update runs m_wait down,
// and once it is used up the shooter finishes a reload, begins one, or picks the next target and
// fires. m_left holds the rounds between these steps, and m_next remembers where the search for a
// target resumes.
void RangeShooter::describe(TypeBuilder<RangeShooter>& t) {
    t.name("RangeShooter")
        .field("targets", &RangeShooter::targets)
        .field("owner", &RangeShooter::owner)
        .field("fireInterval", &RangeShooter::fireInterval)
        .field("magazine", &RangeShooter::magazine).range(0, 10000)
        .field("reloadTime", &RangeShooter::reloadTime)
        .field("damage", &RangeShooter::damage)
        .field("range", &RangeShooter::range);
}
ZS_COMPONENT(RangeShooter);

SceneObject* RangeShooter::nextTarget() {
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // The search starts at m_next and wraps round. With three targets, m_next 2 and target 2
        // inactive, it tries 2, then 0, returns 0 and leaves m_next at 1. An empty list skips the
        // loop, so the modulo never sees a zero size.
        SceneObject* t = targets[(m_next + i) % targets.size()].get();
        if (t && t->activeInHierarchy()) {
            m_next = (m_next + i + 1) % targets.size();
            return t;
        }
    }
    return nullptr;
}

void RangeShooter::update() {
    m_wait -= world().clock().deltaTime();
    if (m_wait > 0) return;
    // An expired wait during a reload means the reload is over; the same update then goes on to
    // fire if the magazine holds any rounds.
    if (m_reloading) {
        m_reloading = false;
        m_left = magazine;
        Log::debug(fmt::format("Range: {} reloaded ({} rounds)", object().name, m_left));
    }
    if (m_left <= 0) {
        m_reloading = true;
        ++reloads;
        m_wait = reloadTime;
        Log::debug(fmt::format("Range: {} reloading", object().name));
        return;
    }
    SceneObject* target = nextTarget();
    // Set even when no target is active, so the list is searched again once per interval; no round
    // is spent then.
    m_wait = fireInterval;
    if (!target) return;
    fire(*target);
}

void RangeShooter::fire(SceneObject& target) {
    --m_left;
    ++shots;
    // Every other shot goes for the head, where a hit zone with a larger factor sits.
    SceneObject* head = target.find("Head");
    // shots is already raised here, so the first shot goes for the body and the second for the
    // head; a target without a "Head" is always aimed at its own position.
    const bool aimHead = head && shots % 2 == 0;
    const Vec3 aim = aimHead ? head->transform().position() : target.transform().position();
    const Vec3 from = transform().position();
    Log::debug(fmt::format("Range: {} shot at {}{} ({} left)", object().name, target.name, aimHead ? " (head)" : "",
                           m_left));
    auto hit = Physics::raycast(world(), from, (aim - from).normalized(), range);
    if (!hit) return;
    Collider* c = hit->collider.get();
    // The handler comes from the collider struck, not from the target aimed at, so an obstacle
    // with a handler takes the damage instead. Searching the parents lets a child collider reach
    // its body's handler.
    DamageHandler* handler = c ? c->object().getComponentInParent<DamageHandler>() : nullptr;
    if (!handler) return;
    ++hits;
    Log::debug(fmt::format("Range: hit {} ({})", c->object().name, handler->typeName()));
    handler->TakeDamage(makeDamage(damage, owner, Ref<Transform>(transform())));
}

}  // namespace Fieldcraft
