// game/enemies/GenerateBigZombie.cpp
#include "game/enemies/GenerateBigZombie.h"

void GenerateBigZombie::describe(TypeBuilder<GenerateBigZombie>& t) {
    t.name("GenerateBigZombie")
        .field("theEnemy", &GenerateBigZombie::theEnemy)
        .field("xPos", &GenerateBigZombie::xPos)
        .field("zPos", &GenerateBigZombie::zPos)
        .field("enemyCount", &GenerateBigZombie::enemyCount);
}
ZS_COMPONENT(GenerateBigZombie);

void GenerateBigZombie::start() { startRoutine(EnemyDrop(), "EnemyDrop"); }

Routine GenerateBigZombie::EnemyDrop() { return runDrops(*this, theEnemy, xPos, zPos, enemyCount, kPlan); }
