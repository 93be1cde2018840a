// platform/ui/OperationBinding.h — how interface elements call the operation a scene bound them to
// (a button's "Continue", a dropdown's "SetQuality"): by name, through the handlers the receiving
// component's type registered, exactly as messages are delivered.
#pragma once
#include <any>
#include <string_view>

class Component;

/// The component that receives `operation` for a binding to `target`: the target itself when its
/// type has the operation; when the target is a Transform (the scene named only an object), the
/// first component on that object with it. nullptr when none has it.
Component* operationReceiver(Component* target, std::string_view operation);

/// Calls the operation on `receiver` within the frame's error containment (an exception, or an
/// argument of the wrong type, becomes one error line). `what` names the caller for that line.
void callOperation(Component& receiver, std::string_view operation, const std::any* argument, std::string_view what);

/// Finds the receiver and calls it; logs an error naming `caller` when the target is gone or has
/// no such operation. Returns whether the operation ran.
bool dispatchOperation(const Component& caller, Component* target, std::string_view operation,
                       const std::any* argument);
