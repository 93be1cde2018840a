// platform/PlatformTypes.h — the engine's component types, every folder's, registered in one call.
// It sits above every platform folder (the top zs_platform library), so no folder has to know the
// ones above it; a program lists it first among its Application's typeRegistrations.
#pragma once

class TypeRegistry;

/// Registers every platform folder's component types.
void registerPlatformTypes(TypeRegistry& registry);
