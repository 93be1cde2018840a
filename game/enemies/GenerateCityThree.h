// game/enemies/GenerateCityThree.h — a timed drop spawner: drops a copy of `theEnemy` at once and
// then every 35.1 seconds at a random whole-unit spot (x -13 to -12, z -58 to -57, height 0.9, in
// the frame of the level it was made for), and stops after 200 copies. The copies are not
// configured: a zombie template here must act on its own.
#pragma once
#include "game/enemies/TimedDrop.h"

class GenerateCityThree : public EnemyDropSpawner<GenerateCityThree> {
public:
    static constexpr DropPlan kPlan{200, 35.1f, -13, -11, -58, -56};
    static void describe(TypeBuilder<GenerateCityThree>& t);
};
