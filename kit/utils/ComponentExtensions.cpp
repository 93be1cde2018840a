// kit/utils/ComponentExtensions.cpp
#include "kit/utils/ComponentExtensions.h"

#include <fmt/format.h>

#include <algorithm>

#include "shooter/LevelCache.h"

namespace Fieldcraft::Utils {

std::vector<RunningLoop>& ComponentExtensions::runningLoops(World& world) { return world.system<RunningLoops>().loops; }

std::string ComponentExtensions::unescapeBraces(std::string_view name) {
    // Names are joined, never used as format strings: a brace in an object's name cannot throw or
    // pull in an argument. Only the doubled braces of the old naming scheme are undone.
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        out += c;
        if ((c == '{' || c == '}') && i + 1 < name.size() && name[i + 1] == c) ++i;
    }
    return out;
}

std::string ComponentExtensions::hostName(std::string_view prefix, std::string_view name, float delay) {
    std::string s(prefix);
    s += name;
    s += "-td";
    s += fmt::format("{}", delay);
    return s;
}

EmptyComponent& ComponentExtensions::SpawnEmptyHostObject(World& world, std::string_view name) {
    SceneObject& host = world.create(unescapeBraces(name));
    auto& empty = host.add<EmptyComponent>();
    LevelCache::add(host);
    return empty;
}

Routine ComponentExtensions::RunTimer(Action action, float delay) {
    co_await waitSeconds(delay);
    action();
}

void ComponentExtensions::runNamed(World& world, std::string name, Action action, float delay) {
    EmptyComponent& host = SpawnEmptyHostObject(world, name);
    world.destroy(host.object(), delay + 0.1f);
    host.startRoutine(RunTimer(std::move(action), delay));
}

Routine ComponentExtensions::RunLoopTimer(World& world, Action action, float interval, int loops) {
    if (interval < 0) interval = 0;
    int count = 1;
    action();
    for (;;) {
        if (loops > 0 && count >= loops) {
            StopLoopedAction(world, action);
            co_return;
        }
        co_await waitSeconds(interval);
        ++count;
        action();
    }
}

RunningLoop RunningLoop::StartNew(Action call, Routine routine, EmptyComponent& host) {
    RunningLoop d;
    d.call = std::move(call);
    d.host = Ref<EmptyComponent>(host);
    d.routine = host.startRoutine(std::move(routine));
    return d;
}

void ComponentExtensions::runLoop(World& world, const std::string& objName, Action call, float interval, int loops) {
    auto& list = runningLoops(world);
    EmptyComponent& host = SpawnEmptyHostObject(world, "loopTimerOf_" + objName + "-td" + std::to_string(list.size()));
    // The entry goes in before the routine starts: the routine makes its first call, and with one
    // loop its stop request, during the start, and that request must find the entry.
    RunningLoop entry;
    entry.call = call;
    entry.host = Ref<EmptyComponent>(host);
    list.push_back(entry);
    const RoutineHandle h = host.startRoutine(RunLoopTimer(world, std::move(call), interval, loops));
    for (auto& e : list)
        if (e.host.handle() == Ref<EmptyComponent>(host).handle()) e.routine = h;
}

void ComponentExtensions::StopLoopedAction(World& world, const Action& call) {
    auto& list = runningLoops(world);
    auto it = std::find_if(list.begin(), list.end(), [&](const RunningLoop& e) { return e.call == call; });
    if (it == list.end()) return;
    Ref<EmptyComponent> host = it->host;
    list.erase(it);
    if (EmptyComponent* c = host.get()) {
        // Stopped now, not only with the object at the end of the frame: a loop stopped during a
        // frame's updates must not make one more call in the same frame's routine phase.
        c->stopAllRoutines();
        c->world().destroy(c->object());
    }
}

SceneObject* ComponentExtensions::SpawnCopy(World& world, const TemplateRef& original, Vec3 position, Quat rotation) {
    if (!original) return nullptr;
    return &world.instantiate(*original, position, rotation);
}

SceneObject& ComponentExtensions::SpawnCopy(World& world, const SceneObject& original, Vec3 position, Quat rotation) {
    return world.instantiate(original, position, rotation);
}

void ComponentExtensions::SpawnCopyWithDelay(World& world, const TemplateRef& original, Vec3 position, Quat rotation,
                                             float delay) {
    if (!original) return;
    World* w = &world;
    TemplateRef t = original;
    runNamed(world, hostName("actionTimerOf_", original->root().name, delay),
             Action([w, t, position, rotation] { w->instantiate(*t, position, rotation); }), delay);
}

Action ComponentExtensions::setActiveLater(SceneObject& object, bool active) {
    // By handle: an object destroyed before the timer fires is simply not there to switch.
    Ref<SceneObject> ref(object);
    return Action([ref, active] {
        if (SceneObject* o = ref.get()) o->setActive(active);
    });
}

}  // namespace Fieldcraft::Utils
