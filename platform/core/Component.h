// platform/core/Component.h — the base of every behaviour attached to a scene object.
//
// The world calls the hooks at fixed moments of the frame (see World.h). Every hook is empty by
// default. The per-frame hooks of the base class also tell the world that the class does not
// override them, so components without an update cost nothing per frame after their first one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

class SceneObject;
class Transform;
class World;
class Collider;
struct ControllerHit;
class Gui;
class TypeInfo;
class Component;

/// `component.enabled` reads and assigns like a bool; assigning runs onEnable/onDisable.
class EnabledProperty {
public:
    explicit EnabledProperty(Component* owner) : m_owner(owner) {}
    EnabledProperty(const EnabledProperty&) = delete;
    operator bool() const { return m_value; }
    EnabledProperty& operator=(bool value);
    EnabledProperty& operator=(const EnabledProperty& other) { return *this = bool(other); }

private:
    friend class Component;
    friend class World;
    Component* m_owner;
    bool m_value = true;
};

class Component : public Object {
public:
    Component();
    ~Component() override;

    /// Whether the component takes part in the frame; assigning true/false runs onEnable/onDisable.
    EnabledProperty enabled{this};

    SceneObject& object() const { return *m_object; }
    /// False only while a component is being built, before it is attached to an object.
    bool hasObject() const { return m_object != nullptr; }
    /// The object's transform (kept here: a hot look-up that then needs no visit to the object).
    Transform& transform() const { return *m_transform; }
    World& world() const;
    /// Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;
    /// The registered type name ("WeaponBase"), or the C++ name of an unregistered class.
    const std::string& typeName() const;
    const TypeInfo* typeInfo() const { return m_type; }
    /// A small dense number of the component's concrete class, given when it is attached to an
    /// object (0 before); see componentCast.
    std::uint32_t classId() const { return m_classId; }
    /// "path/of/object (TypeName)", for log lines.
    std::string logName() const;
    /// True once destroy() was called for it (or its object) and the destruction is due.
    bool destroyPending() const { return m_destroyPending; }

    // ---- routines ----
    /// Starts a routine owned by this component; its first step runs inside this call. Refused
    /// with one error line when the object is inactive. `name` allows stopping it by name.
    RoutineHandle startRoutine(Routine routine, std::string_view name = {});
    void stopRoutine(RoutineHandle handle);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();

    // ---- look-ups on the owner, for brevity in game code ----
    template <class T>
    T* getComponent() const;

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    /// The first half of a split update (see declareSplitUpdate): reads what it needs and writes
    /// only this component's own fields, so that many instances can run it at once on other threads.
    virtual void prepareUpdate() {}
    virtual void update() { m_hooks &= ~HookUpdate; }
    virtual void lateUpdate() { m_hooks &= ~HookLateUpdate; }
    virtual void fixedUpdate() { m_hooks &= ~HookFixedUpdate; }
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onControllerHit(const ControllerHit&) {}
    virtual void onGui(Gui&) { m_hooks &= ~HookGui; }
    virtual void onDestroy() {}

public:
    enum Hook : std::uint8_t {
        HookUpdate = 1,
        HookLateUpdate = 2,
        HookFixedUpdate = 4,
        HookGui = 8,
        HookPrepareUpdate = 16,  ///< opted in by declareSplitUpdate, never cleared by the engine
    };
    /// Per-frame hooks this component may override (a bit is cleared once the base hook ran).
    std::uint8_t hooks() const { return m_hooks; }

protected:
    /// For engine components that know they have no per-frame hooks (Transform): skips even the
    /// first call.
    void declareNoFrameHooks() { m_hooks = 0; }
    /// For a type with thousands of instances whose per-frame work is mostly reading: from
    /// World::kMinSplitUpdates runnable instances on, when the update pass reaches the first of them,
    /// the world runs all their prepareUpdate()s at once on its update threads; each update() then
    /// runs at its own turn, in creation order. With fewer instances (or one thread) nothing is
    /// prepared. So update() must give the same result either way: it checks that what a
    /// preparation read is what it reads now (other updates ran in between) and works it out itself
    /// when not. Everything with an effect outside the component (random numbers, messages, logs,
    /// sounds, other objects) belongs in update(). An exception from a prepareUpdate() is dropped:
    /// the update meets the same fault itself.
    void declareSplitUpdate() { m_hooks |= HookPrepareUpdate; }

private:
    friend class World;
    friend class SceneObject;
    friend class Scheduler;
    friend class ComponentHooks;
    friend class EnabledProperty;
    friend class TypeRegistry;
    void setEnabled(bool value);
    const std::string& demangledName() const;

    SceneObject* m_object = nullptr;
    Transform* m_transform = nullptr;  ///< the object's, set with m_object
    const TypeInfo* m_type = nullptr;
    std::uint32_t m_classId = 0;
    /// The scheduler entries this component owns, oldest first: a list threaded through the
    /// entries themselves, so that starting a routine never allocates here (0: none).
    std::uint32_t m_firstRoutine = 0;
    std::uint32_t m_lastRoutine = 0;
    std::uint8_t m_hooks = HookUpdate | HookLateUpdate | HookFixedUpdate | HookGui;
    bool m_awoken = false;
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyPending = false;
    bool m_live = false;  ///< cached: enabled and the object active in the hierarchy
    bool m_destroyed = false;
    // 32-bit indices: every component of a horde carries them, and a world never holds four
    // billion components.
    std::uint32_t m_slot = 0;  ///< index in the world's component list
    std::uint32_t m_hookSlot[4] = {0, 0, 0, 0};  ///< indices in the world's per-hook lists
    std::uint32_t m_classSlot = 0;                ///< index in the world's list of its class
};

// ---- "is this component a T?" without dynamic_cast ----
//
// getComponent<T> runs thousands of times a frame (each zombie asks for its health, its agent,
// its body). dynamic_cast walks the class hierarchy and, GCC keeping type names unmerged, compares
// mangled names as strings on every miss. Instead each concrete component class gets a dense
// number when its first object is attached, and each T asked for keeps one byte per class number
// (unknown, yes, no), learnt by one dynamic_cast per pair. A look-up is then a load and a compare.
// Main thread only, like the rest of the object model.
namespace component_class {

/// The dense number of a concrete class (1, 2, ...); 0 is never given out.
std::uint32_t idOf(const std::type_info& type);

inline constexpr std::uint8_t Unknown = 0, Yes = 1, No = 2;

/// Per T: what each class number is. A variable, not a function's static: no guard to check on
/// every look-up. Process-wide like the class numbers: a cache of what the classes are.
template <class T>
inline std::vector<std::uint8_t> answers;

template <class T>
[[gnu::noinline]] std::uint8_t learn(Component* c) {
    const std::uint8_t a = dynamic_cast<T*>(c) ? Yes : No;
    if (const std::uint32_t id = c->classId()) {
        auto& table = answers<T>;
        if (table.size() <= id) table.resize(id + 1, Unknown);
        table[id] = a;
    }
    return a;
}

}  // namespace component_class

/// `c` as a T when it is one (or derives from one), else null: dynamic_cast's answer, memoised per
/// concrete class.
template <class T>
T* componentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (requires { static_cast<T*>(c); }) {
        const auto& table = component_class::answers<T>;
        const std::uint32_t id = c->classId();
        std::uint8_t a = id < table.size() ? table[id] : component_class::Unknown;
        if (a == component_class::Unknown) a = component_class::learn<T>(c);
        return a == component_class::Yes ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);  // not a plain subclass of Component (an interface, a virtual base)
    }
}

/// Calls hooks from engine systems (physics, animation, interface) inside the frame's error
/// containment: an exception becomes one error line and the caller goes on.
class ComponentHooks {
public:
    static void triggerEnter(Component& c, Collider& other);
    static void triggerStay(Component& c, Collider& other);
    static void triggerExit(Component& c, Collider& other);
    static void controllerHit(Component& c, const ControllerHit& hit);
    static void gui(Component& c, Gui& gui);
    /// Runs any callable against a component within the same containment.
    template <class F>
    static void guarded(Component& c, const char* what, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportException(c, what, e.what());
        } catch (...) {
            reportException(c, what, "unknown exception");
        }
    }
    static void reportException(const Component& c, const char* hook, const char* message);
};
