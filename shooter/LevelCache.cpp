// shooter/LevelCache.cpp
#include "shooter/LevelCache.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

SceneObject& LevelCache::holder(World& world) {
    LevelCache& cache = world.system<LevelCache>();
    SceneObject* h = cache.m_holder.get();
    // A holder on its way out (the end of a scene) must not adopt new objects that would go with it.
    if (!h || h->destroyPending()) {
        h = &world.create(kHolderName);
        cache.m_holder = Ref<SceneObject>(h);
    }
    return *h;
}

void LevelCache::add(SceneObject& object) {
    SceneObject& h = holder(object.world());
    if (&h == &object || object.parent() == &h) return;
    object.setParent(&h, true);
}
