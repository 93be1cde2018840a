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
// register or look up types.
#pragma once
#include <any>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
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
    std::function<nlohmann::json(const void* owner)> write;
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

template <class T>
concept Describable = requires(TypeBuilder<T>& b) { T::describe(b); };

template <class F>
std::string integerRangeText() {
    return fmt::format("integer out of range (allowed {} to {})", std::numeric_limits<F>::min(),
                       std::numeric_limits<F>::max());
}

template <class F>
bool readNumber(const nlohmann::json& j, F& out, LoadContext& ctx) {
    if constexpr (std::is_same_v<F, bool>) {
        if (!j.is_boolean()) return ctx.fail("expected true or false");
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<F>) {
        if (!j.is_number()) return ctx.fail("expected an integer");
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (d != std::floor(d)) return ctx.fail("expected an integer");
            // The upper bound as a double rounds up (2^63 for int64): the test must exclude it.
            if (d < double(std::numeric_limits<F>::min()) || d >= std::ldexp(1.0, std::numeric_limits<F>::digits))
                return ctx.fail(integerRangeText<F>());
            out = static_cast<F>(d);
            return true;
        }
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<F>::max())) return ctx.fail(integerRangeText<F>());
            out = static_cast<F>(u);
            return true;
        }
        auto i = j.get<std::int64_t>();
        if ((std::is_signed_v<F> && i < std::int64_t(std::numeric_limits<F>::min())) || (!std::is_signed_v<F> && i < 0) ||
            (i > 0 && std::uint64_t(i) > std::uint64_t(std::numeric_limits<F>::max())))
            return ctx.fail(integerRangeText<F>());
        out = static_cast<F>(i);
        return true;
    } else {
        if (!j.is_number()) return ctx.fail("expected a number");
        const double d = j.get<double>();
        // A double beyond the field's type would become infinity (1e39 in a float).
        if (std::fabs(d) > double(std::numeric_limits<F>::max()))
            return ctx.fail(fmt::format("number out of range (allowed {:g} to {:g})", double(std::numeric_limits<F>::lowest()),
                                        double(std::numeric_limits<F>::max())));
        out = static_cast<F>(d);
        return true;
    }
}

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_arithmetic_v<F>>> {
    static bool read(const nlohmann::json& j, F& out, LoadContext& ctx) { return readNumber(j, out, ctx); }
    static nlohmann::json write(const F& v) { return v; }
    static void copy(const F& from, F& to, const CloneMap&) { to = from; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool read(const nlohmann::json& j, E& out, LoadContext& ctx) {
        if (j.is_string()) {
            if constexpr (EnumNames<E>::defined) {
                for (auto& [v, n] : EnumNames<E>::list())
                    if (j.get<std::string>() == n) {
                        out = v;
                        return true;
                    }
                std::string names;
                for (auto& [v, n] : EnumNames<E>::list()) names += (names.empty() ? "" : ", ") + std::string(n);
                return ctx.fail("unknown value '" + j.get<std::string>() + "' (expected one of " + names + ")");
            }
            return ctx.fail("expected a number");
        }
        std::underlying_type_t<E> raw{};
        if (!readNumber(j, raw, ctx)) return false;
        out = static_cast<E>(raw);
        return true;
    }
    static nlohmann::json write(const E& v) {
        if constexpr (EnumNames<E>::defined) return enumName(v);
        return static_cast<std::underlying_type_t<E>>(v);
    }
    static void copy(const E& from, E& to, const CloneMap&) { to = from; }
};

template <>
struct FieldCodec<std::string> {
    static bool read(const nlohmann::json& j, std::string& out, LoadContext& ctx) {
        if (!j.is_string()) return ctx.fail("expected a string");
        out = j.get<std::string>();
        return true;
    }
    static nlohmann::json write(const std::string& v) { return v; }
    static void copy(const std::string& from, std::string& to, const CloneMap&) { to = from; }
};

/// Reads [a, b, ...] of exactly `n` numbers (or between `minN` and `n`).
bool readFloats(const nlohmann::json& j, float* out, std::size_t minN, std::size_t n, LoadContext& ctx);

template <>
struct FieldCodec<Vec2> {
    static bool read(const nlohmann::json& j, Vec2& v, LoadContext& ctx) {
        float f[2];
        if (!readFloats(j, f, 2, 2, ctx)) return false;
        v = {f[0], f[1]};
        return true;
    }
    static nlohmann::json write(const Vec2& v) { return {v.x, v.y}; }
    static void copy(const Vec2& from, Vec2& to, const CloneMap&) { to = from; }
};

template <>
struct FieldCodec<Vec3> {
    static bool read(const nlohmann::json& j, Vec3& v, LoadContext& ctx) {
        float f[3];
        if (!readFloats(j, f, 3, 3, ctx)) return false;
        v = {f[0], f[1], f[2]};
        return true;
    }
    static nlohmann::json write(const Vec3& v) { return {v.x, v.y, v.z}; }
    static void copy(const Vec3& from, Vec3& to, const CloneMap&) { to = from; }
};

/// A rotation is written as Euler angles in degrees [x, y, z], or as a quaternion [x, y, z, w].
template <>
struct FieldCodec<Quat> {
    static bool read(const nlohmann::json& j, Quat& q, LoadContext& ctx) {
        float f[4];
        if (!readFloats(j, f, 3, 4, ctx)) return false;
        q = j.size() == 3 ? Quat::euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.normalized();
        return true;
    }
    static nlohmann::json write(const Quat& q) {
        Vec3 e = q.eulerAngles();
        return {e.x, e.y, e.z};
    }
    static void copy(const Quat& from, Quat& to, const CloneMap&) { to = from; }
};

/// A colour is [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static bool read(const nlohmann::json& j, Color& c, LoadContext& ctx);
    static nlohmann::json write(const Color& c) { return {c.r, c.g, c.b, c.a}; }
    static void copy(const Color& from, Color& to, const CloneMap&) { to = from; }
};

/// A reference is null, a path "A/B/C" (from the scene's roots, or from a template's root where
/// "." is the root itself), or {"path": "A/B", "type": "TextLabel"}. For a component reference the
/// named object's first component of the field's type (or of the named type) is taken.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool read(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
        out.reset();
        if (j.is_null()) return true;
        std::string path, type;
        if (j.is_string()) {
            path = j.get<std::string>();
        } else if (j.is_object() && j.contains("path") && j["path"].is_string()) {
            path = j["path"].get<std::string>();
            if (j.contains("type")) {
                if (!j["type"].is_string()) return ctx.fail("\"type\" must be a string");
                type = j["type"].get<std::string>();
            }
        } else {
            return ctx.fail("expected a reference: null, a path string or {\"path\": ..., \"type\": ...}");
        }
        Ref<T>* field = &out;
        ctx.defer(path, type, [field, type](SceneObject& target, LoadContext& c) { return bind(target, type, *field, c); });
        return true;
    }
    static bool bind(SceneObject& target, const std::string& type, Ref<T>& field, LoadContext& ctx);
    static nlohmann::json write(const Ref<T>& r);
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

template <class T>
nlohmann::json FieldCodec<Ref<T>>::write(const Ref<T>& r) {
    T* t = r.get();
    if (!t) return nullptr;
    return referencePath(t);
}

template <class F>
struct FieldCodec<std::vector<F>> {
    static bool read(const nlohmann::json& j, std::vector<F>& out, LoadContext& ctx) {
        if (!j.is_array()) return ctx.fail("expected an array");
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            LoadContext::Step step(ctx, i);
            if (!FieldCodec<F>::read(j[i], out[i], ctx)) return false;
        }
        return true;
    }
    static nlohmann::json write(const std::vector<F>& v) {
        auto a = nlohmann::json::array();
        for (auto& e : v) a.push_back(FieldCodec<F>::write(e));
        return a;
    }
    static void copy(const std::vector<F>& from, std::vector<F>& to, const CloneMap& map) {
        to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) FieldCodec<F>::copy(from[i], to[i], map);
    }
};

/// Assets by file: "sounds/glock_shot.wav", "templates/zombie.json"; null for none.
template <class A>
struct FieldCodec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static bool read(const nlohmann::json& j, std::shared_ptr<A>& out, LoadContext& ctx) {
        out.reset();
        if (j.is_null()) return true;
        if (!j.is_string()) return ctx.fail("expected an asset path");
        if (!ctx.assets()) return ctx.fail("assets cannot be loaded here");
        std::string error;
        out = ctx.assets()->template load<A>(j.get<std::string>(), error);
        if (!out) return ctx.fail(error);
        return true;
    }
    static nlohmann::json write(const std::shared_ptr<A>& a) {
        if (!a) return nullptr;
        return a->path;
    }
    static void copy(const std::shared_ptr<A>& from, std::shared_ptr<A>& to, const CloneMap&) { to = from; }
};

/// Plain structs with a description (a registry item, say) read as JSON objects.
template <class S>
struct FieldCodec<S, std::enable_if_t<Describable<S> && !std::is_base_of_v<Component, S>>> {
    static bool read(const nlohmann::json& j, S& out, LoadContext& ctx);
    static nlohmann::json write(const S& s);
    static void copy(const S& from, S& to, const CloneMap& map);
};

/// Reads a JSON object's keys into the described fields of `owner`; unknown keys are errors.
/// `skip` names keys the caller handles itself.
bool readDescribedFields(const TypeInfo& type, void* owner, const nlohmann::json& j, LoadContext& ctx,
                         std::initializer_list<std::string_view> skip = {});
nlohmann::json writeDescribedFields(const TypeInfo& type, const void* owner);
void copyDescribedFields(const TypeInfo& type, const void* from, void* to, const CloneMap& map);

template <class S>
bool FieldCodec<S, std::enable_if_t<Describable<S> && !std::is_base_of_v<Component, S>>>::read(
    const nlohmann::json& j, S& out, LoadContext& ctx) {
    if (!j.is_object()) return ctx.fail("expected an object");
    return readDescribedFields(typeInfoOf<S>(), &out, j, ctx);
}
template <class S>
nlohmann::json FieldCodec<S, std::enable_if_t<Describable<S> && !std::is_base_of_v<Component, S>>>::write(const S& s) {
    return writeDescribedFields(typeInfoOf<S>(), &s);
}
template <class S>
void FieldCodec<S, std::enable_if_t<Describable<S> && !std::is_base_of_v<Component, S>>>::copy(const S& from, S& to,
                                                                                                const CloneMap& map) {
    copyDescribedFields(typeInfoOf<S>(), &from, &to, map);
}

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
        f.write = [member](const void* o) { return FieldCodec<F>::write(static_cast<const T*>(o)->*member); };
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
