// shooter/ShooterTypes.h — registration of the shooter framework's component types.
#pragma once
class TypeRegistry;
void registerShooterTypes(TypeRegistry& registry);
