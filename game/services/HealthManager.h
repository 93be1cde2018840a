// game/services/HealthManager.h — the health of the player and of every zombie. A holder with a
// `referer` forwards its (scaled) damage along the chain to the main holder, which keeps the health.
#pragma once
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/ui/TextLabel.h"

class HealthManager : public Component {
public:
    bool isPlayer = false;               ///< the player's holder drives the health label
    bool removeColliderOnDeath = false;  ///< dying disables the character's colliders
    Ref<HealthManager> referer;          ///< where damage is forwarded; empty on a main holder
    float damageFactor = 1;              ///< multiplies incoming damage on this holder
    Ref<TextLabel> healthText;           ///< shows "HP: " and the health

    static void describe(TypeBuilder<HealthManager>& t);

    void ApplyDamage(float damage);
    /// Sets this holder's own health as it is: no clamping, no forwarding, no death handling.
    void SetHealth(float newHealth);
    /// The chain's main holder has 0 or less health.
    bool IsDead() const;
    float health() const { return m_health; }

protected:
    void start() override;
    void update() override;

private:
    const HealthManager& mainHolder() const;
    HealthManager& mainHolder();
    void takeDamage(float amount);

    Ref<Animator> m_animator;
    float m_health = 100;
    mutable bool m_reportedCycle = false;
};
