// game/enemies/Chasing.cpp
#include "game/enemies/Chasing.h"

#include "platform/core/TypeRegistry.h"

// Registers this pursuer with the shared fields alone; the empty lambda adds none.
void Chasing::describe(TypeBuilder<Chasing>& t) {
    t.name("Chasing");
    describeShared(t, [](TypeBuilder<Chasing>&) {});
}
ZS_COMPONENT(Chasing);
