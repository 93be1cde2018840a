// game/player/PlayerTypes.h — registration of the player's component types.
#pragma once
class TypeRegistry;
void registerPlayerTypes(TypeRegistry& registry);
