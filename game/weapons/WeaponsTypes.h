// game/weapons/WeaponsTypes.h — registration of the player weapons' component types.
#pragma once
class TypeRegistry;
void registerWeaponsTypes(TypeRegistry& registry);
