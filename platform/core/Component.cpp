// platform/core/Component.cpp
#include "platform/core/Component.h"
#include "platform/core/LoadContext.h"

#include <fmt/format.h>

#include <typeindex>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

EnabledProperty& EnabledProperty::operator=(bool value) {
    // Plain assignment to the property takes the same path as setEnabled(), so the world is told
    // about the change too.
    m_owner->setEnabled(value);
    return *this;
}

std::uint32_t component_class::idOf(const std::type_info& type) {
    // Process-wide: a number per C++ class, the same in every world (no game state).
    static std::unordered_map<std::type_index, std::uint32_t> ids;
    // The size is read before the insertion, so the first class gets 1, the second 2, and 0 is
    // never handed out. For a class already present the new number is dropped and the old one
    // returned.
    return ids.try_emplace(type, std::uint32_t(ids.size() + 1)).first->second;
}

Component::Component() = default;
Component::~Component() = default;

// Needs an attached component: m_object is dereferenced unchecked, unlike in logName() and
// setEnabled(). The routine methods below depend on this too.
World& Component::world() const { return m_object->world(); }

// A component waiting to be destroyed already counts as inactive, even while it is still live.
bool Component::isActiveAndEnabled() const { return m_live && !m_destroyPending; }

const std::string& Component::typeName() const {
    if (const TypeInfo* t = TypeRegistry::instance().of(*this)) return t->name;
    return demangledName();
}

const std::string& Component::demangledName() const {
    // Process-wide, one per C++ class (no game state), rather than a string in every component.
    // Main thread only, as idOf.
    static std::unordered_map<std::type_index, std::string> names;
    // typeid(*this) gives the most derived class, so this one method serves them all. The name is
    // demangled only on first insertion, and the returned reference survives later rehashing
    // because map elements do not move.
    auto [it, added] = names.try_emplace(typeid(*this));
    if (added) it->second = demangledTypeName(typeid(*this));
    return it->second;
}

std::string Component::logName() const {
    return fmt::format("{} ({})", m_object ? m_object->path() : std::string("?"), typeName());
}

void Component::setEnabled(bool value) {
    if (enabled.m_value == value) return;
    // Written to m_value directly: assigning to the property would call setEnabled() again with
    // the old value still stored, and recurse without end.
    enabled.m_value = value;
    // Without an object, while it is staged, or after destruction, only the flag is recorded and
    // the world is not called.
    if (!m_object || m_object->m_staged || m_destroyed) return;
    if (value)
        m_object->world().enableComponent(*this);
    else
        m_object->world().disableComponent(*this);
}

RoutineHandle Component::startRoutine(Routine routine, std::string_view name) {
    return world().scheduler().start(*this, std::move(routine), name);
}

void Component::stopRoutine(RoutineHandle handle) { world().scheduler().stop(handle); }
// A name is looked up together with this component, whereas a handle is passed to the scheduler
// alone.
void Component::stopRoutine(std::string_view name) { world().scheduler().stop(*this, name); }
void Component::stopAllRoutines() { world().scheduler().stopAll(*this); }

// ---- hook calls from engine systems ----

void ComponentHooks::reportException(const Component& c, const char* hook, const char* message) {
    // Each part clipped on its own, so that a huge object path still leaves the hook and message.
    std::string line = fmt::format("{}: {}: {}", clipForError(c.logName(), 300), hook, clipForError(message, 600));
    // The world is reached through the object, so a component without one reports to the log
    // directly.
    if (const SceneObject* o = c.m_object)
        o->world().reportHookError(c, line);
    else
        Log::error(line);
}

void ComponentHooks::triggerEnter(Component& c, Collider& other) {
    // The hook name is typed by hand in each of these wrappers, so renaming a hook means changing
    // its string as well.
    guarded(c, "onTriggerEnter", [&] { c.onTriggerEnter(other); });
}
void ComponentHooks::triggerStay(Component& c, Collider& other) {
    guarded(c, "onTriggerStay", [&] { c.onTriggerStay(other); });
}
void ComponentHooks::triggerExit(Component& c, Collider& other) {
    guarded(c, "onTriggerExit", [&] { c.onTriggerExit(other); });
}
void ComponentHooks::controllerHit(Component& c, const ControllerHit& hit) {
    guarded(c, "onControllerHit", [&] { c.onControllerHit(hit); });
}
void ComponentHooks::gui(Component& c, Gui& g) {
    guarded(c, "onGui", [&] { c.onGui(g); });
}
