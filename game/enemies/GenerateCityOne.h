// game/enemies/GenerateCityOne.h — a timed drop spawner: drops a copy of `theEnemy` at once and
// then every 70.1 seconds at a random whole-unit spot (x 48 to 49, z -160 down to -162, height 0.9,
// in the frame of the level it was made for), and stops after 200 copies. The copies are not
// configured: a zombie template here must act on its own.
#pragma once
#include "game/enemies/TimedDrop.h"

class GenerateCityOne : public EnemyDropSpawner<GenerateCityOne> {
public:
    static constexpr DropPlan kPlan{200, 70.1f, 48, 50, -160, -163};
    static void describe(TypeBuilder<GenerateCityOne>& t);
};
