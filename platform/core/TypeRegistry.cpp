// platform/core/TypeRegistry.cpp
#include "platform/core/TypeRegistry.h"

#include <algorithm>

#include "platform/core/Transform.h"

const FieldInfo* TypeInfo::findField(std::string_view fieldName, void*& owner) const {
    void* o = owner;
    for (const TypeInfo* t = this; t; t = t->base) {
        for (auto& f : t->fields)
            if (f.name == fieldName) {
                owner = o;
                return &f;
            }
        if (t->base) o = t->toBase(o);
    }
    return nullptr;
}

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

bool TypeInfo::hasHandler(std::string_view handlerName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& h : t->handlers)
            if (h.name == handlerName) return true;
    return false;
}

void TypeInfo::forEachField(void* owner, const std::function<void(const FieldInfo&, void*)>& fn) const {
    if (base) base->forEachField(toBase(owner), fn);
    for (auto& f : fields) fn(f, owner);
}

bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

bool readFloats(const nlohmann::json& j, float* out, std::size_t minN, std::size_t n, LoadContext& ctx) {
    if (!j.is_array() || j.size() < minN || j.size() > n) {
        std::string what = minN == n ? std::to_string(n) : std::to_string(minN) + " or " + std::to_string(n);
        return ctx.fail("expected an array of " + what + " numbers");
    }
    // Each element goes through the float codec: 1e39 is refused at its own index, never read as
    // infinity (which would poison a transform or a colour for good).
    for (std::size_t i = 0; i < j.size(); ++i) {
        LoadContext::Step step(ctx, i);
        if (!readNumber(j[i], out[i], ctx)) return false;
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
        if (s.size() != 7 && s.size() != 9) return ctx.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        if (s[0] != '#') return ctx.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        float ch[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
            if (hi < 0 || lo < 0) return ctx.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
            ch[i / 2] = float(hi * 16 + lo) / 255.0f;
        }
        c = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    float f[4] = {1, 1, 1, 1};
    if (!readFloats(j, f, 3, 4, ctx)) return false;
    c = {f[0], f[1], f[2], f[3]};
    return true;
}

Component* findComponentByTypeName(SceneObject& object, std::string_view typeName) {
    const TypeInfo* wanted = TypeRegistry::instance().find(typeName);
    for (auto& c : object.components()) {
        if (c->destroyPending()) continue;
        const TypeInfo* t = TypeRegistry::instance().of(*c);
        if (wanted ? (t && t->isA(*wanted)) : c->typeName() == typeName) return c.get();
    }
    return nullptr;
}

std::string referencePath(const Object* target) {
    if (auto* o = dynamic_cast<const SceneObject*>(target)) return o->path();
    if (auto* c = dynamic_cast<const Component*>(target)) return c->object().path();
    return {};
}

bool readDescribedFields(const TypeInfo& type, void* owner, const nlohmann::json& j, LoadContext& ctx,
                         std::initializer_list<std::string_view> skip) {
    for (auto& [key, value] : j.items()) {
        if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
        void* o = owner;
        const FieldInfo* f = type.findField(key, o);
        LoadContext::Step step(ctx, key);
        if (!f) return ctx.fail(type.name + " has no field '" + key + "'");
        if (!f->read(o, value, ctx)) return false;
        if (f->hasRange) {
            // A bounded list (a backpack's reserves) bounds each of its numbers.
            auto outside = [&](const nlohmann::json& v) {
                if (!v.is_number()) return false;
                const double d = v.get<double>();
                return !(d >= f->min && d <= f->max);
            };
            auto refuse = [&](const nlohmann::json& v) {
                return ctx.fail(fmt::format("{} is out of range (allowed {} to {})", clipForError(v.dump(), 24),
                                            f->min, f->max));
            };
            if (outside(value)) return refuse(value);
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
    type.forEachField(const_cast<void*>(owner), [&](const FieldInfo& f, void* o) { out[f.name] = f.write(o); });
    return out;
}

void copyDescribedFields(const TypeInfo& type, const void* from, void* to, const CloneMap& map) {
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
    if (c.m_type) return c.m_type;
    const TypeInfo* t = find(typeid(c));
    const_cast<Component&>(c).m_type = t;
    return t;
}

void registerCoreTypes(TypeRegistry& registry) { registry.add<Transform>(); }
