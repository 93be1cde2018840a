// game/enemies/GenerateCityOne.cpp
#include "game/enemies/GenerateCityOne.h"

void GenerateCityOne::describe(TypeBuilder<GenerateCityOne>& t) {
    t.name("GenerateCityOne")
        .field("theEnemy", &GenerateCityOne::theEnemy)
        .field("xPos", &GenerateCityOne::xPos)
        .field("zPos", &GenerateCityOne::zPos)
        .field("enemyCount", &GenerateCityOne::enemyCount);
}
ZS_COMPONENT(GenerateCityOne);

void GenerateCityOne::start() { startRoutine(EnemyDrop(), "EnemyDrop"); }

Routine GenerateCityOne::EnemyDrop() { return runDrops(*this, theEnemy, xPos, zPos, enemyCount, kPlan); }
