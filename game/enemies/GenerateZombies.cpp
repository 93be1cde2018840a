// game/enemies/GenerateZombies.cpp
#include "game/enemies/GenerateZombies.h"

void GenerateZombies::describe(TypeBuilder<GenerateZombies>& t) {
    t.name("GenerateZombies")
        .field("theEnemy", &GenerateZombies::theEnemy)
        .field("xPos", &GenerateZombies::xPos)
        .field("zPos", &GenerateZombies::zPos)
        .field("enemyCount", &GenerateZombies::enemyCount);
}
ZS_COMPONENT(GenerateZombies);

void GenerateZombies::start() { startRoutine(EnemyDrop(), "EnemyDrop"); }

Routine GenerateZombies::EnemyDrop() { return runDrops(*this, theEnemy, xPos, zPos, enemyCount, kPlan); }
