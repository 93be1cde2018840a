// platform/render/NumberField.h — reading one number field of a component by type and field name
// through the type registry, so drawing can follow a game value (a figure's health) without the
// engine knowing the game's types.
#pragma once
#include <string>

#include "platform/core/Ref.h"

class Component;
class SceneObject;

/// Reads field `field` of the first component of type `typeName` on `object` into `out`; false when
/// there is no such component or the field is not a number. `cache` keeps the component found, so
/// a caller asking every frame searches the object's components only when it changed.
bool readNumberField(SceneObject& object, const std::string& typeName, const std::string& field,
                     Ref<Component>& cache, double& out);
