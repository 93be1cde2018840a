// platform/ui/Dropdown.h — a choice among named options (settings menus): the chosen index, the
// caption label that shows its name, and the open/closed state of the option list.
//
// A change of value, in this order: updates the caption, calls `onValueChanged`, then calls the
// operation bound in the scene (`target` + `operation`, a handler taking the index as an int).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

template <class T>
class TypeBuilder;
class TextLabel;

class Dropdown : public Component {
public:
    static void describe(TypeBuilder<Dropdown>& t);

    /// The option names, in index order.
    std::vector<std::string> options;
    /// The label showing the chosen option's name (optional).
    Ref<TextLabel> captionText;
    /// A component with an operation taking the new index (int); when the scene names only an
    /// object, the first component on it with the operation.
    Ref<Component> target;
    std::string operation;

    /// Called with the new index after a change. Code-only; a callback holding scene things should
    /// hold them by Ref and do nothing once they are gone.
    std::function<void(int)> onValueChanged;

    /// The chosen index; 0 when there are no options.
    int value() const;
    /// Chooses an index, clamped to the options; notifies (see above) when it changed.
    void setValue(int index);
    /// Chooses an index and updates the caption without notifying anyone.
    void setValueWithoutNotify(int index);
    /// Shows the chosen option's name on the caption ("" when there are no options).
    void refreshShownValue();
    void addOptions(const std::vector<std::string>& names);
    void addOption(std::string name) { addOptions({std::move(name)}); }
    /// Removes every option; the value returns to 0 (without notifying) and the caption empties.
    void clearOptions();

    /// The option list's state (the window draws it open; picking closes it).
    bool expanded() const { return m_expanded; }
    void show() { m_expanded = true; }
    void hide() { m_expanded = false; }
    /// A pick from the open list: setValue(index), then close.
    void select(int index);

protected:
    void start() override;
    void onDisable() override { m_expanded = false; }

private:
    int clampIndex(int index) const;
    void callBinding(int index);
    int m_value = 0;
    bool m_expanded = false;
};
