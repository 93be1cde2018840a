// game/enemies/Chasing.cpp
#include "game/enemies/Chasing.h"

void Chasing::describe(TypeBuilder<Chasing>& t) {
    t.name("Chasing");
    describeShared(t, [](TypeBuilder<Chasing>&) {});
}
ZS_COMPONENT(Chasing);
