// game/enemies/GenerateZombie.h — a timed drop spawner: drops a copy of `theEnemy` at once and then
// every 30.1 seconds at a random whole-unit spot (x -70 down to -79, z -185 down to -194, height
// 0.9, in the frame of the level it was made for), and stops after 200 copies. The copies are not
// configured: a zombie template here must act on its own.
#pragma once
#include "game/enemies/TimedDrop.h"

class GenerateZombie : public EnemyDropSpawner<GenerateZombie> {
public:
    static constexpr DropPlan kPlan{200, 30.1f, -70, -80, -185, -195};
    static void describe(TypeBuilder<GenerateZombie>& t);
};
