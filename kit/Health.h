// kit/Health.h — the health of the shooter framework's characters and destructible objects: whole
// points under an upper bound, regeneration after a delay, immortality, events on damage and death,
// objects spawned and pickups dropped at death, and the body handed to the respawner.
//
// The framework's characters derive from Health and override its virtual operations; every internal
// call (from TakeDamage, the regeneration routine, DecrementHealth) goes through them.
#pragma once
#include <vector>

#include "kit/IHealth.h"
#include "platform/core/TypeFwd.h"
#include "platform/scene/Template.h"
#include "shooter/DamageHandler.h"
#include "shooter/ShooterEvent.h"

namespace Fieldcraft {

class Health : public DamageHandler, public IHealth {
public:
    bool immortal = false;            ///< damage is ignored
    int maxHealth = 100;              ///< upper bound of the health points
    int currentHealth = 75;           ///< alive while above 0
    bool regeneration = false;
    int regAmount = 1;                ///< points per regeneration step
    float regDelay = 2;               ///< seconds before regeneration starts (after the start or the last hit)
    float regInterval = 1.25f;        ///< seconds between regeneration steps
    float spawnObjectsDelay = 0;      ///< seconds from death to the death spawns
    float destroyBodyDelay = 0;       ///< seconds handed to the respawner at death
    std::vector<TemplateRef> deathObjects;  ///< spawned at the body at death (corpse parts, effects)
    bool dropOnlyOnePickup = false;   ///< drop only the first pickup of deathDrops
    std::vector<TemplateRef> deathDrops;    ///< pickups dropped around the body at death
    ShooterEvent OnDamage;            ///< after each hit, also one that removed nothing
    ShooterEvent OnDead;
    int nativeHealth = 0;             ///< currentHealth at start; restored on respawn

    static void describe(TypeBuilder<Health>& t);

    // ---- virtual operations, in the framework's order ----
    bool isAlive() const override { return currentHealth > 0; }
    void TakeDamage(DamageRecord record) override;
    bool Immortal() const override { return immortal; }
    void setImmortal(bool v) override { immortal = v; }
    int MaxHealth() const override { return maxHealth; }
    void setMaxHealth(int v) override { maxHealth = v; }
    int CurrentHealth() const override { return currentHealth; }
    bool Regeneration() const override { return regeneration; }
    void setRegeneration(bool v) override { regeneration = v; }
    int RegAmount() const override { return regAmount; }
    void setRegAmount(int v) override { regAmount = v; }
    float RegDelay() const override { return regDelay; }
    void setRegDelay(float v) override { regDelay = v; }
    float RegInterval() const override { return regInterval; }
    void setRegInterval(float v) override { regInterval = v; }
    /// currentHealth / maxHealth × 100 in single precision, halves to even; 0 when maxHealth ≤ 0.
    int HealthInPercent() const override;
    bool isFull() const override { return currentHealth >= maxHealth; }
    /// Restores the start health (the respawner's "OnRespawn"). Regeneration waits for the next hit.
    virtual void OnRespawn();
    /// Adds up to maxHealth; false when nothing was added.
    bool IncrementHealth(int amount) override;
    /// Removes health, not below 0; false when nothing was removed (immortal, dead, damage ≤ 0).
    bool DecrementHealth(int damage) override;

    /// The regeneration routine, started and stopped under its own name.
    Routine StartRegeneration();
    static constexpr const char* kRegenerationRoutine = "StartRegeneration";

protected:
    void start() override;
    virtual void OnDie();

private:
    void restartRegeneration();
};

}  // namespace Fieldcraft
