// platform/physics/PhysicsTypes.cpp
#include "platform/physics/PhysicsTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

// Hands the collider, rigid body and controller classes to the caller's registry and touches no
// simulation state; instances join a world separately, through PhysicsWorld::add.
void registerPhysicsTypes(TypeRegistry& r) {
    // The chain relies on add returning an object that itself offers add.
    r.add<BoxCollider>()
        .add<SphereCollider>()
        .add<CapsuleCollider>()
        .add<MeshCollider>()
        .add<TerrainCollider>()
        .add<RigidBody>()
        .add<CharacterController>();
}
