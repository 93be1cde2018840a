// platform/ui/UiTypes.h — registers the interface's component types by name for scene files.
#pragma once

class TypeRegistry;

/// Canvas, UiRect, TextLabel, Image, Slider, Button, OnScreenButton, JoystickBase, Dropdown.
void registerUiTypes(TypeRegistry& registry);
