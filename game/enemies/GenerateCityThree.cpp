// game/enemies/GenerateCityThree.cpp
#include "game/enemies/GenerateCityThree.h"

void GenerateCityThree::describe(TypeBuilder<GenerateCityThree>& t) {
    t.name("GenerateCityThree")
        .field("theEnemy", &GenerateCityThree::theEnemy)
        .field("xPos", &GenerateCityThree::xPos)
        .field("zPos", &GenerateCityThree::zPos)
        .field("enemyCount", &GenerateCityThree::enemyCount);
}
ZS_COMPONENT(GenerateCityThree);

void GenerateCityThree::start() { startRoutine(EnemyDrop(), "EnemyDrop"); }

Routine GenerateCityThree::EnemyDrop() { return runDrops(*this, theEnemy, xPos, zPos, enemyCount, kPlan); }
