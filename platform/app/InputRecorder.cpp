// platform/app/InputRecorder.cpp
#include "platform/app/InputRecorder.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

// Appends an event stamped with the clock's time, or 0 when no clock was given. The reference
// points into m_events, so it holds only until the next add; callers fill in their fields at once,
// and fields they don't set keep the defaults of Event.
InputScript::Event& InputRecorder::add(InputScript::Event::Kind kind) {
    InputScript::Event& e = m_events.emplace_back();
    e.t = m_clock ? m_clock() : 0.0;
    e.kind = kind;
    return e;
}

void InputRecorder::button(std::string_view name, Action action) {
    InputScript::Event& e = add(InputScript::Event::Kind::Button);
    e.name = std::string(name);
    e.action = action;
}

void InputRecorder::axis(std::string_view name, float value) {
    InputScript::Event& e = add(InputScript::Event::Kind::Axis);
    e.name = std::string(name);
    e.value = value;
}

// A key that goes down and up between two frames becomes a press and a release with equal t; the
// stable sort in fromJson keeps them in that order on replay.
void InputRecorder::key(Key key, bool held) {
    InputScript::Event& e = add(InputScript::Event::Kind::Key);
    e.key = key;
    e.action = held ? Action::Press : Action::Release;
}

void InputRecorder::mouse(int button, bool held) {
    InputScript::Event& e = add(InputScript::Event::Kind::Mouse);
    e.mouseButton = button;
    e.action = held ? Action::Press : Action::Release;
}

void InputRecorder::pointer(Vec2 position) { add(InputScript::Event::Kind::Pointer).pointer = position; }

void InputRecorder::releaseAll() { add(InputScript::Event::Kind::ReleaseAll); }

// The option is stored as it came; toJson decides whether it is written as an index, as "close" or
// not at all.
void InputRecorder::click(std::string_view objectPath, int option) {
    InputScript::Event& e = add(InputScript::Event::Kind::Click);
    e.name = std::string(objectPath);
    e.option = option;
}

bool InputRecorder::save(const std::string& path, std::string& error) const {
    const std::string temp = path + ".part";
    {
        // The inner scope closes the stream before the rename, since Windows does not rename a
        // file that is still open this way.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // One event a line: a recording reads (and diffs) as a list of what happened.
        out << "{\"events\": [";
        bool first = true;
        for (const nlohmann::ordered_json& e : InputScript::toJson(m_events)) {
            // The separator goes before each event, so there is no trailing comma and an empty
            // recording still gives a valid empty array.
            out << (first ? "\n  " : ",\n  ") << e.dump();
            first = false;
        }
        out << "\n]}\n";
        // Pushes buffered text out now, so that a full disk shows in the stream's state tested
        // next and not only when the stream closes, after the test.
        out.flush();
        if (!out) {
            error = fmt::format("{}: cannot be written: {}", path, std::strerror(errno));
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = fmt::format("{}: cannot be written: {}", path, std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
