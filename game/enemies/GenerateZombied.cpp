// game/enemies/GenerateZombied.cpp
#include "game/enemies/GenerateZombied.h"

#include "platform/core/TypeRegistry.h"

// Registers the spawner by name, with the fields its base template lists.
void GenerateZombied::describe(TypeBuilder<GenerateZombied>& t) { describeFields(t.name("GenerateZombied")); }
ZS_COMPONENT(GenerateZombied);
