// shooter/LevelCache.h — the common parent of everything spawned at run time (timer hosts,
// effects, drops, corpses), so that they do not clutter the top level of the scene. The holder
// object is made on first use and goes away with its scene; the next use makes a new one.
#pragma once
#include "platform/core/Ref.h"
#include "platform/core/WorldSystem.h"

class SceneObject;
class World;

class LevelCache : public WorldSystem {
public:
    using WorldSystem::WorldSystem;

    /// Name of the holder object.
    static constexpr const char* kHolderName = "LevelCache";

    /// The holder object of the world's level (made now if there is none).
    static SceneObject& holder(World& world);
    /// Moves `object` under the holder, keeping its world placement.
    static void add(SceneObject& object);

private:
    Ref<SceneObject> m_holder;
};
