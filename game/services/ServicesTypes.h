// game/services/ServicesTypes.h — registration of the shared services' component types.
#pragma once
class TypeRegistry;
void registerServicesTypes(TypeRegistry& registry);
