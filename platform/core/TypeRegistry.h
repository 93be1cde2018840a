// platform/core/TypeRegistry.h — reflection without language support.
//
// Each component class describes itself once:
//
//   void WeaponBase::describe(TypeBuilder<WeaponBase>& t) {
//       t.name("WeaponBase")
//        .field("bulletsLeft", &WeaponBase::bulletsLeft)
//        .handler("OnMagIn", &WeaponBase::OnMagIn);
//   }
//
// and its folder's registration function adds it: `registry.add<WeaponBase>()`. One description
// serves the scene loader (fields by name from JSON), copying object trees (field by field, with
// references inside the copied tree remapped), named dispatch (animation events, messages, interface
// buttons) and debugging dumps.
//
// Headers declare `describe` with TypeFwd.h alone; this header is for the .cpp files that describe,
// register or look up types. It declares the JSON types without defining them: a file that reads
// or writes JSON values itself (a loader, a field's value) includes nlohmann/json.hpp itself.
#pragma once
#include <any>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeFwd.h"
#include "platform/core/TypeName.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

/// Maps the objects of a copied tree to their copies, so references inside the tree follow the copy.
class CloneMap {
public:
    void add(const Object* original, Object* copy) { m_map[original] = copy; }
    /// The copy of an object of the tree, or the object itself when it lies outside the tree.
    Handle map(Handle h) const {
        const Object* o = Object::resolve(h);
        if (!o) return h;
        auto it = m_map.find(o);
        return it == m_map.end() ? h : it->second->handle();
    }

private:
    std::unordered_map<const Object*, Object*> m_map;
};

/// Thrown by a handler when a message's argument has the wrong type.
class BadMessageArgument : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FieldInfo {
    std::string name;
    std::function<bool(void* owner, const nlohmann::json&, LoadContext&)> read;
    /// The field's value as JSON.
    nlohmann::json write(const void* owner) const;
    /// What write() calls: sets `out` to the field's value.
    std::function<void(const void* owner, nlohmann::json& out)> writeTo;
    std::function<void(const void* from, void* to, const CloneMap&)> copy;
    /// Numbers a file may give this field (both ends included); set by TypeBuilder::range for
    /// counts and sizes that would stall the game or a library far outside what play needs.
    bool hasRange = false;
    double min = 0, max = 0;
};

struct HandlerInfo {
    std::string name;
    int arity = 0;  ///< 0 or 1
    std::function<void(void* owner, const std::any* argument)> call;
};

class TypeInfo {
public:
    std::string name;
    const std::type_info* cppType = nullptr;
    const TypeInfo* base = nullptr;
    /// Converts a pointer to this type into a pointer to `base`.
    void* (*toBase)(void*) = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<HandlerInfo> handlers;
    /// Makes a default instance (components only).
    std::function<std::unique_ptr<Component>()> create;
    /// Converts a Component* of this type to the pointer the field functions take.
    void* (*fromComponent)(Component*) = nullptr;

    /// The field by name, searching base descriptions too; `owner` is adjusted to match.
    const FieldInfo* findField(std::string_view fieldName, void*& owner) const;
    const HandlerInfo* findHandler(std::string_view handlerName, void*& owner) const;
    bool hasHandler(std::string_view handlerName) const;
    /// Every field, base descriptions first, with the owner pointer each expects.
    void forEachField(void* owner, const std::function<void(const FieldInfo&, void*)>& fn) const;
    bool isA(const TypeInfo& other) const;
};

template <class T>
const TypeInfo& typeInfoOf();

// ---------------------------------------------------------------------------------------------
// Field codecs: how a field type reads from JSON, writes to JSON and copies.
//
// The JSON side of every codec is compiled once, in TypeRegistry.cpp: what is left here for each
// field type is the part that must know the C++ type (which number type, which enumeration, which
// component a reference takes), handing the JSON value on by reference. So this header needs only
// nlohmann's forward declarations, and the files that describe a type do not compile the JSON
// library. A codec of a type's own (FieldCodec<ShooterEvent>) follows the same shape: it declares
// read(const json&, F&, LoadContext&), write(const F&, json& out) and copy(from, to, map), and
// defines the first two in its own source (which includes nlohmann/json.hpp if it looks inside
// the values rather than handing them to other codecs).

template <class T>
concept Describable = requires(TypeBuilder<T>& b) { T::describe(b); };

/// Numbers: a reader and a writer for each arithmetic type. A reader refuses what the type cannot
/// hold (a fraction for an integer, 300 for a uint8_t, 1e39 for a float) with the allowed range.
#define ZS_NUMBER_CODEC(F)                                                   \
    bool readNumber(const nlohmann::json& j, F& out, LoadContext& ctx); \
    void writeNumber(F value, nlohmann::json& out)
ZS_NUMBER_CODEC(bool);
ZS_NUMBER_CODEC(char);
ZS_NUMBER_CODEC(signed char);
ZS_NUMBER_CODEC(unsigned char);
ZS_NUMBER_CODEC(short);
ZS_NUMBER_CODEC(unsigned short);
ZS_NUMBER_CODEC(int);
ZS_NUMBER_CODEC(unsigned int);
ZS_NUMBER_CODEC(long);
ZS_NUMBER_CODEC(unsigned long);
ZS_NUMBER_CODEC(long long);
ZS_NUMBER_CODEC(unsigned long long);
ZS_NUMBER_CODEC(float);
ZS_NUMBER_CODEC(double);
#undef ZS_NUMBER_CODEC

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_arithmetic_v<F>>> {
    static bool read(const nlohmann::json& j, F& out, LoadContext& ctx) { return readNumber(j, out, ctx); }
    static void write(const F& v, nlohmann::json& out) { writeNumber(v, out); }
    static void copy(const F& from, F& to, const CloneMap&) { to = from; }
};

/// An enumeration's names with their values as numbers, for the enumeration codec.
using EnumValueNames = std::vector<std::pair<long long, const char*>>;

template <class E>
const EnumValueNames* enumValueNames() {
    if constexpr (EnumNames<E>::defined) {
        static const EnumValueNames names = [] {
            EnumValueNames l;
            for (auto& [v, n] : EnumNames<E>::list()) l.emplace_back(static_cast<long long>(v), n);
            return l;
        }();
        return &names;
    } else {
        return nullptr;
    }
}

enum class EnumRead { Named, Number, Failed };
/// A string is looked up in `names` (none: the enumeration has no names and wants a number);
/// anything else is left to the number reader of the enumeration's underlying type.
EnumRead readEnumName(const nlohmann::json& j, const EnumValueNames* names, long long& value, LoadContext& ctx);
void writeString(const std::string& s, nlohmann::json& out);

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool read(const nlohmann::json& j, E& out, LoadContext& ctx) {
        long long named = 0;
        switch (readEnumName(j, enumValueNames<E>(), named, ctx)) {
            case EnumRead::Named: out = static_cast<E>(named); return true;
            case EnumRead::Failed: return false;
            case EnumRead::Number: break;
        }
        std::underlying_type_t<E> raw{};
        if (!readNumber(j, raw, ctx)) return false;
        out = static_cast<E>(raw);
        return true;
    }
    static void write(const E& v, nlohmann::json& out) {
        if constexpr (EnumNames<E>::defined)
            writeString(enumName(v), out);
        else
            writeNumber(static_cast<std::underlying_type_t<E>>(v), out);
    }
    static void copy(const E& from, E& to, const CloneMap&) { to = from; }
};

template <>
struct FieldCodec<std::string> {
    static bool read(const nlohmann::json& j, std::string& out, LoadContext& ctx);
    static void write(const std::string& v, nlohmann::json& out) { writeString(v, out); }
    static void copy(const std::string& from, std::string& to, const CloneMap&) { to = from; }
};

/// Reads [a, b, ...] of exactly `n` numbers (or between `minN` and `n`).
bool readFloats(const nlohmann::json& j, float* out, std::size_t minN, std::size_t n, LoadContext& ctx);

template <>
struct FieldCodec<Vec2> {
    static bool read(const nlohmann::json& j, Vec2& v, LoadContext& ctx);
    static void write(const Vec2& v, nlohmann::json& out);
    static void copy(const Vec2& from, Vec2& to, const CloneMap&) { to = from; }
};

template <>
struct FieldCodec<Vec3> {
    static bool read(const nlohmann::json& j, Vec3& v, LoadContext& ctx);
    static void write(const Vec3& v, nlohmann::json& out);
    static void copy(const Vec3& from, Vec3& to, const CloneMap&) { to = from; }
};

/// A rotation is written as Euler angles in degrees [x, y, z], or as a quaternion [x, y, z, w].
template <>
struct FieldCodec<Quat> {
    static bool read(const nlohmann::json& j, Quat& q, LoadContext& ctx);
    static void write(const Quat& q, nlohmann::json& out);
    static void copy(const Quat& from, Quat& to, const CloneMap&) { to = from; }
};

/// A colour is [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static bool read(const nlohmann::json& j, Color& c, LoadContext& ctx);
    static void write(const Color& c, nlohmann::json& out);
    static void copy(const Color& from, Color& to, const CloneMap&) { to = from; }
};

/// Assigns a reference field once the object its path names exists (or fails and returns false).
using BindReference = bool (*)(SceneObject& target, const std::string& type, void* field, LoadContext& ctx);
/// Reads a reference's path and optional type and defers `bind` on `field` until the load's
/// objects exist.
bool readReference(const nlohmann::json& j, void* field, BindReference bind, LoadContext& ctx);
/// Null, or the path of the object (of a component: of its object).
void writeReference(const Object* target, nlohmann::json& out);

/// A reference is null, a path "A/B/C" (from the scene's roots, or from a template's root where
/// "." is the root itself), or {"path": "A/B", "type": "TextLabel"}. For a component reference the
/// named object's first component of the field's type (or of the named type) is taken.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool read(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
        out.reset();
        return readReference(
            j, &out,
            [](SceneObject& target, const std::string& type, void* field, LoadContext& c) {
                return bind(target, type, *static_cast<Ref<T>*>(field), c);
            },
            ctx);
    }
    static bool bind(SceneObject& target, const std::string& type, Ref<T>& field, LoadContext& ctx);
    static void write(const Ref<T>& r, nlohmann::json& out) { writeReference(r.get(), out); }
    static void copy(const Ref<T>& from, Ref<T>& to, const CloneMap& map) { to = Ref<T>::fromHandle(map.map(from.handle())); }
};

/// Finds the component named by a type name on an object (registry name or C++ name).
Component* findComponentByTypeName(SceneObject& object, std::string_view typeName);

template <class T>
bool FieldCodec<Ref<T>>::bind(SceneObject& target, const std::string& type, Ref<T>& field, LoadContext& ctx) {
    if constexpr (std::is_same_v<T, SceneObject> || std::is_same_v<T, Object>) {
        field = Ref<T>(static_cast<T*>(&target));
        return true;
    } else {
        T* found = nullptr;
        if (!type.empty()) {
            Component* c = findComponentByTypeName(target, type);
            if (!c) return ctx.fail("'" + target.name + "' has no " + type);
            found = dynamic_cast<T*>(c);
            if (!found) return ctx.fail(type + " is not a " + typeNameOf<T>());
        } else {
            found = target.getComponent<T>();
            if (!found) return ctx.fail("'" + target.name + "' has no " + typeNameOf<T>());
        }
        field = Ref<T>(found);
        return true;
    }
}

std::string referencePath(const Object* target);

/// What the array codec needs of a std::vector of one element type.
struct ArrayAccess {
    std::size_t (*size)(const void* array);
    /// Empties the array and makes `n` default elements.
    void (*reset)(void* array, std::size_t n);
    bool (*readElement)(const nlohmann::json& j, void* array, std::size_t i, LoadContext& ctx);
    void (*writeElement)(const void* array, std::size_t i, nlohmann::json& out);
};
bool readArray(const nlohmann::json& j, void* array, const ArrayAccess& access, LoadContext& ctx);
void writeArray(const void* array, const ArrayAccess& access, nlohmann::json& out);

template <class F>
struct FieldCodec<std::vector<F>> {
    static constexpr ArrayAccess access{
        [](const void* a) { return static_cast<const std::vector<F>*>(a)->size(); },
        [](void* a, std::size_t n) {
            auto& v = *static_cast<std::vector<F>*>(a);
            v.clear();
            v.resize(n);
        },
        [](const nlohmann::json& j, void* a, std::size_t i, LoadContext& ctx) {
            return FieldCodec<F>::read(j, (*static_cast<std::vector<F>*>(a))[i], ctx);
        },
        [](const void* a, std::size_t i, nlohmann::json& out) {
            FieldCodec<F>::write((*static_cast<const std::vector<F>*>(a))[i], out);
        },
    };
    static bool read(const nlohmann::json& j, std::vector<F>& out, LoadContext& ctx) {
        return readArray(j, &out, access, ctx);
    }
    static void write(const std::vector<F>& v, nlohmann::json& out) { writeArray(&v, access, out); }
    static void copy(const std::vector<F>& from, std::vector<F>& to, const CloneMap& map) {
        to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) FieldCodec<F>::copy(from[i], to[i], map);
    }
};

enum class AssetPathRead { None, Path, Failed };
/// Null (no asset), or a path to load with the context's assets.
AssetPathRead readAssetPath(const nlohmann::json& j, std::string& path, LoadContext& ctx);
/// Null, or the asset's path.
void writeAssetPath(const Asset* asset, nlohmann::json& out);

/// Assets by file: "sounds/glock_shot.wav", "templates/zombie.json"; null for none.
template <class A>
struct FieldCodec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static bool read(const nlohmann::json& j, std::shared_ptr<A>& out, LoadContext& ctx) {
        out.reset();
        std::string path;
        switch (readAssetPath(j, path, ctx)) {
            case AssetPathRead::None: return true;
            case AssetPathRead::Failed: return false;
            case AssetPathRead::Path: break;
        }
        std::string error;
        out = ctx.assets()->template load<A>(path, error);
        if (!out) return ctx.fail(error);
        return true;
    }
    static void write(const std::shared_ptr<A>& a, nlohmann::json& out) { writeAssetPath(a.get(), out); }
    static void copy(const std::shared_ptr<A>& from, std::shared_ptr<A>& to, const CloneMap&) { to = from; }
};

/// Reads a JSON object's keys into the described fields of `owner`; unknown keys are errors.
/// `skip` names keys the caller handles itself.
bool readDescribedFields(const TypeInfo& type, void* owner, const nlohmann::json& j, LoadContext& ctx,
                         std::initializer_list<std::string_view> skip = {});
nlohmann::json writeDescribedFields(const TypeInfo& type, const void* owner);
void copyDescribedFields(const TypeInfo& type, const void* from, void* to, const CloneMap& map);
/// A described struct as a field: a JSON object of its fields.
bool readDescribedObject(const TypeInfo& type, void* owner, const nlohmann::json& j, LoadContext& ctx);
void writeDescribedObject(const TypeInfo& type, const void* owner, nlohmann::json& out);

/// Plain structs with a description (a registry item, say) read as JSON objects.
template <class S>
struct FieldCodec<S, std::enable_if_t<Describable<S> && !std::is_base_of_v<Component, S>>> {
    static bool read(const nlohmann::json& j, S& out, LoadContext& ctx) {
        return readDescribedObject(typeInfoOf<S>(), &out, j, ctx);
    }
    static void write(const S& s, nlohmann::json& out) { writeDescribedObject(typeInfoOf<S>(), &s, out); }
    static void copy(const S& from, S& to, const CloneMap& map) {
        copyDescribedFields(typeInfoOf<S>(), &from, &to, map);
    }
};
// ---------------------------------------------------------------------------------------------
// Handlers

template <class P>
P messageArgument(const std::any* a, std::string_view handlerName) {
    using D = std::decay_t<P>;
    if (!a || !a->has_value()) throw BadMessageArgument(std::string(handlerName) + " needs an argument");
    if (auto* v = std::any_cast<D>(a)) return *v;
    if constexpr (std::is_arithmetic_v<D>) {
        if (auto* v = std::any_cast<int>(a)) return static_cast<D>(*v);
        if (auto* v = std::any_cast<float>(a)) return static_cast<D>(*v);
        if (auto* v = std::any_cast<double>(a)) return static_cast<D>(*v);
        if (auto* v = std::any_cast<bool>(a)) return static_cast<D>(*v);
    }
    if constexpr (std::is_same_v<D, std::string>) {
        if (auto* v = std::any_cast<const char*>(a)) return std::string(*v);
    }
    throw BadMessageArgument(std::string(handlerName) + ": argument is not a " + typeNameOf<D>());
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    TypeBuilder& name(std::string n) {
        m_info.name = std::move(n);
        return *this;
    }

    /// The fields and handlers of a base class apply to this type too.
    template <class B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        m_info.base = &typeInfoOf<B>();
        m_info.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        return *this;
    }

    template <class F, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& field(std::string fieldName, F C::*member) {
        FieldInfo f;
        f.name = std::move(fieldName);
        f.read = [member](void* o, const nlohmann::json& j, LoadContext& ctx) {
            return FieldCodec<F>::read(j, static_cast<T*>(o)->*member, ctx);
        };
        f.writeTo = [member](const void* o, nlohmann::json& out) {
            FieldCodec<F>::write(static_cast<const T*>(o)->*member, out);
        };
        f.copy = [member](const void* from, void* to, const CloneMap& map) {
            FieldCodec<F>::copy(static_cast<const T*>(from)->*member, static_cast<T*>(to)->*member, map);
        };
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    /// Bounds the numbers a file may give the field described last: a value outside [lo, hi] is
    /// refused at load with the allowed range.
    TypeBuilder& range(double lo, double hi) {
        FieldInfo& f = m_info.fields.back();
        f.hasRange = true;
        f.min = lo;
        f.max = hi;
        return *this;
    }

    template <class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& handler(std::string handlerName, void (C::*fn)()) {
        HandlerInfo h;
        h.name = std::move(handlerName);
        h.arity = 0;
        h.call = [fn](void* o, const std::any*) { (static_cast<T*>(o)->*fn)(); };
        m_info.handlers.push_back(std::move(h));
        return *this;
    }

    template <class C, class P>
        requires std::is_base_of_v<C, T>
    TypeBuilder& handler(std::string handlerName, void (C::*fn)(P)) {
        HandlerInfo h;
        h.name = handlerName;
        h.arity = 1;
        h.call = [fn, handlerName](void* o, const std::any* a) {
            (static_cast<T*>(o)->*fn)(messageArgument<P>(a, handlerName));
        };
        m_info.handlers.push_back(std::move(h));
        return *this;
    }

private:
    TypeInfo& m_info;
};

template <class T>
const TypeInfo& typeInfoOf() {
    static const TypeInfo info = [] {
        TypeInfo i;
        i.cppType = &typeid(T);
        i.name = typeNameOf<T>();
        if constexpr (Describable<T>) {
            TypeBuilder<T> b(i);
            T::describe(b);
        }
        if constexpr (std::is_base_of_v<Component, T>) {
            i.fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
                i.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        }
        return i;
    }();
    return info;
}

/// The component types a run knows by name. Registration is an explicit call per folder
/// (registerCoreTypes, registerSceneTypes, ...), made by the application and by tests.
class TypeRegistry {
public:
    static TypeRegistry& instance();

    template <class T>
    TypeRegistry& add() {
        static_assert(std::is_base_of_v<Component, T>, "only components are registered by name");
        addInfo(typeInfoOf<T>());
        return *this;
    }
    void addInfo(const TypeInfo& info);

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(const std::type_info& type) const;
    /// The description of a live component (cached on the component).
    const TypeInfo* of(const Component& c) const;
    std::vector<const TypeInfo*> all() const { return m_ordered; }

private:
    std::unordered_map<std::string, const TypeInfo*> m_byName;
    std::unordered_map<std::type_index, const TypeInfo*> m_byType;
    std::vector<const TypeInfo*> m_ordered;
};

/// Marks a component's description in its own .cpp; it checks at compile time that the class is a
/// component with a description. Registration itself happens in the folder's register function.
#define ZS_COMPONENT(T)                                                         \
    static_assert(std::is_base_of_v<Component, T>, #T " must be a Component"); \
    static_assert(Describable<T>, #T " needs static void describe(TypeBuilder<" #T ">&)")

/// Registers the engine's own core component types (Transform).
void registerCoreTypes(TypeRegistry& registry);
