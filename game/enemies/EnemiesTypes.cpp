// game/enemies/EnemiesTypes.cpp
#include "game/enemies/EnemiesTypes.h"

#include "game/enemies/Chase.h"
#include "game/enemies/Chased.h"
#include "game/enemies/Chasing.h"
#include "game/enemies/EnemySpawner.h"
#include "game/enemies/EnemyType.h"
#include "game/enemies/Follower.h"
#include "game/enemies/GenerateBigZombie.h"
#include "game/enemies/GenerateBox.h"
#include "game/enemies/GenerateCityOne.h"
#include "game/enemies/GenerateCityThree.h"
#include "game/enemies/GenerateCityTwo.h"
#include "game/enemies/GenerateZombie.h"
#include "game/enemies/GenerateZombied.h"
#include "game/enemies/GenerateZombies.h"
#include "game/enemies/KillReward.h"
#include "platform/core/TypeRegistry.h"

// Adds this folder's component types to the registry the caller passes in, abstract bases such as
// Pursuer not being among them. It keeps no state of its own.
void registerEnemiesTypes(TypeRegistry& r) {
    // Each add returns something the next add can be called on, so the list is a single statement.
    // A further type goes in before the closing semicolon and needs its header included above.
    r.add<Chasing>()
        .add<Chase>()
        .add<Follower>()
        .add<Chased>()
        .add<EnemySpawner>()
        .add<KillReward>()
        .add<EnemyType>()
        .add<GenerateBigZombie>()
        .add<GenerateBox>()
        .add<GenerateCityOne>()
        .add<GenerateCityTwo>()
        .add<GenerateCityThree>()
        .add<GenerateZombie>()
        .add<GenerateZombied>()
        .add<GenerateZombies>();
}
