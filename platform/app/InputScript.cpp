// platform/app/InputScript.cpp
#include "platform/app/InputScript.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/scene/JsonFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <fstream>
#include <sstream>
#include <string_view>

namespace {

// Frame times are sums of float steps: an event at t = 1.5 must still fire on the frame whose
// clock reads 1.4999999.
constexpr double kTimeTolerance = 1e-6;

// The fields that choose an event's kind. Their order only decides which name comes first in the
// "has both" message. A name added here also needs a branch of its own in parseEvent, whose last
// else takes whatever is left as a pointer.
constexpr std::string_view kKindFields[] = {"button", "axis", "key", "mouse", "pointer", "click", "releaseAll"};

// Builds the one-line error for the parse functions. It holds references to the caller's file name
// and error string, so it must not outlive them; fail() returns false so that a check can report
// and leave in one statement.
struct Checker {
    const std::string& file;
    std::string& error;

    bool fail(std::string_view path, std::string_view what) {
        error = fmt::format("{}: {}: {}", file, path, what);
        return false;
    }
};

/// A number that a float holds without becoming infinite.
bool fitsFloat(const nlohmann::json& v) { return std::fabs(v.get<double>()) <= double(std::numeric_limits<float>::max()); }

// Sets action only when the text matches. "repeat" and "once" are accepted only with button set,
// so a key or mouse event that uses them fails with the shorter list of expected words.
bool parseAction(Checker& check, const nlohmann::json& event, const std::string& path,
                 InputScript::Event::Action& action, bool button = false) {
    const auto it = event.find("action");
    const char* expected = button ? "\"tap\", \"press\" or \"release\" (or \"repeat\" or \"once\" for a button)"
                                  : "\"tap\", \"press\" or \"release\"";
    if (it == event.end()) return check.fail(path + "/action", fmt::format("missing ({})", expected));
    // get_ptr gives null when the value is not a string, so a number or an object ends in the last
    // else as an ordinary error and throws nothing.
    const std::string* text = it->get_ptr<const std::string*>();
    using Action = InputScript::Event::Action;
    if (text && *text == "tap") action = Action::Tap;
    else if (text && *text == "press") action = Action::Press;
    else if (text && *text == "release") action = Action::Release;
    else if (button && text && *text == "repeat") action = Action::Repeat;
    else if (button && text && *text == "once") action = Action::Once;
    else return check.fail(path + "/action", fmt::format("expected {}", expected));
    return true;
}

// Checks in a fixed order and stops at the first error: time, kind, the kind's own fields, then
// unknown fields. On false, out may be partly filled, and fromJson drops the whole script. Fields
// that belong to other kinds keep their defaults.
bool parseEvent(Checker& check, const nlohmann::json& event, const std::string& path, InputScript::Event& out) {
    using Kind = InputScript::Event::Kind;
    if (!event.is_object()) return check.fail(path, "expected an event object");

    const auto t = event.find("t");
    if (t == event.end()) return check.fail(path + "/t", "missing (seconds since the run started)");
    // The type test must come first, because get<double> throws on a value that is not a number or
    // boolean.
    if (!t->is_number() || t->get<double>() < 0.0) return check.fail(path + "/t", "expected a number of seconds >= 0");
    out.t = t->get<double>();

    std::string_view kind;
    // The loop goes on after a match to catch a second kind: with both "key" and "mouse" present,
    // kind becomes "key" and the pass at "mouse" reports the pair.
    for (std::string_view candidate : kKindFields) {
        if (!event.contains(candidate)) continue;
        if (!kind.empty()) {
            return check.fail(path, fmt::format("has both \"{}\" and \"{}\"; an event does one thing", kind, candidate));
        }
        kind = candidate;
    }
    if (kind.empty())
        return check.fail(path, "expected one of \"button\", \"axis\", \"key\", \"mouse\", \"pointer\" or \"click\" (or \"releaseAll\": true)");

    // Besides "t", the kind field and "comment", an event takes at most this one field.
    std::string_view extraField;
    // at() cannot throw here, since the loop above took kind from a field the event contains.
    const nlohmann::json& subject = event.at(std::string(kind));
    const std::string subjectPath = fmt::format("{}/{}", path, kind);
    if (kind == "button") {
        out.kind = Kind::Button;
        extraField = "action";
        if (!subject.is_string() || subject.get_ref<const std::string&>().empty()) {
            return check.fail(subjectPath, "expected a button name");
        }
        out.name = subject.get<std::string>();
        if (!parseAction(check, event, path, out.action, /*button=*/true)) return false;
    } else if (kind == "releaseAll") {
        out.kind = Kind::ReleaseAll;
        // "releaseAll": false is refused too, because replaying it as an event would release
        // everything in spite of the false.
        if (!subject.is_boolean() || !subject.get<bool>()) return check.fail(subjectPath, "expected true");
    } else if (kind == "key") {
        out.kind = Kind::Key;
        extraField = "action";
        if (!subject.is_string()) return check.fail(subjectPath, "expected a key name such as \"Alpha1\" or \"Space\"");
        const std::optional<Key> key = keyFromName(subject.get_ref<const std::string&>());
        if (!key) return check.fail(subjectPath, fmt::format("unknown key \"{}\"", clipForError(subject.get_ref<const std::string&>())));
        out.key = *key;
        if (!parseAction(check, event, path, out.action)) return false;
    } else if (kind == "mouse") {
        out.kind = Kind::Mouse;
        extraField = "action";
        // The range is tested in 64 bits before the value is narrowed to int below. Otherwise
        // 4294967296 would typically shrink to 0 and pass as the left button.
        if (!subject.is_number_integer() || subject.get<int64_t>() < 0 ||
            subject.get<int64_t>() >= Input::kMouseButtonCount) {
            return check.fail(subjectPath, fmt::format("expected a pointer button 0 to {} (0 left, 1 right, 2 middle)",
                                                       Input::kMouseButtonCount - 1));
        }
        out.mouseButton = subject.get<int>();
        if (!parseAction(check, event, path, out.action)) return false;
    } else if (kind == "axis") {
        out.kind = Kind::Axis;
        extraField = "value";
        if (!subject.is_string() || subject.get_ref<const std::string&>().empty()) {
            return check.fail(subjectPath, "expected an axis name");
        }
        out.name = subject.get<std::string>();
        const auto value = event.find("value");
        if (value == event.end()) return check.fail(path + "/value", "missing (the axis value)");
        // 1e39 is a valid JSON number and a finite double but too large for a float, so it is
        // refused here instead of reaching the axis as infinity.
        if (!value->is_number() || !fitsFloat(*value))
            return check.fail(path + "/value", "expected a number (allowed -3.4e+38 to 3.4e+38)");
        out.value = value->get<float>();
    } else if (kind == "click") {
        out.kind = Kind::Click;
        if (!subject.is_string() || subject.get_ref<const std::string&>().empty()) {
            return check.fail(subjectPath, "expected the object path of an interface element");
        }
        out.name = subject.get<std::string>();
        extraField = "option";
        // Without the field, out.option keeps its default, kClick, which makes a plain click.
        if (const auto option = event.find("option"); option != event.end()) {
            // Indices run from 0 to 1048575; the 64-bit test keeps the narrowing to int in range.
            // Negative numbers are refused, so a script can ask for a closed list only through the
            // word "close".
            if (option->is_number_integer() && option->get<int64_t>() >= 0 && option->get<int64_t>() < (1 << 20))
                out.option = option->get<int>();
            else if (option->is_string() && option->get_ref<const std::string&>() == "close")
                out.option = ElementClick::kCloseList;
            else
                return check.fail(path + "/option", "expected the index of a dropdown's option (0 up) or \"close\"");
        }
    } else {
        out.kind = Kind::Pointer;
        // The order of the tests matters: indexing a const array past its end is undefined, so the
        // size is settled before subject[0] and subject[1] are read.
        if (!subject.is_array() || subject.size() != 2 || !subject[0].is_number() || !subject[1].is_number() ||
            !fitsFloat(subject[0]) || !fitsFloat(subject[1])) {
            return check.fail(subjectPath, "expected [x, y] in window pixels");
        }
        out.pointer = {subject[0].get<float>(), subject[1].get<float>()};
    }

    // The second pass over the fields finds those nobody read, such as a "value" on a button
    // event. It runs after the kind's own checks, so a misspelt "acton" on a key event is reported
    // as a missing "action", not as an unknown field.
    for (const auto& [field, value] : event.items()) {
        if (field == "comment") {
            if (!value.is_string()) return check.fail(path + "/comment", "expected a string");
            continue;
        }
        if (field == "t" || field == kind || (!extraField.empty() && field == extraField)) continue;
        const std::string takes = extraField.empty() ? fmt::format("t and {}", kind)
                                                     : fmt::format("t, {} and {}", kind, extraField);
        return check.fail(fmt::format("{}/{}", path, clipForError(field)),
                          fmt::format("unknown field (a {} event takes {})", kind, takes));
    }
    return true;
}

}  // namespace

// Reads the whole file into memory, parses it and leaves all checks of the content to fromJson.
// path doubles as the file name in error texts.
std::optional<InputScript> InputScript::load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = fmt::format("{}: cannot open the file", path);
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    auto document = parseJsonText(text.str(), path, error);
    if (!document) {
        // Input scripts have always named a syntax error as "file: line L, column C: ...".
        const std::string syntax = path + ": /: syntax error at ";
        if (error.rfind(syntax, 0) == 0) error = path + ": " + error.substr(syntax.size());
        return std::nullopt;
    }
    return fromJson(*document, path, error);
}

// All or nothing: the first bad field or event ends the read with error set, and no partly read
// script is returned. The result is sorted by time, which apply and duration rely on.
std::optional<InputScript> InputScript::fromJson(const nlohmann::json& document, const std::string& fileName,
                                                 std::string& error) {
    Checker check{fileName, error};
    if (!document.is_object()) {
        check.fail("/", "expected an object with an \"events\" array");
        return std::nullopt;
    }
    // Unknown root fields are looked for before "events" itself, so {"event": []} is reported as
    // an unknown field, which points at the misspelling. A "comment" that is not a string ends
    // here as well.
    for (const auto& [field, value] : document.items()) {
        if (field == "events" || (field == "comment" && value.is_string())) continue;
        check.fail(std::string(1, '/').append(clipForError(field)), field == "comment" ? "expected a string" : "unknown field (expected \"events\")");
        return std::nullopt;
    }
    const auto events = document.find("events");
    if (events == document.end()) {
        check.fail("/events", "missing (the array of input events)");
        return std::nullopt;
    }
    if (!events->is_array()) {
        check.fail("/events", "expected an array of input events");
        return std::nullopt;
    }

    InputScript script;
    script.m_events.reserve(events->size());
    bool warnedOrder = false;
    for (size_t i = 0; i < events->size(); ++i) {
        Event event;
        if (!parseEvent(check, (*events)[i], fmt::format("/events/{}", i), event)) return std::nullopt;
        // Out of order still replays (sorted below), but it is most often a slip in a hand-edited
        // script: say so once, for the first such event.
        if (!script.m_events.empty() && event.t < script.m_events.back().t && !warnedOrder) {
            Log::warning(fmt::format("{}: /events/{}/t: {} s comes before the {} s of the event above; events run "
                                     "in time order",
                                     fileName, i, event.t, script.m_events.back().t));
            warnedOrder = true;
        }
        script.m_events.push_back(std::move(event));
    }
    // The sort must be stable: a press and a release of one button at the same t have to stay in
    // file order, or the button could end up held.
    std::stable_sort(script.m_events.begin(), script.m_events.end(),
                     [](const Event& a, const Event& b) { return a.t < b.t; });
    return script;
}

// m_next marks the first event not fed yet and only moves forward here, so no event is fed twice
// until rewind. As the events are sorted, the loop can stop at the first one still to come; a long
// frame gets all the events it passed over, in order.
void InputScript::apply(double unscaledTime, Input& input) {
    using Kind = Event::Kind;
    using Action = Event::Action;
    while (m_next < m_events.size() && m_events[m_next].t <= unscaledTime + kTimeTolerance) {
        const Event& event = m_events[m_next++];
        switch (event.kind) {
            case Kind::Button:
                // "repeat" and "once" only switch how the button reports while held; they neither
                // press nor release it. What remains for the last else is press or release.
                if (event.action == Action::Tap) input.tapButton(event.name);
                else if (event.action == Action::Repeat || event.action == Action::Once)
                    input.setRepeatWhileHeld(event.name, event.action == Action::Repeat);
                else input.setButton(event.name, event.action == Action::Press);
                break;
            case Kind::ReleaseAll:
                input.releaseAll();
                break;
            case Kind::Key:
                // A key tap is fed as down and then up within one call. The order matters:
                // swapped, the key would stay held.
                if (event.action == Action::Tap) {
                    input.setKey(event.key, true);
                    input.setKey(event.key, false);
                } else {
                    input.setKey(event.key, event.action == Action::Press);
                }
                break;
            case Kind::Mouse:
                if (event.action == Action::Tap) {
                    input.setMouseButton(event.mouseButton, true);
                    input.setMouseButton(event.mouseButton, false);
                } else {
                    input.setMouseButton(event.mouseButton, event.action == Action::Press);
                }
                break;
            case Kind::Axis:
                input.setAxis(event.name, event.value);
                break;
            case Kind::Pointer:
                input.setMousePosition(event.pointer);
                break;
            case Kind::Click:
                input.clickElement(event.name, event.option);
                break;
        }
    }
}

// Writes only the fields parseEvent accepts for each kind, since any extra one would make the file
// fail when it is read back. Events stay in the order given; sorting is left to fromJson.
nlohmann::ordered_json InputScript::toJson(const std::vector<Event>& events) {
    using Kind = Event::Kind;
    // Indexed by the numeric value of Action, so the words must stand in the order in which
    // ButtonFeed declares its values.
    static constexpr const char* kActions[] = {"tap", "press", "release", "repeat", "once"};
    // Made an array explicitly, because a default-made JSON value is null and an empty event list
    // has to come out as [].
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Event& e : events) {
        // Keys in the order people write them: the time first.
        nlohmann::ordered_json j;
        j["t"] = e.t;
        switch (e.kind) {
            case Kind::Button: j["button"] = e.name; j["action"] = kActions[int(e.action)]; break;
            case Kind::Key: j["key"] = std::string(keyName(e.key)); j["action"] = kActions[int(e.action)]; break;
            case Kind::Mouse: j["mouse"] = e.mouseButton; j["action"] = kActions[int(e.action)]; break;
            // Widening a float to double is exact, so narrowing it again in parseEvent gives back
            // the same float, even where the text looks long: 0.1f is written as
            // 0.10000000149011612.
            case Kind::Axis: j["axis"] = e.name; j["value"] = double(e.value); break;
            case Kind::Pointer: j["pointer"] = {double(e.pointer.x), double(e.pointer.y)}; break;
            case Kind::ReleaseAll: j["releaseAll"] = true; break;
            case Kind::Click:
                j["click"] = e.name;
                // "close" is tested first, then indices from 0 up. Any other value writes no
                // option, and reading the event back then leaves it at kClick.
                if (e.option == ElementClick::kCloseList) j["option"] = "close";
                else if (e.option >= 0) j["option"] = e.option;
                break;
        }
        out.push_back(std::move(j));
    }
    return out;
}
