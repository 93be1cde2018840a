// platform/physics/PhysicsTypes.h — registers the physics components so scene files can use them.
#pragma once

class TypeRegistry;

/// Adds BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, TerrainCollider, RigidBody and
/// CharacterController (JSON type names are the class names).
void registerPhysicsTypes(TypeRegistry& registry);
