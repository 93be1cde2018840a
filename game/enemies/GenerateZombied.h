// game/enemies/GenerateZombied.h — a timed drop spawner: drops a copy of `theEnemy` at once and
// then every 45.1 seconds at a random whole-unit spot (x -170 down to -172, z 47 down to 44, height
// 0.9, in the frame of the level it was made for), and stops after 200 copies. The copies are not
// configured: a zombie template here must act on its own.
#pragma once
#include "game/enemies/TimedDrop.h"

class GenerateZombied : public EnemyDropSpawner<GenerateZombied> {
public:
    static constexpr DropPlan kPlan{200, 45.1f, -170, -173, 47, 43};
    static void describe(TypeBuilder<GenerateZombied>& t);
};
