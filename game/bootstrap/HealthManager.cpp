// game/bootstrap/HealthManager.cpp
#include "game/bootstrap/HealthManager.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/Collider.h"

// Holds health for an object or, through `referer`, lets a part pass its damage to another holder.
// ApplyDamage walks that chain, scaling the damage at each link, and the last holder loses the
// health and handles death. IsDead asks that same last holder, while update prints this
// component's own value to the label.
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
    // The chain must not loop; a bound keeps a looping scene from hanging the frame.
    const HealthManager* h = this;
    // Stops at an empty link or one that names itself, so a component without a referer is its own
    // main holder. After 64 steps the holder reached so far is returned.
    for (int steps = 0; steps < 64; ++steps) {
        const HealthManager* next = h->referer.get();
        if (!next || next == h) break;
        h = next;
    }
    return *h;
}

HealthManager& HealthManager::mainHolder() {
    return const_cast<HealthManager&>(static_cast<const HealthManager*>(this)->mainHolder());
}

bool HealthManager::IsDead() const { return mainHolder().m_health <= 0; }

// Changes this component's own value only: nothing is forwarded along the chain, and no death
// handling runs.
void HealthManager::SetHealth(float newHealth) { m_health = newHealth; }

void HealthManager::ApplyDamage(float damage) {
    // Keeps the "Dead" trigger from firing again for hits on a holder that is already dead.
    if (IsDead()) return;
    // Applied at each link, so factors multiply. A hit of 10 on a part with factor 2 whose holder
    // has factor 1 costs the holder 20, taking 83 to 63.
    damage *= damageFactor;
    if (HealthManager* next = referer.get(); next && next != this) {
        next->ApplyDamage(damage);
        return;
    }
    m_health -= damage;
    if (m_health > 0) return;  // also catches NaN, which counts as dead
    // An overkill is brought back to zero, so the label never shows the negative remainder of a
    // hit.
    m_health = 0;
    if (Animator* a = m_animator.get()) a->setTrigger("Dead");
    if (removeColliderOnDeath) {
        for (Collider* c : object().getComponents<Collider>()) c->enabled = false;
        for (Collider* c : object().getComponentsInChildren<Collider>()) c->enabled = false;
    }
}

void HealthManager::start() {
    m_animator = object().getComponent<Animator>();
    // A player's label is looked up by path and replaces the one from the scene, even with nothing
    // when the path is missing. Others keep the scene's label.
    if (isPlayer) {
        SceneObject* label = world().findPath("UI/InGameUI/CharacterStatus/HealthText");
        healthText = label ? label->getComponent<TextLabel>() : nullptr;
    }
}

void HealthManager::update() {
    // "{}" prints the shortest form that reads back the same: 83 → "83", 82.5 → "82.5".
    if (TextLabel* label = healthText.get()) label->text = fmt::format("HP: {}", m_health);
}
