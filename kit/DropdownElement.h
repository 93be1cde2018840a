// kit/DropdownElement.h — an options-menu dropdown for one of the framework's game settings (damage
// indication or difficulty level): one entry per value, the current value on its label, the pick stored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class Button;
class UiRect;
class TextLabel;

namespace Fieldcraft {

enum class DropdownSetting : std::uint8_t { DamageIndication = 0, DifficultyLevel = 1 };
}  // namespace Fieldcraft
ZS_ENUM_NAMES(Fieldcraft::DropdownSetting, {Fieldcraft::DropdownSetting::DamageIndication, "DamageIndication"},
              {Fieldcraft::DropdownSetting::DifficultyLevel, "DifficultyLevel"});
namespace Fieldcraft {

class DropdownElement : public Component {
public:
    DropdownSetting enumType = DropdownSetting::DamageIndication;  ///< the setting this dropdown edits
    Ref<Button> dropdownButton;    ///< the entry copied once per value
    Ref<UiRect> dropdownPanel;     ///< holds the entries; shown and hidden by SwitchActive
    Ref<TextLabel> m_Text;         ///< shows the current value; found at start

    static void describe(TypeBuilder<DropdownElement>& t);

    /// The names of a setting's values, in value order.
    static const std::vector<std::string>& valueNames(DropdownSetting setting);
    /// The name of a value, or its number when it lies outside the named ones.
    static std::string valueName(DropdownSetting setting, int value);

    /// Shows the panel when it is hidden, hides it when it is shown (its own active flag).
    void SwitchActive();
    /// Stores value `index`, shows `name`, then SwitchActive().
    void OnButtonClick(int index, const std::string& name);

protected:
    void start() override;

private:
    /// Marks the dropdown's own button as the way back while the list is open.
    void markOpen();
};

}  // namespace Fieldcraft
