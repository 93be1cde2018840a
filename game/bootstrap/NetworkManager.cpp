// game/bootstrap/NetworkManager.cpp
#include "game/bootstrap/NetworkManager.h"

#include "game/economy/KillCounterScript.h"
#include "game/enemies/EnemySpawner.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

void NetworkManager::describe(TypeBuilder<NetworkManager>& t) {
    t.name("NetworkManager")
        .field("player", &NetworkManager::player)
        .field("spawnPoint", &NetworkManager::spawnPoint)
        .field("enemySpawner", &NetworkManager::enemySpawner)
        .field("lobbyCam", &NetworkManager::lobbyCam)
        .field("lobbyUI", &NetworkManager::lobbyUI)
        .field("inGameUI", &NetworkManager::inGameUI)
        .field("killCounterGO", &NetworkManager::killCounterObject);
}
ZS_COMPONENT(NetworkManager);

void NetworkManager::awake() {
    // Runs as the level loads, before any component of the scene or of the new player starts, so
    // they all see the in-game interface and the player in place when they first look.
    lobbyCam->setActive(false);
    lobbyUI->setActive(false);
    if (!player) throw MissingReference("missing reference: no player template was assigned");
    SceneObject& created = world().instantiate(*player, spawnPoint->position(), spawnPoint->rotation());
    m_player = created;
    inGameUI->setActive(true);
    enemySpawner->setActive(true);
    // The spawner first uses its target in its first frame, which comes after this.
    if (auto* spawner = enemySpawner->getComponent<EnemySpawner>()) spawner->target = created;
    // The kill objective starts after this too, and finds the player's weapons from its `player`.
    if (killCounterObject)
        if (auto* counter = killCounterObject->getComponent<KillCounterScript>()) counter->player = created;
}
