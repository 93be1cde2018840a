// platform/ui/OperationBinding.cpp
#include "platform/ui/OperationBinding.h"

#include <fmt/format.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"

namespace {
// Finds the component that handles a named operation and calls its registered handler.
// dispatchOperation checks the binding, asks operationReceiver who should get it and hands that
// component to callOperation, which runs the handler under ComponentHooks::guarded.
bool hasOperation(const Component& c, std::string_view operation) {
    const TypeInfo* t = TypeRegistry::instance().of(c);
    return t && t->hasHandler(operation);
}
}  // namespace

Component* operationReceiver(Component* target, std::string_view operation) {
    if (!target || operation.empty()) return nullptr;
    if (hasOperation(*target, operation)) return target;
    // Only a Transform stands for its whole object; another component lacking the operation gets
    // no substitute. Components waiting to be destroyed are passed over.
    if (dynamic_cast<Transform*>(target))
        for (auto& c : target->object().components())
            if (!c->destroyPending() && hasOperation(*c, operation)) return c.get();
    return nullptr;
}

void callOperation(Component& receiver, std::string_view operation, const std::any* argument, std::string_view what) {
    const TypeInfo* t = TypeRegistry::instance().of(receiver);
    if (!t) return;
    // The handler lookup and the call must both use this owner pointer, not the Component pointer
    // it was made from.
    void* owner = t->fromComponent(&receiver);
    const HandlerInfo* h = t->findHandler(operation, owner);
    if (!h) return;
    std::string label = fmt::format("{} {}", what, operation);
    ComponentHooks::guarded(receiver, label.c_str(), [&] { h->call(owner, argument); });
}

bool dispatchOperation(const Component& caller, Component* target, std::string_view operation,
                       const std::any* argument) {
    // A binding left empty is no error: it returns false without a log line, unlike a missing
    // target.
    if (operation.empty()) return false;
    if (!target) {
        Log::error(fmt::format("{}: the target of operation '{}' is gone", caller.logName(), operation));
        return false;
    }
    Component* receiver = operationReceiver(target, operation);
    if (!receiver) {
        Log::error(fmt::format("{}: {} has no operation '{}'", caller.logName(), target->logName(), operation));
        return false;
    }
    callOperation(*receiver, operation, argument, caller.typeName());
    return true;
}
