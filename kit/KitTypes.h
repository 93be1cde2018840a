// kit/KitTypes.h — registration of the Fieldcraft layer's component types.
#pragma once
class TypeRegistry;
void registerKitTypes(TypeRegistry& registry);
