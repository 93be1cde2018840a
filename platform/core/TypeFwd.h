// platform/core/TypeFwd.h — what a class's header needs to take part in the type registry: the
// builder its `describe` receives, the field codec a value type may specialise, and the names of
// an enumeration's values (ZS_ENUM_NAMES). The builder and the codecs themselves are in
// TypeRegistry.h, which only the .cpp files that describe or look up types include: a change there
// rebuilds those files, not every file that includes a component's header.
#pragma once
#include <string>
#include <utility>
#include <vector>

template <class T>
class TypeBuilder;
/// How a field type reads from JSON, writes to JSON and copies (TypeRegistry.h).
template <class F, class Enable = void>
struct FieldCodec;
class CloneMap;
class LoadContext;
class TypeInfo;
class TypeRegistry;

/// Enumerations with names: ZS_ENUM_NAMES(WeaponType, {WeaponType::PISTOL, "PISTOL"}, ...).
template <class E>
struct EnumNames {
    static constexpr bool defined = false;
};
#define ZS_ENUM_NAMES(E, ...)                                                          \
    template <>                                                                        \
    struct EnumNames<E> {                                                              \
        static constexpr bool defined = true;                                          \
        static const std::vector<std::pair<E, const char*>>& list() {                  \
            static const std::vector<std::pair<E, const char*>> l = {__VA_ARGS__};     \
            return l;                                                                  \
        }                                                                              \
    }

/// The enumeration's name for a value, or its number.
template <class E>
std::string enumName(E value) {
    if constexpr (EnumNames<E>::defined)
        for (auto& [v, n] : EnumNames<E>::list())
            if (v == value) return n;
    return std::to_string(static_cast<long long>(value));
}
