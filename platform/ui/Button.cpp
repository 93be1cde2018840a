// platform/ui/Button.cpp
#include "platform/ui/Button.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

void Button::describe(TypeBuilder<Button>& t) {
    t.name("Button")
        .field("interactable", &Button::interactable)
        .field("target", &Button::target)
        .field("operation", &Button::operation)
        .field("inputButton", &Button::inputButton);
}
ZS_COMPONENT(Button);

namespace {
bool hasOperation(Component& c, const std::string& operation) {
    const TypeInfo* t = TypeRegistry::instance().of(c);
    return t && t->hasHandler(operation);
}
}  // namespace

Component* Button::bindingReceiver() const {
    Component* t = target.get();
    if (!t || operation.empty()) return nullptr;
    if (hasOperation(*t, operation)) return t;
    if (dynamic_cast<Transform*>(t))
        for (auto& c : t->object().components())
            if (!c->destroyPending() && hasOperation(*c, operation)) return c.get();
    return nullptr;
}

void Button::start() {
    // A binding that can never work is a scene mistake: say so once, when the scene starts.
    if (operation.empty()) return;
    if (!target.get())
        Log::warning(fmt::format("{}: operation '{}' has no target", describe(), operation));
    else if (!bindingReceiver())
        Log::warning(fmt::format("{}: {} has no operation '{}'", describe(), target->describe(), operation));
}

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Keep a handle: any step below may destroy or switch off this button.
    Ref<Button> self(this);
    if (!operation.empty()) {
        if (Component* receiver = bindingReceiver()) {
            const TypeInfo* t = TypeRegistry::instance().of(*receiver);
            void* owner = t->fromComponent(receiver);
            const HandlerInfo* h = t->findHandler(operation, owner);
            std::string what = "button operation " + operation;
            ComponentHooks::guarded(*receiver, what.c_str(), [&] { h->call(owner, nullptr); });
        } else if (!target.get()) {
            Log::error(fmt::format("{}: click: the target of '{}' is gone", describe(), operation));
        } else {
            Log::error(fmt::format("{}: click: {} has no operation '{}'", describe(), target->describe(), operation));
        }
    }
    if (!self) return true;
    if (!inputButton.empty()) world().input().tapButton(inputButton);
    auto listeners = m_listeners;  // a listener may add or remove listeners
    for (auto& l : listeners) {
        if (!self) break;
        ComponentHooks::guarded(*this, "button listener", l);
    }
    return true;
}

void Button::addListener(std::function<void()> listener) {
    if (listener) m_listeners.push_back(std::move(listener));
}

void Button::removeAllListeners() { m_listeners.clear(); }
