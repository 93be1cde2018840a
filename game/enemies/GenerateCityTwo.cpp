// game/enemies/GenerateCityTwo.cpp
#include "game/enemies/GenerateCityTwo.h"

#include "platform/core/TypeRegistry.h"

// Registers this dropper by name and lets describeFields add its fields.
void GenerateCityTwo::describe(TypeBuilder<GenerateCityTwo>& t) { describeFields(t.name("GenerateCityTwo")); }
ZS_COMPONENT(GenerateCityTwo);
