// game/enemies/EnemySpawner.h — the level's wave spawner: every `respawnDuration` seconds it
// releases one zombie at each spawn point until `enemiesToSpawn` have been released, and every
// `upgradeDuration` seconds it makes the zombies released afterwards tougher, faster and more
// rewarding.
//
// Each copy of the "Zombie" template gets the current values (target, damage, speed, angular
// speed, health, reward) right after it is made and before its first frame. The template itself
// is never written to: it outlives the level, and a target written into it would point into a
// scene that is gone.
#pragma once
#include <cstdint>
#include <vector>

#include "game/services/PrefabManager.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/scene/Template.h"

class EnemySpawner : public Component {
public:
    float respawnDuration = 30;                ///< seconds of scaled time between waves
    std::vector<Ref<SceneObject>> spawnPoints; ///< one zombie per point per wave, in list order
    Ref<SceneObject> target;                   ///< the player, set by the level bootstrap
    float startHealth = 100;                   ///< health of the first zombies
    float startMoveSpeed = 1;                  ///< navigation speed of the first zombies, m/s
    float startDamage = 15;                    ///< damage per strike of the first zombies
    std::int32_t startEXP = 3;                 ///< experience paid for the first zombies
    std::int32_t startFund = 5;                ///< money paid for the first zombies
    float upgradeDuration = 60;                ///< seconds of scaled time between upgrades
    float upgradeTimer = 0;                    ///< seconds accumulated towards the next upgrade
    float currentHealth = 100;                 ///< health of the next zombies (startHealth at start)
    float currentMoveSpeed = 1;                ///< speed of the next zombies, m/s
    float currentDamage = 15;                  ///< damage of the next zombies
    std::int32_t currentEXP = 3;               ///< experience reward of the next zombies
    std::int32_t currentFund = 5;              ///< money reward of the next zombies
    Ref<Component> networkManager;             ///< the level bootstrap on "GameManager" (may be empty)
    float spawnTimer = 0;                      ///< seconds accumulated towards the next wave
    Ref<PrefabManager> prefabManager;          ///< the level's template registry, taken at start
    std::vector<TemplateRef> enemies;          ///< zombie templates; waves use the first one
    std::int32_t enemiesToSpawn = 0;           ///< how many may be released in all (0: none)
    std::int32_t enemiesSpawned = 0;           ///< how many have been released

    static void describe(TypeBuilder<EnemySpawner>& t);

    /// Releases one wave, one zombie per spawn point, if the wave timer is due; then restarts the
    /// timer. The limit is tested before the wave, so a wave may pass it.
    void SpawnEnemy();
    /// One upgrade step: +5 health, +0.2 speed while below 4, +2 damage while below 51, +1
    /// experience and money; restarts the upgrade timer.
    void UpgradeEnemy();

protected:
    void start() override;
    void update() override;

private:
    /// Makes one zombie at `point` and gives it the current values; false (one error line, nothing
    /// made) when the template or the point is missing or the template lacks a required part.
    bool spawnAt(const SceneObject* point, std::size_t index);

    /// The template whose parts were last checked and the part it lacks (nullptr: none): a
    /// template does not change once loaded, so a wave checks it once, not once per zombie.
    const Template* m_checkedTemplate = nullptr;
    const char* m_templateLacks = nullptr;
};
