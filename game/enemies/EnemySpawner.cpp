// game/enemies/EnemySpawner.cpp
#include "game/enemies/EnemySpawner.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/enemies/Chasing.h"
#include "game/enemies/KillReward.h"
#include "game/services/HealthManager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"

// Releases zombies in timed waves and raises their strength over time. Each frame update advances
// two independent timers: one leads to SpawnEnemy, which calls spawnAt for each point, the other
// to UpgradeEnemy. They meet in the current values, which upgrades raise and spawnAt copies into
// each new zombie. start must run first, as it fills those values and the template list.
void EnemySpawner::describe(TypeBuilder<EnemySpawner>& t) {
    t.name("EnemySpawner")
        .field("respawnDuration", &EnemySpawner::respawnDuration)
        .field("spawnPoints", &EnemySpawner::spawnPoints)
        .field("target", &EnemySpawner::target)
        .field("startHealth", &EnemySpawner::startHealth)
        .field("startMoveSpeed", &EnemySpawner::startMoveSpeed).range(0, 100)  // becomes the zombies' NavAgent speed
        .field("startDamage", &EnemySpawner::startDamage)
        .field("startEXP", &EnemySpawner::startEXP)
        .field("startFund", &EnemySpawner::startFund)
        .field("upgradeDuration", &EnemySpawner::upgradeDuration)
        .field("upgradeTimer", &EnemySpawner::upgradeTimer)
        .field("currentHealth", &EnemySpawner::currentHealth)
        .field("currentMoveSpeed", &EnemySpawner::currentMoveSpeed).range(0, 100)
        .field("currentDamage", &EnemySpawner::currentDamage)
        .field("currentEXP", &EnemySpawner::currentEXP)
        .field("currentFund", &EnemySpawner::currentFund)
        .field("networkManager", &EnemySpawner::networkManager)
        .field("spawnTimer", &EnemySpawner::spawnTimer)
        .field("prefabManager", &EnemySpawner::prefabManager)
        .field("enemies", &EnemySpawner::enemies)
        .field("enemiesToSpawn", &EnemySpawner::enemiesToSpawn)
        .field("enemiesSpawned", &EnemySpawner::enemiesSpawned)
        .handler("SpawnEnemy", &EnemySpawner::SpawnEnemy)
        .handler("UpgradeEnemy", &EnemySpawner::UpgradeEnemy);
}
ZS_COMPONENT(EnemySpawner);

void EnemySpawner::start() {
    // The start values overwrite whatever the scene stored in the current ones, so tuning the
    // first wave means changing the start fields.
    currentHealth = startHealth;
    currentMoveSpeed = startMoveSpeed;
    currentDamage = startDamage;
    currentEXP = startEXP;
    currentFund = startFund;
    prefabManager = PrefabManager::GetInstance(world());
    // A level without a registry (or without "Zombie" in it) still appends the empty entry, so
    // each wave reports the missing template instead of quietly doing nothing.
    enemies.push_back(prefabManager ? prefabManager->GetPrefab("Zombie") : nullptr);
    SceneObject* gm = world().find("GameManager");
    // Found by its registered name: the bootstrap sits above this folder.
    networkManager = gm ? findComponentByTypeName(*gm, "NetworkManager") : nullptr;
}

void EnemySpawner::update() {
    const float dt = world().clock().deltaTime();
    // The frame that lifts the timer to the duration only adds: the wave comes on the next one.
    if (spawnTimer < respawnDuration) {
        spawnTimer += dt;
    } else if (enemiesSpawned < enemiesToSpawn) {
        Log::debug(fmt::format("{}", enemiesSpawned));
        SpawnEnemy();
    }
    // This runs after the wave check, so a wave released in the same frame still gets the values
    // from before the upgrade. Upgrades go on even when no more zombies are due.
    if (upgradeTimer < upgradeDuration)
        upgradeTimer += dt;
    else
        UpgradeEnemy();
}

void EnemySpawner::SpawnEnemy() {
    // SpawnEnemy is also registered as a handler, so it checks the timer itself rather than
    // relying on update to have done so.
    if (spawnTimer < respawnDuration) return;
    for (std::size_t i = 0; i < spawnPoints.size(); ++i) {
        // A point that fails is not counted and does not hold up the others. With 3 working points
        // and a limit of 10, waves start at counts 0, 3, 6 and 9, so 12 zombies are released.
        if (!spawnAt(spawnPoints[i].get(), i)) continue;
        enemiesSpawned += 1;
        Log::debug("ENEMY SPAWNED");
    }
    // The timer restarts even if no zombie was made, so a broken setup logs its errors once per
    // wave and not every frame.
    spawnTimer = 0;
}

bool EnemySpawner::spawnAt(const SceneObject* point, std::size_t index) {
    // start appends its template at the end, so an entry the list already held stays in front and
    // is the one used.
    const Template* tmpl = enemies.empty() ? nullptr : enemies.front().get();
    if (!tmpl) {
        Log::error(fmt::format("{}: no \"Zombie\" template to spawn at point {}", logName(), index));
        return false;
    }
    if (!point) {
        Log::error(fmt::format("{}: spawn point {} is empty", logName(), index));
        return false;
    }
    // The first missing part is remembered along with the template, so later calls skip the
    // look-ups but still report the error. This check must stay ahead of the copy: the code below
    // dereferences all four components without testing them.
    if (tmpl != m_checkedTemplate) {
        const SceneObject& model = tmpl->root();
        m_templateLacks = !model.getComponent<Chasing>()        ? "Chasing"
                          : !model.getComponent<NavAgent>()      ? "NavAgent"
                          : !model.getComponent<HealthManager>() ? "HealthManager"
                          : !model.getComponent<KillReward>()    ? "KillReward"
                                                                 : nullptr;
        m_checkedTemplate = tmpl;
    }
    if (m_templateLacks) {
        Log::error(fmt::format("{}: the zombie template {} has no {}", logName(), tmpl->path, m_templateLacks));
        return false;
    }
    SceneObject& copy = world().instantiate(*tmpl, point->transform().position(), point->transform().rotation());
    // Written before the copy's first frame: it starts out exactly as if the template had held them.
    Chasing& chasing = *copy.getComponent<Chasing>();
    chasing.target = target;
    chasing.damage = currentDamage;
    NavAgent& nav = *copy.getComponent<NavAgent>();
    nav.speed = currentMoveSpeed;
    copy.getComponent<HealthManager>()->SetHealth(currentHealth);
    KillReward& reward = *copy.getComponent<KillReward>();
    reward.exp = currentEXP;
    reward.fund = currentFund;
    // The turning speed has a floor of 200: a move speed of 1 gives 121 and so 200, and the sum
    // takes over only above a move speed of 80.
    nav.angularSpeed = std::max(currentMoveSpeed + 120.0f, 200.0f);
    return true;
}

void EnemySpawner::UpgradeEnemy() {
    Log::debug("ENEMY UPGRADED");
    currentHealth += 5;
    // Both caps are tested before adding, so a value can end slightly past its cap: damage 50
    // becomes 52 and then stays. From the default 15, damage reaches 51 after 18 upgrades.
    if (currentMoveSpeed < 4) currentMoveSpeed += 0.2f;
    if (currentDamage < 51) currentDamage += 2;
    upgradeTimer = 0;
    currentEXP += 1;
    currentFund += 1;
}
