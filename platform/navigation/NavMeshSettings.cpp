// platform/navigation/NavMeshSettings.cpp
#include "platform/navigation/NavMeshSettings.h"

#include "platform/core/TypeRegistry.h"

// Binds eight setting names to the fields NavMeshSettings inherits from NavMeshBuildSettings; the
// class adds no data of its own, so a setting added to that base is not described until it gets a
// line here.
void NavMeshSettings::describe(TypeBuilder<NavMeshSettings>& t) {
    t.name("NavMeshSettings")
        .field("agentRadius", &NavMeshSettings::agentRadius)
        .field("agentHeight", &NavMeshSettings::agentHeight)
        .field("agentMaxClimb", &NavMeshSettings::agentMaxClimb)
        .field("agentMaxSlope", &NavMeshSettings::agentMaxSlope)
        .field("cellSize", &NavMeshSettings::cellSize)
        .field("cellHeight", &NavMeshSettings::cellHeight)
        .field("tileSize", &NavMeshSettings::tileSize)
        .field("minRegionArea", &NavMeshSettings::minRegionArea);
}
ZS_COMPONENT(NavMeshSettings);
