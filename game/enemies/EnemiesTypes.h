// game/enemies/EnemiesTypes.h — registration of the zombies' component types.
#pragma once
class TypeRegistry;
void registerEnemiesTypes(TypeRegistry& registry);
