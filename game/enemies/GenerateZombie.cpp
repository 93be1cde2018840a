// game/enemies/GenerateZombie.cpp
#include "game/enemies/GenerateZombie.h"

#include "platform/core/TypeRegistry.h"

// Registers this dropper by name; its fields are added by describeFields.
void GenerateZombie::describe(TypeBuilder<GenerateZombie>& t) { describeFields(t.name("GenerateZombie")); }
ZS_COMPONENT(GenerateZombie);
