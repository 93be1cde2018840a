// game/enemies/GenerateBigZombie.h — a timed drop spawner: drops a copy of `theEnemy` at once and
// then every 200.1 seconds at a random whole-unit spot (x -52 down to -59, z 245 to 247, height
// 0.9, in the frame of the level it was made for), and stops after 200 copies. The copies are not
// configured: a zombie template here must act on its own.
#pragma once
#include "game/enemies/TimedDrop.h"

class GenerateBigZombie : public EnemyDropSpawner<GenerateBigZombie> {
public:
    static constexpr DropPlan kPlan{200, 200.1f, -52, -60, 245, 248};
    static void describe(TypeBuilder<GenerateBigZombie>& t);
};
