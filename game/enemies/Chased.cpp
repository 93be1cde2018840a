// game/enemies/Chased.cpp
#include "game/enemies/Chased.h"

#include "platform/core/TypeRegistry.h"

// Registers the marker under its name, with no fields to load.
void Chased::describe(TypeBuilder<Chased>& t) { t.name("Chased"); }
ZS_COMPONENT(Chased);
