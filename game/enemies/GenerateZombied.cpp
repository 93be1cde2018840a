// game/enemies/GenerateZombied.cpp
#include "game/enemies/GenerateZombied.h"

void GenerateZombied::describe(TypeBuilder<GenerateZombied>& t) {
    t.name("GenerateZombied")
        .field("theEnemy", &GenerateZombied::theEnemy)
        .field("xPos", &GenerateZombied::xPos)
        .field("zPos", &GenerateZombied::zPos)
        .field("enemyCount", &GenerateZombied::enemyCount);
}
ZS_COMPONENT(GenerateZombied);

void GenerateZombied::start() { startRoutine(EnemyDrop(), "EnemyDrop"); }

Routine GenerateZombied::EnemyDrop() { return runDrops(*this, theEnemy, xPos, zPos, enemyCount, kPlan); }
