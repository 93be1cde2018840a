// game/enemies/GenerateCityThree.cpp
#include "game/enemies/GenerateCityThree.h"

#include "platform/core/TypeRegistry.h"

// Registers this dropper by name, with its fields supplied by describeFields.
void GenerateCityThree::describe(TypeBuilder<GenerateCityThree>& t) { describeFields(t.name("GenerateCityThree")); }
ZS_COMPONENT(GenerateCityThree);
