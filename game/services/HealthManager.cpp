// game/services/HealthManager.cpp
#include "game/services/HealthManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

void HealthManager::describe(TypeBuilder<HealthManager>& t) {
    t.name("HealthManager")
        .field("health", &HealthManager::m_health)
        .field("isPlayer", &HealthManager::isPlayer)
        .field("removeColliderOnDeath", &HealthManager::removeColliderOnDeath)
        .field("referer", &HealthManager::referer)
        .field("damageFactor", &HealthManager::damageFactor)
        .field("healthText", &HealthManager::healthText)
        .handler("ApplyDamage", &HealthManager::ApplyDamage)
        .handler("SetHealth", &HealthManager::SetHealth);
}
ZS_COMPONENT(HealthManager);

const HealthManager& HealthManager::mainHolder() const {
    // Walked iteratively with a record of the holders seen: a chain that loops back on itself ends at
    // the last holder before the loop, which then counts as the main holder (one error line, once).
    // Real chains are a step or two long (a head forwarding to its body), so the record lives in a
    // small buffer on the stack; only a chain longer than that moves it to the heap. IsDead runs for
    // every zombie every frame.
    constexpr std::size_t kInline = 16;
    const HealthManager* inlineSeen[kInline];
    std::vector<const HealthManager*> spilled;
    std::size_t count = 0;
    auto seenBefore = [&](const HealthManager* h) {
        if (count <= kInline) return std::find(inlineSeen, inlineSeen + count, h) != inlineSeen + count;
        return std::find(spilled.begin(), spilled.end(), h) != spilled.end();
    };
    auto record = [&](const HealthManager* h) {
        if (count < kInline) {
            inlineSeen[count++] = h;
            return;
        }
        if (count == kInline) spilled.assign(inlineSeen, inlineSeen + kInline);
        spilled.push_back(h);
        ++count;
    };
    record(this);
    const HealthManager* h = this;
    for (;;) {
        const HealthManager* next = h->referer.get();
        if (!next) return *h;
        if (seenBefore(next)) {
            if (!h->m_reportedCycle) {
                h->m_reportedCycle = true;
                Log::error(fmt::format("{}: the referer chain loops back to {}; damage stops here", h->logName(),
                                       next->logName()));
            }
            return *h;
        }
        record(next);
        h = next;
    }
}

HealthManager& HealthManager::mainHolder() {
    return const_cast<HealthManager&>(static_cast<const HealthManager*>(this)->mainHolder());
}

// NaN health counts as dead: it is not above 0.
bool HealthManager::IsDead() const { return !(mainHolder().m_health > 0); }

void HealthManager::SetHealth(float newHealth) { m_health = newHealth; }

void HealthManager::ApplyDamage(float damage) {
    if (IsDead()) return;
    // The amount reaching the main holder carries the factor of every holder on the way, its own too.
    HealthManager& main = mainHolder();
    for (HealthManager* h = this;; h = h->referer.get()) {
        damage *= h->damageFactor;
        if (h == &main) break;
    }
    main.takeDamage(damage);
}

void HealthManager::takeDamage(float amount) {
    m_health -= amount;
    if (m_health > 0) return;  // also catches NaN, which counts as dead
    m_health = 0;
    if (Animator* a = m_animator.get()) a->setTrigger("Dead");
    if (removeColliderOnDeath) {
        for (Collider* c : object().getComponents<Collider>()) c->enabled = false;
        for (Collider* c : object().getComponentsInChildren<Collider>()) c->enabled = false;
    }
}

void HealthManager::start() {
    m_animator = object().getComponent<Animator>();
    if (isPlayer) {
        SceneObject* label = world().findPath("UI/InGameUI/CharacterStatus/HealthText");
        healthText = label ? label->getComponent<TextLabel>() : nullptr;
    }
}

void HealthManager::update() {
    // "{}" prints the shortest form that reads back the same: 83 → "83", 82.5 → "82.5".
    if (TextLabel* label = healthText.get()) label->text = fmt::format("HP: {}", m_health);
}
