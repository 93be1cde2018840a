// platform/core/TypeRegistry.cpp — the registry, and the JSON side of every field codec, compiled
// here once rather than in each file that describes a type.
#include "platform/core/TypeRegistry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/Transform.h"

// Maps C++ objects to JSON and back by walking the field tables of their described types, and
// keeps the process-wide tables that find such a type by name or by C++ type. Reading goes from
// readDescribedFields through findField to each field's codec, which checks the JSON and reports a
// bad value through the LoadContext. References are the exception: they are only queued during the
// read and bound by a deferred callback. Lookups start at the most derived type and climb to the
// base, moving the object pointer with toBase at every level, while writing and copying start at
// the root base.
const FieldInfo* TypeInfo::findField(std::string_view fieldName, void*& owner) const {
    // The caller's pointer is replaced only on a match, so after a failed lookup it still
    // addresses the object it came with.
    void* o = owner;
    for (const TypeInfo* t = this; t; t = t->base) {
        for (auto& f : t->fields)
            if (f.name == fieldName) {
                owner = o;
                return &f;
            }
        // A base subobject need not share the derived object's address, so the pointer has to move
        // in step with the type.
        if (t->base) o = t->toBase(o);
    }
    return nullptr;
}

// Same climb as findField. The returned handler must be used with the adjusted owner, which
// addresses the part of the object whose type declared it. The nearest declaration wins, so a
// derived handler hides a base one of the same name.
const HandlerInfo* TypeInfo::findHandler(std::string_view handlerName, void*& owner) const {
    void* o = owner;
    for (const TypeInfo* t = this; t; t = t->base) {
        for (auto& h : t->handlers)
            if (h.name == handlerName) {
                owner = o;
                return &h;
            }
        if (t->base) o = t->toBase(o);
    }
    return nullptr;
}

// Only the name matters here, so no object pointer is needed or adjusted.
bool TypeInfo::hasHandler(std::string_view handlerName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& h : t->handlers)
            if (h.name == handlerName) return true;
    return false;
}

// Recursing before the loop yields the root base's fields first. Each field comes with a pointer
// to the subobject that declares it, not to the whole object.
void TypeInfo::forEachField(void* owner, const std::function<void(const FieldInfo&, void*)>& fn) const {
    if (base) base->forEachField(toBase(owner), fn);
    for (auto& f : fields) fn(f, owner);
}

// Types are compared by the address of their TypeInfo, not by name. A type counts as being itself.
bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

nlohmann::json FieldInfo::write(const void* owner) const {
    nlohmann::json out;
    writeTo(owner, out);
    return out;
}

namespace {

template <class F>
std::string integerRangeText() {
    return fmt::format("integer out of range (allowed {} to {})", std::numeric_limits<F>::min(),
                       std::numeric_limits<F>::max());
}

// Reads one JSON number as exactly F, without silent rounding to an integer or wrapping. `out` is
// assigned only after the checks have passed, so a refused value leaves it as it was.
template <class F>
bool readNumberAs(const nlohmann::json& j, F& out, LoadContext& ctx) {
    // bool has to be tested first: it is an integral type too, and would otherwise accept 0 and 1.
    if constexpr (std::is_same_v<F, bool>) {
        if (!j.is_boolean()) return ctx.fail("expected true or false");
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<F>) {
        if (!j.is_number()) return ctx.fail("expected an integer");
        // A whole number written as a float is accepted: 3.0 reads as 3, while 3.5 is refused. The
        // range is tested before the cast, because converting an out-of-range double to an integer
        // is undefined behaviour.
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (d != std::floor(d)) return ctx.fail("expected an integer");
            // The upper bound as a double rounds up (2^63 for int64): the test must exclude it.
            if (d < double(std::numeric_limits<F>::min()) || d >= std::ldexp(1.0, std::numeric_limits<F>::digits))
                return ctx.fail(integerRangeText<F>());
            out = static_cast<F>(d);
            return true;
        }
        // The JSON parser stores non-negative integers as unsigned. Comparing them as 64-bit
        // unsigned keeps values above the int64 maximum intact: 300 for an unsigned char is
        // refused against 255, not wrapped to 44.
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<F>::max())) return ctx.fail(integerRangeText<F>());
            out = static_cast<F>(u);
            return true;
        }
        auto i = j.get<std::int64_t>();
        // The signs are handled apart so that no comparison mixes signed and unsigned: -1 would
        // otherwise turn into a huge unsigned value. The upper test is reached with positive
        // values only, for which the cast to unsigned is exact.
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

}  // namespace

// Plain overloads around the template, so that its instantiations stay in this file and callers
// need only the declarations.
#define ZS_NUMBER_CODEC(F)                                                                                            \
    bool readNumber(const nlohmann::json& j, F& out, LoadContext& ctx) { return readNumberAs(j, out, ctx); } \
    void writeNumber(F value, nlohmann::json& out) { out = value; }
// Each built-in type is listed by itself: long and long long, or char and signed char, are
// distinct types even where their sizes agree, and each needs its own overload.
ZS_NUMBER_CODEC(bool)
ZS_NUMBER_CODEC(char)
ZS_NUMBER_CODEC(signed char)
ZS_NUMBER_CODEC(unsigned char)
ZS_NUMBER_CODEC(short)
ZS_NUMBER_CODEC(unsigned short)
ZS_NUMBER_CODEC(int)
ZS_NUMBER_CODEC(unsigned int)
ZS_NUMBER_CODEC(long)
ZS_NUMBER_CODEC(unsigned long)
ZS_NUMBER_CODEC(long long)
ZS_NUMBER_CODEC(unsigned long long)
ZS_NUMBER_CODEC(float)
ZS_NUMBER_CODEC(double)
#undef ZS_NUMBER_CODEC

EnumRead readEnumName(const nlohmann::json& j, const EnumValueNames* names, long long& value, LoadContext& ctx) {
    // Not an error: Number tells the caller that no name was given and that the value is still to
    // be read as a number.
    if (!j.is_string()) return EnumRead::Number;
    if (!names) {
        ctx.fail("expected a number");
        return EnumRead::Failed;
    }
    const std::string given = j.get<std::string>();
    // Names must match exactly, case included. `value` is written only on a match.
    for (auto& [v, n] : *names)
        if (given == n) {
            value = v;
            return EnumRead::Named;
        }
    // The error lists the accepted names in table order, so whoever edits the JSON can correct it
    // from the message alone.
    std::string list;
    for (auto& [v, n] : *names) list += (list.empty() ? "" : ", ") + std::string(n);
    ctx.fail("unknown value '" + given + "' (expected one of " + list + ")");
    return EnumRead::Failed;
}

void writeString(const std::string& s, nlohmann::json& out) { out = s; }

bool FieldCodec<std::string>::read(const nlohmann::json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string()) return ctx.fail("expected a string");
    out = j.get<std::string>();
    return true;
}

bool FieldCodec<Vec2>::read(const nlohmann::json& j, Vec2& v, LoadContext& ctx) {
    float f[2];
    // Read into a local array first, so a failure at the second element does not leave the vector
    // half changed.
    if (!readFloats(j, f, 2, 2, ctx)) return false;
    v = {f[0], f[1]};
    return true;
}
void FieldCodec<Vec2>::write(const Vec2& v, nlohmann::json& out) { out = {v.x, v.y}; }

bool FieldCodec<Vec3>::read(const nlohmann::json& j, Vec3& v, LoadContext& ctx) {
    float f[3];
    if (!readFloats(j, f, 3, 3, ctx)) return false;
    v = {f[0], f[1], f[2]};
    return true;
}
void FieldCodec<Vec3>::write(const Vec3& v, nlohmann::json& out) { out = {v.x, v.y, v.z}; }

bool FieldCodec<Quat>::read(const nlohmann::json& j, Quat& q, LoadContext& ctx) {
    float f[4];
    if (!readFloats(j, f, 3, 4, ctx)) return false;
    // The element count picks the meaning: three numbers are Euler angles in degrees, four are x,
    // y, z, w of a quaternion. The latter is normalized because hand-written components are rarely
    // of exact unit length.
    q = j.size() == 3 ? Quat::euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.normalized();
    return true;
}
// Writes the three-number form, which read takes back as Euler angles. The angles describe the
// same rotation, but the quaternion's components may come back slightly different or with the
// opposite sign.
void FieldCodec<Quat>::write(const Quat& q, nlohmann::json& out) {
    Vec3 e = q.eulerAngles();
    out = {e.x, e.y, e.z};
}

void FieldCodec<Color>::write(const Color& c, nlohmann::json& out) { out = {c.r, c.g, c.b, c.a}; }

bool readReference(const nlohmann::json& j, void* field, BindReference bind, LoadContext& ctx) {
    // Null succeeds without touching the field, which keeps whatever it held before.
    if (j.is_null()) return true;
    std::string path, type;
    if (j.is_string()) {
        // contains is checked before the key is read: on a const JSON object, operator[] with a
        // missing key is undefined behaviour.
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
    // The target may not have been loaded yet, so only the binding is queued. The callback copies
    // the type and the field's address, since this function's locals are gone when it runs; the
    // field itself must stay at that address until then.
    ctx.defer(path, type,
              [field, type, bind](SceneObject& target, LoadContext& c) { return bind(target, type, field, c); });
    return true;
}

void writeReference(const Object* target, nlohmann::json& out) {
    if (!target)
        out = nullptr;
    else
        out = referencePath(target);
}

bool readArray(const nlohmann::json& j, void* array, const ArrayAccess& access, LoadContext& ctx) {
    if (!j.is_array()) return ctx.fail("expected an array");
    // The full count is passed before the first element is read. Reference elements hand their
    // addresses to deferred bindings, so the storage must not move while the loop runs.
    access.reset(array, j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        LoadContext::Step step(ctx, i);
        // Stops at the first bad element; the ones before it stay read.
        if (!access.readElement(j[i], array, i, ctx)) return false;
    }
    return true;
}

void writeArray(const void* array, const ArrayAccess& access, nlohmann::json& out) {
    out = nlohmann::json::array();
    const std::size_t n = access.size(array);
    for (std::size_t i = 0; i < n; ++i) {
        nlohmann::json element;
        access.writeElement(array, i, element);
        out.push_back(std::move(element));
    }
}

// Checks the JSON and extracts the path; loading the asset is left to the caller. Null is a valid
// "no asset" and passes even where the context has no asset source.
AssetPathRead readAssetPath(const nlohmann::json& j, std::string& path, LoadContext& ctx) {
    if (j.is_null()) return AssetPathRead::None;
    if (!j.is_string()) {
        ctx.fail("expected an asset path");
        return AssetPathRead::Failed;
    }
    if (!ctx.assets()) {
        ctx.fail("assets cannot be loaded here");
        return AssetPathRead::Failed;
    }
    path = j.get<std::string>();
    return AssetPathRead::Path;
}

void writeAssetPath(const Asset* asset, nlohmann::json& out) {
    if (!asset)
        out = nullptr;
    else
        out = asset->path;
}

bool readDescribedObject(const TypeInfo& type, void* owner, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.fail("expected an object");
    return readDescribedFields(type, owner, j, ctx);
}

void writeDescribedObject(const TypeInfo& type, const void* owner, nlohmann::json& out) {
    out = writeDescribedFields(type, owner);
}

bool readFloats(const nlohmann::json& j, float* out, std::size_t minN, std::size_t n, LoadContext& ctx) {
    // Fewer than n elements are allowed down to minN, and the missing ones are not written: a
    // caller that accepts a shorter array must preset them or look at j.size().
    if (!j.is_array() || j.size() < minN || j.size() > n) {
        std::string what = minN == n ? std::to_string(n) : std::to_string(minN) + " or " + std::to_string(n);
        return ctx.fail("expected an array of " + what + " numbers");
    }
    // Each element goes through the float codec: 1e39 is refused at its own index, never read as
    // infinity (which would poison a transform or a colour for good).
    for (std::size_t i = 0; i < j.size(); ++i) {
        LoadContext::Step step(ctx, i);
        if (!readNumberAs(j[i], out[i], ctx)) return false;
    }
    return true;
}

bool FieldCodec<Color>::read(const nlohmann::json& j, Color& c, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        auto hex = [](char ch) -> int {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            return -1;
        };
        // Seven characters are '#' and three pairs of digits, nine add a pair for alpha.
        if (s.size() != 7 && s.size() != 9) return ctx.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        if (s[0] != '#') return ctx.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        float ch[4] = {1, 1, 1, 1};
        // Each pass takes one pair of digits after the '#'. "#ff8000" gives 255, 128 and 0, hence
        // 1.0, about 0.502 and 0.0; the fourth channel keeps its preset 1, so the colour is
        // opaque.
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
            if (hi < 0 || lo < 0) return ctx.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
            ch[i / 2] = float(hi * 16 + lo) / 255.0f;
        }
        c = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    // Alpha starts at 1 because an array of three numbers leaves it unwritten.
    float f[4] = {1, 1, 1, 1};
    if (!readFloats(j, f, 3, 4, ctx)) return false;
    c = {f[0], f[1], f[2], f[3]};
    return true;
}

Component* findComponentByTypeName(SceneObject& object, std::string_view typeName) {
    // A registered name also matches components of derived types. A name the registry does not
    // know falls back to an exact comparison with the component's own type name.
    const TypeInfo* wanted = TypeRegistry::instance().find(typeName);
    for (auto& c : object.components()) {
        // A component about to be destroyed is passed over, so a new reference does not bind to
        // it.
        if (c->destroyPending()) continue;
        const TypeInfo* t = TypeRegistry::instance().of(*c);
        if (wanted ? (t && t->isA(*wanted)) : c->typeName() == typeName) return c.get();
    }
    return nullptr;
}

// A component is represented by the path of its object, without its own type. Null, or an object
// of another kind, gives an empty string.
std::string referencePath(const Object* target) {
    if (auto* o = dynamic_cast<const SceneObject*>(target)) return o->path();
    if (auto* c = dynamic_cast<const Component*>(target)) return c->object().path();
    return {};
}

bool readDescribedFields(const TypeInfo& type, void* owner, const nlohmann::json& j, LoadContext& ctx,
                         std::initializer_list<std::string_view> skip) {
    for (auto& [key, value] : j.items()) {
        // Skipped keys are passed over before the lookup, so they need not be fields of the type
        // at all.
        if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
        // Reset for every key, because findField may have moved the previous one to a base
        // subobject.
        void* o = owner;
        const FieldInfo* f = type.findField(key, o);
        // Entered before the unknown-field test, so that this error too is reported under its key.
        LoadContext::Step step(ctx, key);
        if (!f) return ctx.fail(type.name + " has no field '" + key + "'");
        if (!f->read(o, value, ctx)) return false;
        // The range is checked against the JSON value once the codec has accepted it, so a value
        // of the wrong kind gets the codec's own message first.
        if (f->hasRange) {
            // A bounded list (a backpack's reserves) bounds each of its numbers.
            auto outside = [&](const nlohmann::json& v) {
                if (!v.is_number()) return false;
                const double d = v.get<double>();
                // Written as a negation so that NaN, for which both comparisons are false, counts
                // as outside. Both bounds are themselves allowed.
                return !(d >= f->min && d <= f->max);
            };
            auto refuse = [&](const nlohmann::json& v) {
                return ctx.fail(fmt::format("{} is out of range (allowed {} to {})", clipForError(v.dump(), 24),
                                            f->min, f->max));
            };
            if (outside(value)) return refuse(value);
            // Looks one level deep: numbers directly in the array are checked, those in nested
            // arrays are not.
            if (value.is_array())
                for (std::size_t i = 0; i < value.size(); ++i)
                    if (outside(value[i])) {
                        LoadContext::Step element(ctx, i);
                        return refuse(value[i]);
                    }
        }
    }
    return true;
}

nlohmann::json writeDescribedFields(const TypeInfo& type, const void* owner) {
    nlohmann::json out = nlohmann::json::object();
    // The const_cast is there because forEachField passes mutable pointers; write takes the owner
    // as const. Base fields come first, so a derived field of the same name replaces the base's
    // value, in line with findField, which finds the derived one.
    type.forEachField(const_cast<void*>(owner), [&](const FieldInfo& f, void* o) { out[f.name] = f.write(o); });
    return out;
}

void copyDescribedFields(const TypeInfo& type, const void* from, void* to, const CloneMap& map) {
    // Both pointers move to the same base, so source and destination must both be objects of
    // `type`. The map is handed on to every field's copy.
    if (type.base) copyDescribedFields(*type.base, type.toBase(const_cast<void*>(from)), type.toBase(to), map);
    for (auto& f : type.fields) f.copy(from, to, map);
}

TypeRegistry& TypeRegistry::instance() {
    // Process-wide: what a type name means is the program's, the same in every world.
    static TypeRegistry r;
    return r;
}

void TypeRegistry::addInfo(const TypeInfo& info) {
    if (m_byType.count(*info.cppType)) return;  // registering twice is harmless
    // The tables keep the address, not a copy, so the info must live as long as the registry.
    m_byName[info.name] = &info;
    m_byType[*info.cppType] = &info;
    m_ordered.push_back(&info);
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = m_byName.find(std::string(name));
    return it == m_byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(const std::type_info& type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::of(const Component& c) const {
    // The type is cached in the component, so the map is searched once per registered component.
    // An unregistered type stays null and is looked up on each call.
    if (c.m_type) return c.m_type;
    // typeid gives the dynamic type. Inside a base class constructor that would still be the base,
    // and the cache would keep it, so call this on fully constructed components.
    const TypeInfo* t = find(typeid(c));
    const_cast<Component&>(c).m_type = t;
    return t;
}

void registerCoreTypes(TypeRegistry& registry) { registry.add<Transform>(); }
