// platform/navigation/NavigationTypes.h — registers the navigation components so scene files can use them.
#pragma once

class TypeRegistry;

/// Adds NavAgent and NavMeshSettings (JSON type names are the class names).
void registerNavigationTypes(TypeRegistry& registry);
