// tests/support/TestWorld.cpp
#include "tests/support/TestWorld.h"

#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/core/TypeRegistry.h"

// Describes Probe to the type registry, and has each TestWorld register the engine types and Probe
// before it fixes the frame time at 1/60 s.
void Probe::describe(TypeBuilder<Probe>& t) {
    t.name("Probe").field("label", &Probe::label).handler("Ping", &Probe::Ping).handler("SetValue", &Probe::SetValue);
}
ZS_COMPONENT(Probe);

void registerTestTypes() {
    auto& r = TypeRegistry::instance();
    registerPlatformTypes(r);
    r.add<Probe>();
}

TestWorld::TestWorld(std::uint64_t seed) : World(seed) {
    registerTestTypes();
    frameTime = 1.0f / 60.0f;
}
