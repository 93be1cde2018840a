// platform/app/AppTypes.h — registers the host's own component types by name for scene files.
#pragma once

class TypeRegistry;

/// OptionsPanel.
void registerAppTypes(TypeRegistry& registry);
