// platform/animation/AnimatorController.cpp
#include "platform/animation/AnimatorController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>

#include "platform/core/LoadContext.h"
#include "platform/scene/JsonFile.h"

namespace {

using json = nlohmann::json;

// Builds an AnimatorController from JSON, refusing the whole document at the first error.
// fromJson() reads parameters, then states, then transitions, and each reader resolves names to
// indices into what was read before, so the Animator needs no lookups while it plays. A reader
// adds its item to the controller only once the item has passed its checks. LoadContext is passed
// through all readers and carries the error, with Step objects marking the key or index being
// read. Unknown keys are refused too, so a misspelt optional key is not silently ignored.
bool onlyKeys(const json& j, std::initializer_list<std::string_view> allowed, LoadContext& ctx) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
        std::string names;
        for (auto a : allowed) names += (names.empty() ? "" : ", ") + std::string(a);
        LoadContext::Step step(ctx, it.key());
        return ctx.fail(fmt::format("unknown key (expected one of {})", names));
    }
    return true;
}

// A present value must be a non-empty string. When an optional key is missing, `out` keeps what
// the caller put there.
bool readString(const json& j, std::string_view key, std::string& out, LoadContext& ctx, bool required = true) {
    auto it = j.find(key);
    if (it == j.end()) return required ? ctx.fail(fmt::format("missing \"{}\"", key)) : true;
    LoadContext::Step step(ctx, key);
    if (!it->is_string()) return ctx.fail("expected a string");
    out = it->get<std::string>();
    if (out.empty()) return ctx.fail("must not be empty");
    return true;
}

// A missing key is no error and leaves `out` at the caller's default; callers that need the key,
// as for "length" and "time", test for it first.
bool readFloat(const json& j, std::string_view key, float& out, LoadContext& ctx) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    LoadContext::Step step(ctx, key);
    if (!it->is_number()) return ctx.fail("expected a number");
    out = static_cast<float>(it->get<double>());
    // Tested after narrowing, because a value such as 1e39 is finite as a double but not as a
    // float.
    if (!std::isfinite(out)) return ctx.fail("must be a finite number (allowed -3.4e+38 to 3.4e+38)");
    return true;
}

bool readBool(const json& j, std::string_view key, bool& out, LoadContext& ctx) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    LoadContext::Step step(ctx, key);
    if (!it->is_boolean()) return ctx.fail("expected true or false");
    out = it->get<bool>();
    return true;
}

// A missing key yields a shared empty array, so callers simply loop zero times; nullptr means the
// key holds something else and the error is already recorded. Otherwise the pointer leads into
// `j`, which must outlive its use.
const json* arrayOf(const json& j, std::string_view key, LoadContext& ctx) {
    static const json empty = json::array();
    auto it = j.find(key);
    if (it == j.end()) return &empty;
    if (!it->is_array()) {
        LoadContext::Step step(ctx, key);
        ctx.fail("expected an array");
        return nullptr;
    }
    return &*it;
}

const char* typeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

bool readParameter(const json& j, AnimatorController& c, LoadContext& ctx) {
    if (!j.is_object()) return ctx.fail("expected an object");
    if (!onlyKeys(j, {"name", "type", "default"}, ctx)) return false;
    AnimatorParameter p;
    if (!readString(j, "name", p.name, ctx)) return false;
    // Lookups return the first match, so a second parameter of the same name could never be
    // reached.
    if (c.parameterIndex(p.name) >= 0) {
        LoadContext::Step step(ctx, "name");
        return ctx.fail(fmt::format("a second parameter named '{}'", p.name));
    }
    std::string type;
    if (!readString(j, "type", type, ctx)) return false;
    {
        LoadContext::Step step(ctx, "type");
        if (type == "float") p.type = AnimatorParameterType::Float;
        else if (type == "bool") p.type = AnimatorParameterType::Bool;
        else if (type == "trigger") p.type = AnimatorParameterType::Trigger;
        else return ctx.fail(fmt::format("unknown parameter type '{}' (expected float, bool or trigger)", type));
    }
    // Read after the type, which decides what JSON value is accepted. Without the key the
    // parameter keeps its initial default value.
    if (auto it = j.find("default"); it != j.end()) {
        LoadContext::Step step(ctx, "default");
        switch (p.type) {
            case AnimatorParameterType::Float:
                if (!it->is_number()) return ctx.fail("expected a number");
                p.defaultValue = static_cast<float>(it->get<double>());
                if (!std::isfinite(p.defaultValue)) return ctx.fail("must be a finite number (allowed -3.4e+38 to 3.4e+38)");
                break;
            case AnimatorParameterType::Bool:
                if (!it->is_boolean()) return ctx.fail("expected true or false");
                // Bools share the float field as 1 or 0, the form in which the Animator holds its
                // values.
                p.defaultValue = it->get<bool>() ? 1.0f : 0.0f;
                break;
            case AnimatorParameterType::Trigger: return ctx.fail("a trigger has no default");
        }
    }
    c.parameters.push_back(std::move(p));
    return true;
}

// Reads one state with its events. The state joins c.states only at the end, so the duplicate
// check compares it with earlier states alone, and a state refused halfway is never added.
bool readState(const json& j, AnimatorController& c, LoadContext& ctx) {
    if (!j.is_object()) return ctx.fail("expected an object");
    if (!onlyKeys(j, {"name", "length", "loop", "speed", "speedParameter", "events", "clip"}, ctx)) return false;
    AnimatorState s;
    if (!readString(j, "name", s.name, ctx)) return false;
    if (j.contains("clip") && !readString(j, "clip", s.clip, ctx)) return false;
    if (c.stateIndex(s.name) >= 0) {
        LoadContext::Step step(ctx, "name");
        return ctx.fail(fmt::format("a second state named '{}'", s.name));
    }
    if (!j.contains("length")) return ctx.fail("missing \"length\"");
    if (!readFloat(j, "length", s.length, ctx)) return false;
    // The Animator divides by the length for normalized time, exit times and loop passes, so zero
    // must not get through.
    if (!(s.length > 0)) {
        LoadContext::Step step(ctx, "length");
        return ctx.fail("must be greater than 0 seconds");
    }
    if (!readBool(j, "loop", s.loop, ctx) || !readFloat(j, "speed", s.speed, ctx)) return false;
    if (j.contains("speedParameter")) {
        std::string name;
        if (!readString(j, "speedParameter", name, ctx)) return false;
        LoadContext::Step step(ctx, "speedParameter");
        // Kept as an index, which works because all parameters have been read by now. It must be a
        // float because rateOf() multiplies the play rate by its value.
        s.speedParameter = c.parameterIndex(name);
        if (s.speedParameter < 0) return ctx.fail(fmt::format("no parameter named '{}'", name));
        if (c.parameters[s.speedParameter].type != AnimatorParameterType::Float)
            return ctx.fail(
                fmt::format("'{}' is a {}, not a float", name, typeName(c.parameters[s.speedParameter].type)));
    }
    const json* events = arrayOf(j, "events", ctx);
    if (!events) return false;
    LoadContext::Step eventsStep(ctx, "events");
    for (std::size_t i = 0; i < events->size(); ++i) {
        LoadContext::Step step(ctx, i);
        const json& e = (*events)[i];
        if (!e.is_object()) return ctx.fail("expected an object");
        if (!onlyKeys(e, {"name", "time"}, ctx)) return false;
        AnimatorEvent ev;
        if (!readString(e, "name", ev.name, ctx)) return false;
        if (!e.contains("time")) return ctx.fail("missing \"time\"");
        if (!readFloat(e, "time", ev.time, ctx)) return false;
        // Both ends are allowed: in a clip of 1.2 s an event at 1.2 is accepted and one at 1.3 is
        // refused.
        if (ev.time < 0 || ev.time > s.length) {
            LoadContext::Step t(ctx, "time");
            return ctx.fail(fmt::format("{} s lies outside the clip (0 to {} s)", ev.time, s.length));
        }
        // Put together once at load; dispatchEvents() hands out a pointer to this text, which
        // stays valid as long as the controller does.
        ev.label = "animation event " + ev.name;
        s.events.push_back(std::move(ev));
    }
    // Events at the same time keep their order in the file: a at 0.5, b at 0.2 and c at 0.5 become
    // b, a, c. The Animator collects them in this order within a pass.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const AnimatorEvent& a, const AnimatorEvent& b) { return a.time < b.time; });
    c.states.push_back(std::move(s));
    return true;
}

// The parameter's type decides which keys are allowed and which mode results: a trigger takes no
// comparison, a bool takes "equals", a float takes one bound. The parameter must already be in
// `c`.
bool readCondition(const json& j, AnimatorCondition& out, const AnimatorController& c, LoadContext& ctx) {
    if (!j.is_object()) return ctx.fail("expected an object");
    if (!onlyKeys(j, {"parameter", "equals", "greater", "less"}, ctx)) return false;
    std::string name;
    if (!readString(j, "parameter", name, ctx)) return false;
    out.parameter = c.parameterIndex(name);
    if (out.parameter < 0) {
        LoadContext::Step step(ctx, "parameter");
        return ctx.fail(fmt::format("no parameter named '{}'", name));
    }
    const auto type = c.parameters[out.parameter].type;
    const bool hasEquals = j.contains("equals"), hasGreater = j.contains("greater"), hasLess = j.contains("less");
    switch (type) {
        case AnimatorParameterType::Trigger:
            if (hasEquals || hasGreater || hasLess)
                return ctx.fail(fmt::format("'{}' is a trigger: give only \"parameter\"", name));
            out.mode = AnimatorCondition::Mode::Trigger;
            return true;
        case AnimatorParameterType::Bool: {
            if (!hasEquals || hasGreater || hasLess)
                return ctx.fail(fmt::format("'{}' is a bool: give \"equals\": true or false", name));
            bool v = true;
            if (!readBool(j, "equals", v, ctx)) return false;
            out.mode = v ? AnimatorCondition::Mode::IfTrue : AnimatorCondition::Mode::IfFalse;
            return true;
        }
        case AnimatorParameterType::Float:
            // hasGreater == hasLess is true when both or neither are given. A range therefore
            // takes two conditions on the same parameter, say greater 0.2 in one and less 0.8 in
            // the other, as all conditions must hold together.
            if (hasEquals || hasGreater == hasLess)
                return ctx.fail(fmt::format("'{}' is a float: give one of \"greater\" or \"less\"", name));
            out.mode = hasGreater ? AnimatorCondition::Mode::Greater : AnimatorCondition::Mode::Less;
            return readFloat(j, hasGreater ? "greater" : "less", out.threshold, ctx);
    }
    return false;
}

// Reads one transition and files its index under the state it leaves, or under the any-state list.
// All states must have been read, since both ends are stored as indices.
bool readTransition(const json& j, AnimatorController& c, LoadContext& ctx) {
    if (!j.is_object()) return ctx.fail("expected an object");
    if (!onlyKeys(j, {"from", "to", "conditions", "exitTime", "duration", "toSelf"}, ctx)) return false;
    AnimatorTransition t;
    std::string from, to;
    if (!readString(j, "from", from, ctx) || !readString(j, "to", to, ctx)) return false;
    // For "*" t.from is left untouched; further down, a negative t.from is what marks a transition
    // from any state.
    if (from != "*") {
        t.from = c.stateIndex(from);
        if (t.from < 0) {
            LoadContext::Step step(ctx, "from");
            return ctx.fail(fmt::format("no state named '{}' (\"*\" means any state)", from));
        }
    }
    t.to = c.stateIndex(to);
    if (t.to < 0) {
        LoadContext::Step step(ctx, "to");
        return ctx.fail(fmt::format("no state named '{}'", to));
    }
    if (j.contains("exitTime")) {
        // A flag apart from the value, because an exit time of 0 is legal and differs from having
        // none: it is reached at once, but as an any-state transition it still waits for a running
        // crossfade.
        t.hasExitTime = true;
        if (!readFloat(j, "exitTime", t.exitTime, ctx)) return false;
        if (t.exitTime < 0) {
            LoadContext::Step step(ctx, "exitTime");
            return ctx.fail("must not be negative");
        }
    }
    if (!readFloat(j, "duration", t.duration, ctx)) return false;
    if (t.duration < 0) {
        LoadContext::Step step(ctx, "duration");
        return ctx.fail("must not be negative");
    }
    if (!readBool(j, "toSelf", t.toSelf, ctx)) return false;
    // Tests for the key, not its value, so even "toSelf": false is refused on a transition from a
    // named state. takeTransitions() looks at the flag only for transitions from any state.
    if (j.contains("toSelf") && t.from >= 0) {
        LoadContext::Step step(ctx, "toSelf");
        return ctx.fail("only transitions from any state (\"*\") take \"toSelf\"");
    }
    const json* conditions = arrayOf(j, "conditions", ctx);
    if (!conditions) return false;
    {
        LoadContext::Step step(ctx, "conditions");
        for (std::size_t i = 0; i < conditions->size(); ++i) {
            LoadContext::Step item(ctx, i);
            AnimatorCondition cond;
            if (!readCondition((*conditions)[i], cond, c, ctx)) return false;
            t.conditions.push_back(cond);
        }
    }
    if (t.conditions.empty() && !t.hasExitTime)
        return ctx.fail("a transition needs conditions or an exit time, or it would be taken every frame");
    // The index the transition will have once it is appended below. File order is kept in each
    // list and serves as priority, since the Animator takes the first match. With idle to run, *
    // to die and idle to jump in the file, idle gets 0 and 2 and the any-state list gets 1, which
    // is tried first.
    const int index = static_cast<int>(c.transitions.size());
    if (t.from < 0)
        c.anyStateTransitions.push_back(index);
    else
        c.states[t.from].transitions.push_back(index);
    c.transitions.push_back(std::move(t));
    return true;
}

}  // namespace

// Exact match by linear search, -1 when absent. The readers use it both to resolve references and
// to find duplicates, so -1 is not always an error.
int AnimatorController::stateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::parameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Lists each event name once, in order of first appearance, so checkEventHandlers() looks for a
// handler once per name even when several states raise the same event.
std::vector<std::string> AnimatorController::eventNames() const {
    std::vector<std::string> out;
    for (auto& s : states)
        for (auto& e : s.events)
            if (std::find(out.begin(), out.end(), e.name) == out.end()) out.push_back(e.name);
    return out;
}

// Returns the finished controller, or nullptr with `error` set; a partly filled controller is
// dropped and never reaches the caller. `name` becomes the controller's path, which the Animator's
// warnings quote.
std::shared_ptr<AnimatorController> AnimatorController::fromJson(const nlohmann::json& j, const std::string& name,
                                                                 std::string& error) {
    LoadContext ctx(name, nullptr);
    auto c = std::make_shared<AnimatorController>();
    auto refuse = [&]() -> std::shared_ptr<AnimatorController> {
        error = ctx.error();
        return nullptr;
    };
    if (!j.is_object()) {
        ctx.fail("expected an object with \"parameters\", \"states\" and \"transitions\"");
        return refuse();
    }
    if (!onlyKeys(j, {"parameters", "states", "defaultState", "transitions"}, ctx)) return refuse();
    // Parameters first, then states, then transitions: each refers only to what precedes it.
    const json* params = arrayOf(j, "parameters", ctx);
    if (!params) return refuse();
    {
        LoadContext::Step step(ctx, "parameters");
        for (std::size_t i = 0; i < params->size(); ++i) {
            LoadContext::Step item(ctx, i);
            if (!readParameter((*params)[i], *c, ctx)) return refuse();
        }
    }
    // Tested apart because arrayOf() treats a missing key as an empty array, which would give the
    // message about needing at least one state instead.
    if (!j.contains("states")) {
        ctx.fail("missing \"states\"");
        return refuse();
    }
    const json* states = arrayOf(j, "states", ctx);
    if (!states) return refuse();
    {
        LoadContext::Step step(ctx, "states");
        if (states->empty()) {
            ctx.fail("an animator needs at least one state");
            return refuse();
        }
        for (std::size_t i = 0; i < states->size(); ++i) {
            LoadContext::Step item(ctx, i);
            if (!readState((*states)[i], *c, ctx)) return refuse();
        }
    }
    // Can only be resolved now that the states are known. Without the key, the controller's
    // initial defaultState stands.
    if (j.contains("defaultState")) {
        std::string def;
        if (!readString(j, "defaultState", def, ctx)) return refuse();
        c->defaultState = c->stateIndex(def);
        if (c->defaultState < 0) {
            LoadContext::Step step(ctx, "defaultState");
            ctx.fail(fmt::format("no state named '{}'", def));
            return refuse();
        }
    }
    const json* transitions = arrayOf(j, "transitions", ctx);
    if (!transitions) return refuse();
    {
        LoadContext::Step step(ctx, "transitions");
        for (std::size_t i = 0; i < transitions->size(); ++i) {
            LoadContext::Step item(ctx, i);
            if (!readTransition((*transitions)[i], *c, ctx)) return refuse();
        }
    }
    c->path = name;
    return c;
}

// `file` is what gets read, while `path` is the name used in error messages and stored in the
// controller. If reading fails, the error is the one readJsonFile() was given to fill.
std::shared_ptr<AnimatorController> AnimatorController::loadAsset(Assets&, const std::string& path,
                                                                  const std::filesystem::path& file,
                                                                  std::string& error) {
    auto j = readJsonFile(file, path, error);
    if (!j) return nullptr;
    return fromJson(*j, path, error);
}
