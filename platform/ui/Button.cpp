// platform/ui/Button.cpp
#include "platform/ui/Button.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/ui/OperationBinding.h"

void Button::describe(TypeBuilder<Button>& t) {
    t.name("Button")
        .field("interactable", &Button::interactable)
        .field("target", &Button::target)
        .field("operation", &Button::operation)
        .field("inputButton", &Button::inputButton)
        .field("cancel", &Button::cancel);
}
ZS_COMPONENT(Button);

void Button::start() {
    // A binding that can never work is a scene mistake: say so once, when the scene starts.
    if (operation.empty()) return;
    if (!target.get())
        Log::warning(fmt::format("{}: operation '{}' has no target", logName(), operation));
    else if (!operationReceiver(target.get(), operation))
        Log::warning(fmt::format("{}: {} has no operation '{}'", logName(), target->logName(), operation));
}

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Keep a handle: any step below may destroy or switch off this button.
    Ref<Button> self(this);
    if (!operation.empty()) dispatchOperation(*this, target.get(), operation, nullptr);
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
