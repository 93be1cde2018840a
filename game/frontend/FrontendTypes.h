// game/frontend/FrontendTypes.h — registration of the front end's component types.
#pragma once
class TypeRegistry;
void registerFrontendTypes(TypeRegistry& registry);
