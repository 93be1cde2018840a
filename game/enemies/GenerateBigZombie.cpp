// game/enemies/GenerateBigZombie.cpp
#include "game/enemies/GenerateBigZombie.h"

void GenerateBigZombie::describe(TypeBuilder<GenerateBigZombie>& t) { describeFields(t.name("GenerateBigZombie")); }
ZS_COMPONENT(GenerateBigZombie);
