// game/enemies/GenerateZombies.h — a timed drop spawner: drops a copy of `theEnemy` at once and
// then every 55.1 seconds at a random whole-unit spot (x 115 to 124, z -20 down to -29, height 0.9,
// in the frame of the level it was made for), and stops after 200 copies. The copies are not
// configured: a zombie template here must act on its own.
#pragma once
#include "game/enemies/TimedDrop.h"

class GenerateZombies : public EnemyDropSpawner<GenerateZombies> {
public:
    static constexpr DropPlan kPlan{200, 55.1f, 115, 125, -20, -30};
    static void describe(TypeBuilder<GenerateZombies>& t);
};
