// game/bootstrap/BootstrapTypes.cpp
#include "game/bootstrap/BootstrapTypes.h"

#include "game/bootstrap/NetworkManager.h"
#include "platform/core/TypeRegistry.h"

// Adds the single component type NetworkManager to the registry passed in.
void registerBootstrapTypes(TypeRegistry& r) { r.add<NetworkManager>(); }
