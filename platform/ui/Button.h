// platform/ui/Button.h — a pressable interface element. A click, in this order: calls the named
// operation bound in the scene on its target component (as a message is dispatched: through the
// handlers the target's type registered), taps the virtual input button named by `inputButton`, and
// calls the listeners code added. Menus bind their buttons to operations ("Continue", "Return").
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

template <class T>
class TypeBuilder;

class Button : public Component {
public:
    static void describe(TypeBuilder<Button>& t);

    /// A button that is not interactable ignores clicks.
    bool interactable = true;
    /// The component whose operation a click calls. When the scene names only an object (the
    /// reference then holds its Transform), the first component on it with the operation is called.
    Ref<Component> target;
    /// The operation's name, as its type registered it with TypeBuilder::handler; empty for none.
    std::string operation;
    /// A virtual input button tapped by each click (down the next frame, up the frame after); empty for none.
    std::string inputButton;
    /// The menu's way back: Escape (or the pad's B) presses it while it is shown.
    bool cancel = false;

    /// Clicks the button as a pointer release over it would. Returns false, doing nothing, when the
    /// button is not interactable or not active and enabled.
    bool click();

    /// Adds a code listener called on each click (after the bound operation). Listeners that hold
    /// scene things should hold them by Ref and do nothing once those are gone.
    void addListener(std::function<void()> listener);
    void removeAllListeners();
    std::size_t listenerCount() const { return m_listeners.size(); }

protected:
    void start() override;

private:
    std::vector<std::function<void()>> m_listeners;
};
