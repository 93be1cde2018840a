// game/enemies/GenerateZombie.cpp
#include "game/enemies/GenerateZombie.h"

void GenerateZombie::describe(TypeBuilder<GenerateZombie>& t) {
    t.name("GenerateZombie")
        .field("theEnemy", &GenerateZombie::theEnemy)
        .field("xPos", &GenerateZombie::xPos)
        .field("zPos", &GenerateZombie::zPos)
        .field("enemyCount", &GenerateZombie::enemyCount);
}
ZS_COMPONENT(GenerateZombie);

void GenerateZombie::start() { startRoutine(EnemyDrop(), "EnemyDrop"); }

Routine GenerateZombie::EnemyDrop() { return runDrops(*this, theEnemy, xPos, zPos, enemyCount, kPlan); }
