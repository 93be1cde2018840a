// game/enemies/GenerateCityTwo.cpp
#include "game/enemies/GenerateCityTwo.h"

void GenerateCityTwo::describe(TypeBuilder<GenerateCityTwo>& t) { describeFields(t.name("GenerateCityTwo")); }
ZS_COMPONENT(GenerateCityTwo);
