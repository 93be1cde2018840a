// platform/navigation/NavigationTypes.cpp
#include "platform/navigation/NavigationTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMeshSettings.h"

// Registers both navigation components through one chained call on the caller's registry, keeping
// no state itself.
void registerNavigationTypes(TypeRegistry& registry) { registry.add<NavAgent>().add<NavMeshSettings>(); }
