// zsiege/demo/DemoComponents.cpp
#include "zsiege/demo/DemoComponents.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

// Three small scene components: one places copies of a prefab on a timer, one turns its object,
// and one loads another scene after a delay. The spawner and the scene switch work in routines
// begun by start(), so their waits suspend the routine and not the frame. The spinner works in
// update().
void DemoSpawner::describe(TypeBuilder<DemoSpawner>& t) {
    t.name("DemoSpawner")
        .field("prefab", &DemoSpawner::prefab)
        .field("interval", &DemoSpawner::interval)
        .field("lifetime", &DemoSpawner::lifetime)
        .field("radius", &DemoSpawner::radius)
        .field("maxSpawns", &DemoSpawner::maxSpawns);
}
ZS_COMPONENT(DemoSpawner);

void DemoSpawner::start() { startRoutine(spawnLoop(), "spawnLoop"); }

Routine DemoSpawner::spawnLoop() {
    // A maxSpawns of 0 means no limit.
    while (maxSpawns == 0 || spawned < maxSpawns) {
        // Waiting first delays even the first copy by one interval; the prefab is checked
        // afterwards, and a null one ends the routine for good.
        co_await waitSeconds(interval);
        if (!prefab) co_return;
        Vec2 p = world().random().insideUnitCircle() * radius;
        Vec3 at = transform().position() + Vec3{p.x, 0, p.y};
        SceneObject& copy = world().instantiate(*prefab, at, Quat::euler(0, world().random().range(0.0f, 360.0f), 0));
        ++spawned;
        Log::debug(fmt::format("demo: spawned {} #{} at ({:.2f}, {:.2f}, {:.2f})", copy.name, spawned, at.x, at.y,
                               at.z));
        // With a lifetime of zero or less the copy is left in the scene.
        if (lifetime > 0) world().destroy(copy, lifetime);
    }
}

void DemoSpinner::describe(TypeBuilder<DemoSpinner>& t) {
    t.name("DemoSpinner").field("degreesPerSecond", &DemoSpinner::degreesPerSecond);
}
ZS_COMPONENT(DemoSpinner);

void DemoSpinner::update() {
    // At 90 degrees per second a 0.02 s frame turns 1.8 degrees; world space keeps the axis
    // vertical on a tilted object.
    transform().rotate(Vec3::up(), degreesPerSecond * world().clock().deltaTime(), Space::World);
}

void DemoSceneSwitch::describe(TypeBuilder<DemoSceneSwitch>& t) {
    t.name("DemoSceneSwitch").field("scene", &DemoSceneSwitch::scene).field("delay", &DemoSceneSwitch::delay);
}
ZS_COMPONENT(DemoSceneSwitch);

void DemoSceneSwitch::start() { startRoutine(switchLater()); }

Routine DemoSceneSwitch::switchLater() {
    co_await waitSeconds(delay);
    Log::debug(fmt::format("demo: switching to {}", scene));
    world().system<SceneManager>().loadScene(scene);
}

void registerDemoTypes(TypeRegistry& registry) {
    registry.add<DemoSpawner>().add<DemoSpinner>().add<DemoSceneSwitch>();
}
