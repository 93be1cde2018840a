// platform/navigation/NavMeshSettings.h — the scene's navigation mesh settings, as a component that
// may sit on any object of the scene. The navigation mesh takes the first active one it finds when
// it builds; without one it uses the defaults of NavMeshBuildSettings.
#pragma once
#include "platform/core/Component.h"
#include "platform/navigation/NavMeshBuildSettings.h"

template <class T>
class TypeBuilder;

class NavMeshSettings : public Component, public NavMeshBuildSettings {
public:
    static void describe(TypeBuilder<NavMeshSettings>& t);
};
