// game/enemies/GenerateCityTwo.cpp
#include "game/enemies/GenerateCityTwo.h"

void GenerateCityTwo::describe(TypeBuilder<GenerateCityTwo>& t) {
    t.name("GenerateCityTwo")
        .field("theEnemy", &GenerateCityTwo::theEnemy)
        .field("xPos", &GenerateCityTwo::xPos)
        .field("zPos", &GenerateCityTwo::zPos)
        .field("enemyCount", &GenerateCityTwo::enemyCount);
}
ZS_COMPONENT(GenerateCityTwo);

void GenerateCityTwo::start() { startRoutine(EnemyDrop(), "EnemyDrop"); }

Routine GenerateCityTwo::EnemyDrop() { return runDrops(*this, theEnemy, xPos, zPos, enemyCount, kPlan); }
