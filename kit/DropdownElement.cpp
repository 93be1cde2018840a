// kit/DropdownElement.cpp
#include "kit/DropdownElement.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "shooter/GameSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"

namespace Fieldcraft {

// Builds a dropdown for one of two game settings, chosen by enumType. start shows the stored value
// on the label and clones the pattern button once per value name. A click on a clone goes through
// OnButtonClick, which stores the entry's index, updates the label and toggles the panel.
void DropdownElement::describe(TypeBuilder<DropdownElement>& t) {
    t.name("DropdownElement")
        .field("enumType", &DropdownElement::enumType)
        .field("dropdownButton", &DropdownElement::dropdownButton)
        .field("dropdownPanel", &DropdownElement::dropdownPanel)
        .handler("SwitchActive", &DropdownElement::SwitchActive);
}
ZS_COMPONENT(DropdownElement);

// An entry's position is the number handed to the settings, so reordering a list changes what
// stored values mean: "Hard" is 2. A setting other than DifficultyLevel gets the indication list.
const std::vector<std::string>& DropdownElement::valueNames(DropdownSetting setting) {
    static const std::vector<std::string> indication{"OnlyCharacters", "ForAll", "OFF"};
    static const std::vector<std::string> difficulty{"Easy", "Normal", "Hard", "Delta", "Extreme"};
    return setting == DropdownSetting::DifficultyLevel ? difficulty : indication;
}

// For the difficulty, 2 gives "Hard" and 7 gives "7".
std::string DropdownElement::valueName(DropdownSetting setting, int value) {
    const auto& names = valueNames(setting);
    // A stored value the menu has no name for still shows what it is.
    if (value < 0 || value >= int(names.size())) return std::to_string(value);
    return names[std::size_t(value)];
}

void DropdownElement::start() {
    GameSettings& settings = GameSettings::of(world());
    const int current =
        enumType == DropdownSetting::DifficultyLevel ? settings.difficultyLevel() : settings.damageIndication();
    m_Text = Ref<TextLabel>(object().getComponentInChildren<TextLabel>(true));
    if (TextLabel* label = m_Text.get()) label->text = valueName(enumType, current);

    markOpen();
    Button* entry = dropdownButton.get();
    UiRect* panel = dropdownPanel.get();
    if (!entry || !panel) return;
    const auto& names = valueNames(enumType);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SceneObject& copy = world().instantiate(entry->object(), &panel->object());
        // The entry the scene keeps as the pattern is usually switched off; its copies are the
        // live ones.
        copy.setActive(true);
        // One below the other from the top of the panel, in value order, as a list reads.
        if (UiRect* r = copy.getComponent<UiRect>()) {
            r->anchorMin = r->anchorMax = {0.5f, 1};
            r->pivot = {0.5f, 1};
            r->position = {0, -float(i) * r->size.y};
        }
        if (TextLabel* label = copy.getComponentInChildren<TextLabel>(true)) label->text = names[i];
        if (Button* b = copy.getComponent<Button>()) {
            Ref<DropdownElement> self(this);
            const int index = int(i);
            const std::string name = names[i];
            b->addListener([self, index, name] {
                if (DropdownElement* d = self.get()) d->OnButtonClick(index, name);
            });
        }
    }
}

void DropdownElement::OnButtonClick(int index, const std::string& name) {
    GameSettings& settings = GameSettings::of(world());
    if (enumType == DropdownSetting::DifficultyLevel)
        settings.setDifficultyLevel(index);
    else
        settings.setDamageIndication(index);
    if (TextLabel* label = m_Text.get()) label->text = name;
    SwitchActive();
}

void DropdownElement::SwitchActive() {
    if (UiRect* panel = dropdownPanel.get()) panel->object().setActive(!panel->object().activeSelf());
    markOpen();
}

// While the list is open the dropdown's own button is the menu's way back: Escape closes the list
// before it closes the menu around it.
void DropdownElement::markOpen() {
    const UiRect* panel = dropdownPanel.get();
    if (Button* own = object().getComponent<Button>()) own->cancel = panel && panel->object().activeSelf();
}

}  // namespace Fieldcraft
