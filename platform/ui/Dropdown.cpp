// platform/ui/Dropdown.cpp
#include "platform/ui/Dropdown.h"

#include <any>

#include "platform/core/TypeRegistry.h"
#include "platform/ui/OperationBinding.h"
#include "platform/ui/TextLabel.h"

// Keeps a chosen index and its caption in step with a list of option names. A pick goes through
// select and setValue to setValueWithoutNotify, which stores the index and updates the caption
// before the callback and then the scene-bound operation hear of it. The options are public and
// can shrink at any time, so value() clamps the stored index again on reading.
void Dropdown::describe(TypeBuilder<Dropdown>& t) {
    t.name("Dropdown")
        .field("options", &Dropdown::options)
        .field("value", &Dropdown::m_value)
        .field("captionText", &Dropdown::captionText)
        .field("target", &Dropdown::target)
        .field("operation", &Dropdown::operation);
}
ZS_COMPONENT(Dropdown);

int Dropdown::clampIndex(int index) const {
    // With three options, 7 becomes 2 and -1 becomes 0. An empty list also gives 0, so check for
    // emptiness before indexing with the result.
    if (options.empty() || index < 0) return 0;
    return index >= int(options.size()) ? int(options.size()) - 1 : index;
}

int Dropdown::value() const { return clampIndex(m_value); }

void Dropdown::start() { refreshShownValue(); }

void Dropdown::refreshShownValue() {
    if (TextLabel* caption = captionText.get()) caption->text = options.empty() ? std::string() : options[value()];
}

void Dropdown::setValueWithoutNotify(int index) {
    m_value = clampIndex(index);
    refreshShownValue();
}

void Dropdown::setValue(int index) {
    int before = value();
    setValueWithoutNotify(index);
    if (value() == before) return;
    // The callback may destroy this dropdown; the Ref then tests false and the bound operation is
    // skipped.
    Ref<Dropdown> self(this);
    int now = value();
    if (onValueChanged) ComponentHooks::guarded(*this, "dropdown onValueChanged", [&] { onValueChanged(now); });
    if (self) callBinding(now);
}

void Dropdown::callBinding(int index) {
    if (operation.empty()) return;
    std::any argument = index;
    dispatchOperation(*this, target.get(), operation, &argument);
}

void Dropdown::addOptions(const std::vector<std::string>& names) {
    options.insert(options.end(), names.begin(), names.end());
    refreshShownValue();
}

void Dropdown::clearOptions() {
    options.clear();
    m_value = 0;
    refreshShownValue();
}

void Dropdown::select(int index) {
    Ref<Dropdown> self(this);
    setValue(index);
    if (self) hide();
}
