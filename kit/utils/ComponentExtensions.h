// kit/utils/ComponentExtensions.h — delayed, repeated and copied actions for any component.
//
// A delayed or repeated action never runs on the caller's own object: each timer gets a fresh host
// object (an EmptyComponent under the level cache) and its routine runs there. So the timer keeps
// running when the caller is switched off or destroyed, and a repeated action is stopped by
// destroying its host. The running repeated actions are the world's: two worlds never stop each
// other's.
#pragma once
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kit/utils/Action.h"
#include "kit/utils/EmptyComponent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/core/WorldSystem.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/scene/Template.h"
#include "platform/time/Routine.h"

namespace Fieldcraft::Utils {

/// One running repeated action.
struct RunningLoop {
    Action call;              ///< the repeated action; the key it is stopped by
    RoutineHandle routine;    ///< the loop routine calling it
    Ref<EmptyComponent> host; ///< the component on the host object that runs the routine

    /// An entry with the three values; starts `routine` on `host` (which must be live). The entry
    /// is not added to the world's running loops.
    static RunningLoop StartNew(Action call, Routine routine, EmptyComponent& host);
};

/// The repeated actions running in one world, in the order they were started.
class RunningLoops : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    /// After every engine system: it takes part in no phase, and one made during a phase is
    /// appended instead of shifting the systems still to run.
    SystemOrder order() const override { return SystemOrder::StateOnly; }

    std::vector<RunningLoop> loops;
};

class ComponentExtensions {
public:
    /// The world's running repeated actions, in the order they were started.
    static std::vector<RunningLoop>& runningLoops(World& world);

    // ---- one-shot actions ----
    /// Calls `action` once, `delay` seconds of scaled time from now (at the earliest next frame).
    template <class T>
    static T& RunAction(T& obj, Action action, float delay) {
        if (!action) return obj;
        runNamed(obj.world(), hostName("actionTimerOf_", obj.object().name, delay), std::move(action), delay);
        return obj;
    }
    /// The same, calling `action(val)` with `val` as it is now.
    template <class T, class F, class V>
    static T& RunAction(T& obj, F action, V val, float delay) {
        if (isEmptyCallable(action)) return obj;
        EmptyComponent& host = SpawnEmptyHostObject(obj.world(), hostName("actionTimerOf_", obj.object().name, delay));
        obj.world().destroy(host.object(), delay + 0.1f);
        host.startRoutine(RunTimer(std::move(action), std::move(val), delay));
        return obj;
    }

    // ---- repeated actions ----
    /// Calls `call` now and then every `interval` seconds; `loops` > 0 limits the calls, 0 or
    /// less repeats until stopped.
    template <class T>
    static T& RunActionAsLoop(T& obj, Action call, float interval, int loops) {
        runLoop(obj.world(), obj.object().name, std::move(call), interval, loops);
        return obj;
    }
    template <class T>
        requires std::is_base_of_v<Component, T>
    static T& StopLoopedAction(T& obj, const Action& call) {
        StopLoopedAction(obj.world(), call);
        return obj;
    }
    /// Stops the world's oldest running repeated action whose call equals `call`; nothing if none does.
    static void StopLoopedAction(World& world, const Action& call);

    // ---- the object of a component, later ----
    template <class T>
    static T& HideSceneObject(T& obj, float delay) {
        return RunAction(obj, setActiveLater(obj.object(), false), delay);
    }
    template <class T>
    static T& ShowSceneObject(T& obj, float delay) {
        return RunAction(obj, setActiveLater(obj.object(), true), delay);
    }
    /// Hides after `hideDelay`, shows again after `hideDelay` + `showDelay` (both from now).
    template <class T>
    static T& HideSceneObjectOnTime(T& obj, float hideDelay, float showDelay) {
        HideSceneObject(obj, hideDelay);
        return ShowSceneObject(obj, hideDelay + showDelay);
    }
    /// The platform's delayed destroy; no host object.
    template <class T>
    static T& DestroySceneObject(T& obj, float delay) {
        obj.world().destroy(obj.object(), delay);
        return obj;
    }
    template <class T>
    static T& DestroySceneObject(T& obj, float delay, Action OnDestroy) {
        obj.world().destroy(obj.object(), delay);
        return RunAction(obj, std::move(OnDestroy), delay);
    }

    // ---- copies ----
    /// A copy of the template at once; nullptr when there is no template.
    static SceneObject* SpawnCopy(World& world, const TemplateRef& original, Vec3 position, Quat rotation);
    /// A copy of a live object (or of a template's root) at once.
    static SceneObject& SpawnCopy(World& world, const SceneObject& original, Vec3 position, Quat rotation);
    /// The copy after `delay`, through a one-shot action named after the template.
    static void SpawnCopyWithDelay(World& world, const TemplateRef& original, Vec3 position, Quat rotation,
                                   float delay);

    // ---- routines on hosts ----
    /// Starts `routine` on a new host object "coroutineOf-<name of obj>", which stays until its scene ends.
    template <class T>
    static T& StartRoutineOnCopy(T& obj, Routine routine) {
        EmptyComponent& host = SpawnEmptyHostObject(obj.world(), "coroutineOf-" + obj.object().name);
        host.startRoutine(std::move(routine));
        return obj;
    }
    /// A new object named `name` (doubled braces unescaped) with one EmptyComponent, under the level cache.
    static EmptyComponent& SpawnEmptyHostObject(World& world, std::string_view name);

    /// The timer routines, not started.
    static Routine RunTimer(Action action, float delay);
    template <class F, class V>
    static Routine RunTimer(F action, V val, float delay) {
        co_await waitSeconds(delay);
        action(val);
    }
    static Routine RunLoopTimer(World& world, Action action, float interval, int loops);

    /// "{{" → "{" and "}}" → "}"; every other character, a lone brace too, stays as it is.
    static std::string unescapeBraces(std::string_view name);
    /// prefix + name + "-td" + delay as the shortest text that reads back as the same float.
    static std::string hostName(std::string_view prefix, std::string_view name, float delay);

private:
    static void runNamed(World& world, std::string name, Action action, float delay);
    static void runLoop(World& world, const std::string& objName, Action call, float interval, int loops);
    static Action setActiveLater(SceneObject& object, bool active);
};

}  // namespace Fieldcraft::Utils
