// zsiege/DataReference.cpp
#include "zsiege/DataReference.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "platform/core/LoadContext.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace {

using nlohmann::json;

/// One step from a component's field to a value inside it: a key of an object, or a list's item.
struct Step {
    std::string key;  ///< empty for a list's item
};
using Position = std::vector<Step>;

/// What a field's reader made of one value, tried on a fresh default component.
struct Trial {
    bool ok = false;
    std::string error;
    json written;                ///< the field as written back after the read
    std::string referenceError;  ///< a reference bound to an object without components
    bool deferred = false;       ///< the value was taken as a reference
};

/// The value at `pos` inside a field, wrapped so the field's reader sees it there.
json wrap(const json& value, const Position& pos) {
    // The value is wrapped from the innermost step outward, hence the reverse walk. A step with a
    // key becomes an object of that one key, an empty step a list of one item. With the steps
    // "items", list item, "price" and the value 5 the result is {"items": [{"price": 5}]}. Without
    // steps the value comes back unchanged.
    json v = value;
    for (auto it = pos.rbegin(); it != pos.rend(); ++it) {
        if (it->key.empty()) {
            v = json::array({v});
        } else {
            json o = json::object();
            o[it->key] = v;
            v = o;
        }
    }
    return v;
}

// Undoes wrap() on what a field wrote back, taking the first item at a list step. Returns nullptr
// when the written shape has no such place. The pointer leads into `value`, so it is good only as
// long as that document lives.
const json* at(const json& value, const Position& pos) {
    const json* v = &value;
    for (auto& s : pos) {
        if (s.key.empty()) {
            if (!v->is_array() || v->empty()) return nullptr;
            v = &(*v)[0];
        } else {
            if (!v->is_object() || !v->contains(s.key)) return nullptr;
            v = &(*v)[s.key];
        }
    }
    return v;
}

/// The registry's readers are the truth about what a file may write; these trials ask them.
class Prober {
public:
    Prober(const TypeInfo& type, std::string field) : m_type(type), m_field(std::move(field)) {}

    // Each trial builds its own component, so a value taken by one trial cannot colour the next. A
    // type without a `create` function, or without the field, gives a failed trial with an empty
    // error, which callers must not take for a refusal by the reader.
    Trial attempt(const json& value, const Position& pos) const {
        Trial t;
        if (!m_type.create) return t;
        std::unique_ptr<Component> c = m_type.create();
        void* owner = m_type.fromComponent(c.get());
        const FieldInfo* f = m_type.findField(m_field, owner);
        if (!f) return t;
        LoadContext ctx("probe", nullptr);
        t.ok = f->read(owner, wrap(value, pos), ctx);
        t.error = ctx.error();
        // A field is written back only after a successful read; after a refusal `written` stays
        // null and the error text is the answer.
        if (t.ok) {
            t.written = f->write(owner);
            // References are not resolved while reading but left as deferred binds. Each is bound
            // here to the probe object, and the failure text is kept because it names the
            // component type the reference wants.
            for (auto& d : ctx.deferred()) {
                t.deferred = true;
                // The bind gets its own context so that its error does not mix with the reader's.
                LoadContext bindCtx("probe", nullptr);
                if (!d.bind(probeObject(), bindCtx)) t.referenceError = bindCtx.error();
            }
        }
        return t;
    }

private:
    static SceneObject& probeObject() {
        // Process-wide, and only in the --data-doc command: an empty world whose one object lets
        // a reference field try to bind; no game runs in it.
        static World world;
        static SceneObject& object = world.create("probe");
        return object;
    }

    const TypeInfo& m_type;
    std::string m_field;
};

/// "probe: /x/0: what" → "what"
std::string message(const std::string& error) {
    // The search is from the end because the location before the message may hold the separator
    // several times. It also means that a message with ": " in its own text keeps only its last
    // part.
    auto p = error.rfind(": ");
    return p == std::string::npos ? error : error.substr(p + 2);
}

/// "... (allowed A to B)" → {A, B}
std::optional<std::pair<std::string, std::string>> allowed(const std::string& error) {
    auto p = error.find("(allowed ");
    // The skips below are the lengths of the markers: 9 for "(allowed " and 4 for " to ". From
    // "(allowed 0 to 10)" come "0" and "10", kept as text so that they are shown just as the
    // loader spells them.
    if (p == std::string::npos) return std::nullopt;
    auto to = error.find(" to ", p);
    auto end = error.find(')', p);
    // A " to " after the closing bracket belongs to some later text, not to the range.
    if (to == std::string::npos || end == std::string::npos || to > end) return std::nullopt;
    return std::make_pair(error.substr(p + 9, to - p - 9), error.substr(to + 4, end - to - 4));
}

/// Numbers as the data would write them: a float's shortest spelling, not its double expansion.
std::string number(const json& v) {
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d == 0) return "0";  // an identity rotation reads back as -0 degrees
        const float f = static_cast<float>(d);
        // A value that survives the trip through float was most likely stored as one, so its short
        // form is printed: 0.10000000149011612 becomes 0.1. A value that needs a double's
        // precision fails the comparison and is printed as a double.
        if (std::isfinite(d) && static_cast<double>(f) == d) return fmt::format("{}", f);
        return fmt::format("{}", d);
    }
    return v.dump();
}

// Like dump(), but sends every number through number(), also those deep inside lists and objects.
// Calling dump() on the whole value would print the long double form of each float.
std::string compact(const json& v) {
    if (v.is_number()) return number(v);
    if (v.is_array()) {
        std::string s = "[";
        for (std::size_t i = 0; i < v.size(); ++i) s.append(i ? ", " : "").append(compact(v[i]));
        return s.append("]");
    }
    if (v.is_object()) {
        std::string s = "{";
        bool first = true;
        for (auto& [k, e] : v.items()) {
            // The key goes through dump() to get its quotes and escapes.
            s.append(first ? "" : ", ").append(json(k).dump()).append(": ").append(compact(e));
            first = false;
        }
        return s.append("}");
    }
    return v.dump();
}

// Makes text fit for one cell of a markdown table: a bare pipe would start a new column and a line
// break would end the row.
std::string cell(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        if (c == '\n') c = ' ';
        out += c;
    }
    return out;
}

std::string defaultText(const json& v) {
    // Null stands for an unset reference or asset, and also for a type that has no `create`
    // function and so no default to read.
    if (v.is_null()) return "none";
    std::string s = compact(v);
    // Long lists (a backpack's reserves, a curve's keys) are for the file to show, not the table.
    if (s.size() > 60) s = s.substr(0, 56) + " ...";
    return fmt::format("`{}`", s);
}

struct Row {
    std::string name;     ///< as the file writes it: "speed", "material.color", "items[].price"
    std::string type;
    std::string fallback;  ///< the default
    std::string range;
    std::string key;  ///< the meaning's key: "DeclaringType.name"
    std::string from;  ///< the base type that declares the field, when not the type itself
};

// Turns one field into table rows: one for the field itself, then by recursion one for each value
// inside it. The default value gives the shape, and the prober settles what the default alone
// cannot tell. Both references must outlive the describer.
class FieldDescriber {
public:
    FieldDescriber(const Prober& probe, std::vector<Row>& rows) : m_probe(probe), m_rows(rows) {}

    void rows(const Position& pos, const std::string& name, const json& value, const std::string& keyPrefix,
              const std::string& from, std::string range) {
        Row row;
        row.name = name;
        row.fallback = defaultText(value);
        row.key = fmt::format("{}{}", keyPrefix, name);
        row.from = from;
        std::optional<json> item;
        // typeOf() also fills `item` and `range`, so it has to run before the range is moved into
        // the row.
        row.type = typeOf(pos, value, item, range);
        row.range = std::move(range);
        // The row is added before the recursion so that an object or list stands above its own
        // fields in the table.
        m_rows.push_back(row);
        if (value.is_object())
            for (auto& [k, v] : value.items()) {
                Position p = pos;
                p.push_back({k});
                // Nested fields start with an empty range, because the declared one belongs to the
                // outer field; typeOf() looks for their own. The key prefix is kept, so the key
                // grows with the name, as in "Type.material.color".
                rows(p, fmt::format("{}.{}", name, k), v, keyPrefix, from, {});
            }
        // A default list is often empty, so its fields are described from the sample item that
        // itemType() got the reader to write back. Items that are lists themselves are not
        // followed further.
        if (item && item->is_object()) {
            Position p = pos;
            p.push_back({});
            for (auto& [k, v] : item->items()) {
                Position q = p;
                q.push_back({k});
                rows(q, fmt::format("{}[].{}", name, k), v, keyPrefix, from, {});
            }
        }
    }

private:
    std::string typeOf(const Position& pos, const json& value, std::optional<json>& item, std::string& range) const {
        if (value.is_boolean()) return "true or false";
        // Integers must be tested before is_number(), which is true for them as well.
        if (value.is_number_integer() || value.is_number_unsigned()) {
            // 1e300 is beyond every integer type, so the refusal may state the allowed range. The
            // lowest 32-bit and 64-bit values as lower bound mean just the limits of the type,
            // which would tell the reader of the table nothing.
            const Trial t = m_probe.attempt(1e300, pos);
            if (auto a = allowed(t.error); a && range.empty() && a->first != "-2147483648" &&
                                           a->first != "-9223372036854775808")
                range = a->first + " to " + a->second;
            // 1e9 still fits a 32-bit integer, so a refusal points to a set bound and not to the
            // type. A bound whose upper end is 1e9 or more stays unseen.
            if (range.empty()) nestedRange(pos, 1e9, range);
            return "integer";
        }
        if (value.is_number()) {
            // 1e30 is within the range of a float, so here too a refusal comes from a bound.
            if (range.empty()) nestedRange(pos, 1e30, range);
            return "number";
        }
        if (value.is_string()) {
            // A plain text field takes this odd string, while an enumeration refuses it and lists
            // its names in the error.
            const Trial t = m_probe.attempt("\x01", pos);
            if (t.ok) return "text";
            const std::string m = message(t.error);
            if (auto p = m.find("expected one of "); p != std::string::npos) {
                // 16 is the length of "expected one of ". The list may end in the bracket that
                // closes the message, which is not part of the last name.
                std::string names = m.substr(p + 16);
                if (!names.empty() && names.back() == ')') names.pop_back();
                std::string out = "one of ";
                std::size_t start = 0;
                for (;;) {
                    auto comma = names.find(", ", start);
                    // For the last name `comma` is npos, and the huge count that results makes
                    // substr() take all that is left. "A, B" gives two quoted names.
                    out += fmt::format("`{}`", names.substr(start, comma - start));
                    if (comma == std::string::npos) break;
                    out += ", ";
                    start = comma + 2;
                }
                return out;
            }
            return "text";
        }
        if (value.is_object()) return "object (the fields below)";
        if (value.is_array()) {
            // An empty list tells a real list from a fixed group of numbers: a list field takes
            // it, a vector, rotation or colour does not. This must come before the switch, or a
            // list with three default items would pass for a vector.
            if (m_probe.attempt(json::array(), pos).ok) return fmt::format("list, each {}", itemType(pos, item));
            switch (value.size()) {
                case 2: return "2 numbers [x, y]";
                case 3:
                    // A rotation writes three angles just as a vector writes three numbers; only
                    // the rotation also takes four.
                    if (m_probe.attempt(json::array({0, 0, 0, 1}), pos).ok)
                        return "rotation: Euler angles [x, y, z] in degrees, or a quaternion [x, y, z, w]";
                    return "3 numbers [x, y, z]";
                case 4:
                    // Four numbers may be a colour; taking a hex string gives it away.
                    if (m_probe.attempt("#ffffff", pos).ok) return "colour [r, g, b, a] in 0..1, or \"#rrggbb\" / \"#rrggbbaa\"";
                    return "4 numbers";
                default: return fmt::format("{} numbers", value.size());
            }
        }
        if (value.is_null()) {
            // A null default says nothing of the kind of field, so a number is offered, which path
            // fields refuse, and the wording of the error is used instead. These searches depend
            // on the loader's messages: rewording one there changes the table here.
            const Trial t = m_probe.attempt(0, pos);
            const std::string& m = t.error;
            if (m.find("asset path") != std::string::npos) return "asset path, or null";
            if (m.find("reference") != std::string::npos) {
                // The path of the probe object is found but the object lacks the wanted component,
                // so the bind error names the type after " has no " (8 characters). If binding
                // gives no such error, any object will do as far as this can tell.
                const Trial r = m_probe.attempt("probe", pos);
                const std::string& rm = r.referenceError;
                if (auto p = rm.find(" has no "); p != std::string::npos) {
                    // Registered names are the class's own, without its C++ namespace.
                    std::string type = rm.substr(p + 8);
                    if (auto colons = type.rfind("::"); colons != std::string::npos) type = type.substr(colons + 2);
                    return fmt::format("path of an object with a `{}`, or null", type);
                }
                return "object path, or null";
            }
            return "null";
        }
        return "value";
    }

    /// A bound set by the type's builder on a field inside a list or an object shows only when a
    /// value beyond it is refused.
    void nestedRange(const Position& pos, double beyond, std::string& range) const {
        // A bound on the field itself is already known from its FieldInfo through rangeText().
        if (pos.empty()) return;
        const Trial t = m_probe.attempt(beyond, pos);
        if (t.error.find("is out of range") == std::string::npos) return;
        // Only a value above the range is tried, since the refusal states both ends.
        if (auto a = allowed(t.error)) range = a->first + " to " + a->second;
    }

    // Finds out what a list holds by offering lists of one item and describing the first item that
    // is taken and written back. The result in `item` lets rows() go on into an object's fields.
    std::string itemType(const Position& pos, std::optional<json>& item) const {
        Position p = pos;
        p.push_back({});
        // The first kind of item the reader takes tells what the list holds; what it writes back is
        // the item's default (an object's default fields, say).
        const json candidates[] = {json::object(), 0.5, 0, false, "", nullptr, json::array(),
                                   json::array({0, 0}), json::array({0, 0, 0}), json::array({0, 0, 0, 0})};
        for (const json& c : candidates) {
            const Trial t = m_probe.attempt(json::array({c}), pos);
            if (!t.ok) continue;
            const json* written = at(t.written, pos);
            // A reader may accept the list and still write nothing at that place; such a candidate
            // teaches nothing and the next one is tried.
            if (!written || !written->is_array() || written->empty()) continue;
            item = (*written)[0];
            std::string unused;
            std::optional<json> inner;
            // The item's range and the contents of a list inside it are dropped here, because the
            // row of the outer list has no place for them.
            std::string type = typeOf(p, *item, inner, unused);
            if (item->is_object()) return "object (the fields below)";
            return type;
        }
        return "items";
    }

    const Prober& m_probe;
    std::vector<Row>& m_rows;
};

std::string rangeText(const FieldInfo& f) {
    if (!f.hasRange) return {};
    return fmt::format("{} to {}", f.min, f.max);
}

// Builds the link target of a type's heading: letters and digits in lower case, a space or hyphen
// as a hyphen, everything else left out. "Box Picker" gives "box-picker". The cast is needed
// because isalnum() and tolower() are undefined for negative characters.
std::string anchor(const std::string& name) {
    std::string a;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c))) a += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (c == ' ' || c == '-') a += '-';
    }
    return a;
}

}  // namespace

DataReference writeDataReference(const TypeRegistry& registry, const json& meanings) {
    DataReference out;
    std::vector<const TypeInfo*> types = registry.all();
    // Sorting by name keeps the page the same whatever order the types were registered in.
    std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });

    std::string& page = out.page;
    page += kDataReferenceHeading;
    page += "\n\n";
    page +=
        "Written by `zsiege --data-doc docs/data-fields.json` from the type registry: every component type a scene "
        "or template may name in `\"type\"`, with its fields (name, what the file writes, the value a component "
        "has when the file leaves the field out, the numbers the loader accepts where it bounds them) and the "
        "handlers that animation events, messages and buttons may name. Fields inside an object field are "
        "written `field.sub`, fields of a list's items `field[].sub`. Inherited fields name the base type "
        "that declares them.\n\n";
    {
        std::string index;
        for (auto* t : types) index += fmt::format("{}[{}](#{})", index.empty() ? "" : ", ", t->name, anchor(t->name));
        page += index + "\n";
    }

    std::set<std::string> used;
    for (const TypeInfo* type : types) {
        page += fmt::format("\n### {}\n\n", type->name);
        std::vector<const TypeInfo*> chain;
        // Each base goes in at the front, so the chain runs from the root type to the type itself
        // and inherited fields come first in the table.
        for (const TypeInfo* t = type; t; t = t->base) chain.insert(chain.begin(), t);
        std::vector<Row> rows;
        // One default component serves all fields of the type as the source of their defaults; it
        // is only written from, never read into.
        std::unique_ptr<Component> instance = type->create ? type->create() : nullptr;
        for (const TypeInfo* declaring : chain) {
            for (const FieldInfo& f : declaring->fields) {
                json value;
                if (instance) {
                    void* owner = type->fromComponent(instance.get());
                    if (const FieldInfo* found = type->findField(f.name, owner)) value = found->write(owner);
                }
                // The probe works on the type being described, while the key below uses the type
                // that declares the field. An inherited field thus has one meaning, shared by all
                // types derived from its base.
                Prober probe(*type, f.name);
                FieldDescriber(probe, rows)
                    .rows({}, f.name, value, fmt::format("{}.", declaring->name), declaring == type ? "" : declaring->name,
                          rangeText(f));
            }
        }
        if (rows.empty()) {
            page += "No fields.\n";
        } else {
            page += "| field | type | default | range | meaning |\n|---|---|---|---|---|\n";
            for (const Row& r : rows) {
                std::string meaning;
                // A meaning that is empty or not a string counts as missing.
                if (auto it = meanings.find(r.key); it != meanings.end() && it->is_string() && !it->get<std::string>().empty())
                    meaning = it->get<std::string>();
                else if (!used.count(r.key))
                    out.problems.push_back(fmt::format("{}: no meaning", r.key));
                used.insert(r.key);
                if (!r.from.empty()) meaning += fmt::format(" (from {})", r.from);
                page += fmt::format("| `{}` | {} | {} | {} | {} |\n", cell(r.name), cell(r.type), cell(r.fallback),
                                    cell(r.range), cell(meaning));
            }
        }
        std::vector<std::string> handlers;
        // Inherited handlers are listed too, the base's first.
        for (const TypeInfo* t : chain)
            for (auto& h : t->handlers) handlers.push_back(fmt::format("`{}`{}", h.name, h.arity ? " (one argument)" : ""));
        if (!handlers.empty()) {
            page += "\nHandlers: ";
            for (std::size_t i = 0; i < handlers.size(); ++i) page.append(i ? ", " : "").append(handlers[i]);
            page += ".\n";
        }
    }
    // Keys that no row has asked for are stale, for example after a field was renamed. This can be
    // known only when every type has been gone through.
    for (auto& [key, value] : meanings.items())
        if (!used.count(key)) out.problems.push_back(fmt::format("{}: names no field of a registered type", key));
    return out;
}

int printDataReference(const std::vector<std::function<void(TypeRegistry&)>>& registrations,
                       const std::string& meaningsFile) {
    std::ifstream in(meaningsFile);
    if (!in) {
        std::fprintf(stderr, "error: %s: cannot be read\n", meaningsFile.c_str());
        return 1;
    }
    // With exceptions turned off a syntax error gives a discarded value, which the next check
    // turns into a message and status 1.
    json meanings = json::parse(in, nullptr, false);
    if (meanings.is_discarded() || !meanings.is_object()) {
        std::fprintf(stderr, "error: %s: /: expected a JSON object of \"Type.field\": \"meaning\"\n", meaningsFile.c_str());
        return 1;
    }
    auto& registry = TypeRegistry::instance();
    // The types must be registered before the page is written, because the registry is its only
    // source of types.
    for (auto& r : registrations) r(registry);
    DataReference ref = writeDataReference(registry, meanings);
    // The page is printed even when there are problems. They go to the other stream, so output
    // sent to a file stays pure markdown.
    std::fwrite(ref.page.data(), 1, ref.page.size(), stdout);
    for (auto& p : ref.problems) std::fprintf(stderr, "error: %s: %s\n", meaningsFile.c_str(), p.c_str());
    return ref.problems.empty() ? 0 : 1;
}
