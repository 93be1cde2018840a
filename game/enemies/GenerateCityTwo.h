// game/enemies/GenerateCityTwo.h — a timed drop spawner: drops a copy of `theEnemy` at once and
// then every 55.1 seconds at a random whole-unit spot (x -4 down to -5, z -148 down to -150, height
// 0.9, in the frame of the level it was made for), and stops after 200 copies. The copies are not
// configured: a zombie template here must act on its own.
#pragma once
#include "game/enemies/TimedDrop.h"

class GenerateCityTwo : public EnemyDropSpawner<GenerateCityTwo> {
public:
    static constexpr DropPlan kPlan{200, 55.1f, -4, -6, -148, -151};
    static void describe(TypeBuilder<GenerateCityTwo>& t);
};
