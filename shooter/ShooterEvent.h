// shooter/ShooterEvent.h — an event of a framework component (a health's OnDamage, a
// respawner's RespawnEnded): operations bound in the scene, called by name in order, plus listeners
// added in code.
//
// In a scene or template an event is an array of bindings:
//   "OnDead": [{"target": "Scoreboard", "operation": "CountKill"}]
// A binding whose target is gone is skipped (the object it named was destroyed: nothing to tell).
#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeFwd.h"

struct EventBinding {
    /// The component to call; when the scene names only an object, the first component on it with
    /// the operation.
    Ref<Component> target;
    std::string operation;

    static void describe(TypeBuilder<EventBinding>& t);
};

class ShooterEvent {
public:
    std::vector<EventBinding> bindings;

    /// Adds a code listener (called after the bindings). Listeners holding scene things hold them by
    /// Ref and do nothing once those are gone.
    void addListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }
    void removeAllListeners() { m_listeners.clear(); }
    /// Calls every binding, then every listener. `raiser` names the caller in error lines.
    void invoke(const Component& raiser) const;

private:
    std::vector<std::function<void()>> m_listeners;
};

/// An event reads and writes as its array of bindings (the codec is in ShooterEvent.cpp).
template <>
struct FieldCodec<ShooterEvent> {
    static bool read(const nlohmann::json& j, ShooterEvent& out, LoadContext& ctx);
    static void write(const ShooterEvent& e, nlohmann::json& out);
    /// Bindings follow a copied tree; code listeners belong to the original and are not copied.
    static void copy(const ShooterEvent& from, ShooterEvent& to, const CloneMap& map);
};
