// game/enemies/GenerateCityOne.cpp
#include "game/enemies/GenerateCityOne.h"

#include "platform/core/TypeRegistry.h"

// Registers this dropper by name; describeFields adds the common drop fields.
void GenerateCityOne::describe(TypeBuilder<GenerateCityOne>& t) { describeFields(t.name("GenerateCityOne")); }
ZS_COMPONENT(GenerateCityOne);
