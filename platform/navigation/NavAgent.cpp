// platform/navigation/NavAgent.cpp
#include "platform/navigation/NavAgent.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"

void NavAgent::describe(TypeBuilder<NavAgent>& t) {
    t.name("NavAgent")
        // Sizes and speeds the crowd can serve: a huge radius makes every nearest-polygon search
        // walk the whole mesh, a huge speed stalls the crowd's integration.
        .field("speed", &NavAgent::speed).range(0, 100)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("acceleration", &NavAgent::acceleration).range(0, 1000)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("radius", &NavAgent::radius).range(0, 10)
        .field("height", &NavAgent::height).range(0, 100)
        .field("baseOffset", &NavAgent::baseOffset)
        .field("isStopped", &NavAgent::isStopped)
        .field("updatePosition", &NavAgent::updatePosition)
        .field("updateRotation", &NavAgent::updateRotation)
        .field("obstacleAvoidance", &NavAgent::obstacleAvoidance);
}
ZS_COMPONENT(NavAgent);

void NavAgent::onEnable() { world().system<NavMesh>().add(*this); }
void NavAgent::onDisable() { world().system<NavMesh>().remove(*this); }

bool NavAgent::setDestination(Vec3 target, Destination kind) {
    if (m_entry < 0) return false;  // not enabled: not part of any crowd
    return world().system<NavMesh>().setDestination(*this, target, kind);
}

bool NavAgent::warp(Vec3 position) {
    if (m_entry < 0) return false;
    return world().system<NavMesh>().warp(*this, position);
}

void NavAgent::resetPath() {
    if (m_entry < 0) return;
    world().system<NavMesh>().resetPath(*this);
}
