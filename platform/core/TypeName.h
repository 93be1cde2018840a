// platform/core/TypeName.h — readable C++ type names for messages ("Light", not "5Light").
#pragma once
#include <string>
#include <typeinfo>

std::string demangledTypeName(const std::type_info& type);

template <class T>
const std::string& typeNameOf() {
    static const std::string name = demangledTypeName(typeid(T));
    return name;
}
