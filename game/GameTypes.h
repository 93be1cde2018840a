// game/GameTypes.h — registration of every game folder's component types.
#pragma once
class TypeRegistry;
void registerGameTypes(TypeRegistry& registry);
