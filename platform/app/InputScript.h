// platform/app/InputScript.h — a timeline of input events read from JSON, replayed into an Input
// for headless runs (`--input FILE`) and tests.
//
// File format:
//
//   {
//     "events": [
//       {"t": 1.5, "button": "Jump", "action": "tap"},
//       {"t": 2.0, "axis": "Horizontal", "value": 1.0},
//       {"t": 3.0, "key": "Alpha1", "action": "press"},
//       {"t": 4,   "mouse": 0, "action": "release"},
//       {"t": 5,   "pointer": [320, 240]},
//       {"t": 6,   "click": "Menu/MainButtons/StartGame"},
//       {"t": 7,   "button": "Fire2", "action": "repeat"},
//       {"t": 8,   "releaseAll": true}
//     ]
//   }
//
// - "t": seconds of unscaled time since the run started (>= 0). Events run in time order; events
//   with equal t run in file order.
// - Exactly one of "button" (virtual button name), "key" (a Key name such as "Alpha1", "Space",
//   "F1"; case-sensitive), "mouse" (pointer button 0 left, 1 right, 2 middle, up to 4) — each with
//   "action": "tap" (down for one frame), "press" (held from now) or "release" —, "axis" (name)
//   with "value" (number; the axis keeps it until set again), "pointer": [x, y] in the interface's
//   pixels (1280 × 720 headless and on any 16:9 window),
//   "click": the path of an interface element to click (a button, or a dropdown's box), wherever
//   the layout puts it, with an optional "option": an index (that option of a dropdown picked) or
//   "close" (the dropdown's open list closed),
//   or "releaseAll": true (every button, key and axis let go, as when the window loses focus).
//   A button also takes "action": "repeat" (from now on it reports went-down on every frame it is
//   held) or "once" (back to the first frame only).
// - A "comment" string is allowed on the root and on any event; any other field is an error, so
//   that a misspelt field cannot silently do nothing.
//
// Errors read `file: json-pointer: what is wrong`, e.g.
// `input.json: /events/3/action: expected "tap", "press" or "release"`; a JSON syntax error gives
// `file: line L, column C: ...`.
#pragma once
#include "platform/input/Input.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class InputScript {
public:
    struct Event {
        enum class Kind : uint8_t { Button, Axis, Key, Mouse, Pointer, Click, ReleaseAll };
        using Action = ButtonFeed;

        /// Seconds of unscaled time since the run started.
        double t = 0;
        Kind kind = Kind::Button;
        /// For Button, Key and Mouse events.
        Action action = Action::Tap;
        /// Button or axis name; the object path of a click.
        std::string name;
        Key key = Key::Alpha0;
        int mouseButton = 0;
        /// Axis value.
        float value = 0;
        /// Pointer position in window pixels.
        Vec2 pointer;
        /// A click's ElementClick option (kClick: a plain click).
        int option = ElementClick::kClick;
    };

    /// An empty script (already finished).
    InputScript() = default;

    /// Reads and checks the file; on failure returns nothing and sets error (one line).
    static std::optional<InputScript> load(const std::string& path, std::string& error);
    /// Checks an already parsed document; fileName is only used in error texts.
    static std::optional<InputScript> fromJson(const nlohmann::json& document, const std::string& fileName,
                                               std::string& error);
    /// The events as the file's "events" array (what fromJson reads back to the same events).
    static nlohmann::ordered_json toJson(const std::vector<Event>& events);

    /// Feeds input every event with t <= unscaledTime (seconds since the run started) not fed
    /// yet. Call once per frame, before input.beginFrame().
    void apply(double unscaledTime, Input& input);
    /// Every event has been fed.
    bool finished() const { return m_next >= m_events.size(); }
    /// Time of the last event in seconds (0 for an empty script).
    double duration() const { return m_events.empty() ? 0.0 : m_events.back().t; }
    /// Starts the replay over from the first event.
    void rewind() { m_next = 0; }
    /// The events in the order they are applied.
    const std::vector<Event>& events() const { return m_events; }

private:
    std::vector<Event> m_events;
    size_t m_next = 0;
};
