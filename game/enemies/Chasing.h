// game/enemies/Chasing.h — the pursuer of the zombies the wave spawner releases: the spawner hands
// it the player as `target` before its first frame; it never looks for a target itself.
#pragma once
#include "game/enemies/Pursuer.h"

class Chasing : public Pursuer {
public:
    static void describe(TypeBuilder<Chasing>& t);
};
