// game/enemies/GenerateBigZombie.cpp
#include "game/enemies/GenerateBigZombie.h"

#include "platform/core/TypeRegistry.h"

// Registers this big-zombie dropper and adds the common drop fields through describeFields.
void GenerateBigZombie::describe(TypeBuilder<GenerateBigZombie>& t) { describeFields(t.name("GenerateBigZombie")); }
ZS_COMPONENT(GenerateBigZombie);
