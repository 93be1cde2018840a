// platform/ui/UiTypes.cpp
#include "platform/ui/UiTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/JoystickBase.h"
#include "platform/ui/OnScreenButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"

// Makes the interface's component classes known to the given registry, one `add` per class; a new
// interface component that scene files should name needs a line of its own here.
void registerUiTypes(TypeRegistry& r) {
    r.add<Canvas>();
    r.add<UiRect>();
    r.add<TextLabel>();
    r.add<Image>();
    r.add<Slider>();
    r.add<Button>();
    r.add<OnScreenButton>();
    r.add<JoystickBase>();
    r.add<Dropdown>();
}
