// game/bootstrap/NetworkManager.h — the level's start: switches from the lobby view to the game,
// creates the player at the spawn point and hands him to the spawner and the kill objective.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeFwd.h"
#include "platform/scene/Template.h"

class NetworkManager : public Component {
public:
    TemplateRef player;                  ///< the player template
    Ref<Transform> spawnPoint;           ///< where the player is created
    Ref<SceneObject> enemySpawner;       ///< carries the wave spawner; switched on
    Ref<SceneObject> lobbyCam;           ///< switched off
    Ref<SceneObject> lobbyUI;            ///< switched off
    Ref<SceneObject> inGameUI;           ///< switched on
    Ref<SceneObject> killCounterObject;  ///< optional: carries the kill objective

    static void describe(TypeBuilder<NetworkManager>& t);

    /// The player this bootstrap created (empty before it ran).
    Ref<SceneObject> createdPlayer() const { return m_player; }

protected:
    void awake() override;

private:
    Ref<SceneObject> m_player;
};
