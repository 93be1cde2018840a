// shooter/ShooterEvent.cpp
#include "shooter/ShooterEvent.h"

#include "platform/core/TypeRegistry.h"

#include "platform/ui/OperationBinding.h"

// Calls the operations bound in scene data by name, then the listeners added in code. Reading,
// writing and copying an event all pass through the codec for its vector of bindings, so listeners
// are never saved or loaded.
void EventBinding::describe(TypeBuilder<EventBinding>& t) {
    t.name("EventBinding").field("target", &EventBinding::target).field("operation", &EventBinding::operation);
}

void ShooterEvent::invoke(const Component& raiser) const {
    // Copies: a receiver may change the event it is called from.
    const auto bound = bindings;
    for (const EventBinding& b : bound) {
        Component* target = b.target.get();
        if (!target || b.operation.empty()) continue;
        dispatchOperation(raiser, target, b.operation, nullptr);
    }
    // Copied only after the bindings ran, so a listener added by a bound operation is called this
    // time, while one added by a listener waits for the next invoke.
    const auto listeners = m_listeners;
    for (const auto& l : listeners) l();
}

bool FieldCodec<ShooterEvent>::read(const nlohmann::json& j, ShooterEvent& out, LoadContext& ctx) {
    return FieldCodec<std::vector<EventBinding>>::read(j, out.bindings, ctx);
}

void FieldCodec<ShooterEvent>::write(const ShooterEvent& e, nlohmann::json& out) {
    FieldCodec<std::vector<EventBinding>>::write(e.bindings, out);
}

void FieldCodec<ShooterEvent>::copy(const ShooterEvent& from, ShooterEvent& to, const CloneMap& map) {
    // Listeners already on the destination are left in place.
    FieldCodec<std::vector<EventBinding>>::copy(from.bindings, to.bindings, map);
}
