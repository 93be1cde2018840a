// game/enemies/GenerateZombies.cpp
#include "game/enemies/GenerateZombies.h"

#include "platform/core/TypeRegistry.h"

// Registers this spawner by name; its fields come from the shared base template.
void GenerateZombies::describe(TypeBuilder<GenerateZombies>& t) { describeFields(t.name("GenerateZombies")); }
ZS_COMPONENT(GenerateZombies);
