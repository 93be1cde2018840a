// platform/app/InputRecorder.h — writes down the input a run receives, as an input script that
// `--input` replays (`--record FILE`).
//
// Input passes it every feed made between frames, whoever makes it: the window's devices, the
// autopilot, a script being replayed. Each event carries the run's unscaled clock at the moment
// it was fed, which is the clock the replay compares event times with before the same frame, so a
// replay feeds each event just before the frame that first saw it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/InputScript.h"

class InputRecorder final : public InputFeedListener {
public:
    using Action = InputScript::Event::Action;
    static constexpr Action Tap = Action::Tap, Press = Action::Press, Release = Action::Release,
                            Repeat = Action::Repeat, Once = Action::Once;

    /// `clock` gives the seconds of unscaled time the run has played (the time events are stamped with).
    explicit InputRecorder(std::function<double()> clock) : m_clock(std::move(clock)) {}

    void button(std::string_view name, Action action) override;
    void axis(std::string_view name, float value) override;
    void key(Key key, bool held) override;
    void mouse(int button, bool held) override;
    void pointer(Vec2 position) override;
    void releaseAll() override;
    void click(std::string_view objectPath, int option) override;

    const std::vector<InputScript::Event>& events() const { return m_events; }
    /// Writes the script to `path` (through a temporary file, so a failed write leaves no half
    /// script); false with `error` as one line.
    bool save(const std::string& path, std::string& error) const;

private:
    InputScript::Event& add(InputScript::Event::Kind kind);

    std::function<double()> m_clock;
    std::vector<InputScript::Event> m_events;
};
