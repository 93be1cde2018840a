// game/economy/EconomyTypes.h — registration of the economy's component types.
#pragma once
class TypeRegistry;
void registerEconomyTypes(TypeRegistry& registry);
