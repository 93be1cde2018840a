// game/bootstrap/BootstrapTypes.h — registration of the level bootstrap's component types.
#pragma once
class TypeRegistry;
void registerBootstrapTypes(TypeRegistry& registry);
