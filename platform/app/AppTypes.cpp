// platform/app/AppTypes.cpp
#include "platform/app/AppTypes.h"

#include "platform/app/OptionsPanel.h"
#include "platform/core/TypeRegistry.h"

// This must run before a scene that names OptionsPanel is loaded.
void registerAppTypes(TypeRegistry& r) { r.add<OptionsPanel>(); }
