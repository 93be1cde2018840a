// game/enemies/GenerateCityOne.cpp
#include "game/enemies/GenerateCityOne.h"

void GenerateCityOne::describe(TypeBuilder<GenerateCityOne>& t) { describeFields(t.name("GenerateCityOne")); }
ZS_COMPONENT(GenerateCityOne);
