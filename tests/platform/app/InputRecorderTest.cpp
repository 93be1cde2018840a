// tests/platform/app/InputRecorderTest.cpp — recording the input fed between frames as a script
// that replays to the same frames.
#include "platform/app/InputRecorder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "platform/input/Input.h"

namespace {

struct Recording {
    double clock = 0;
    InputRecorder recorder{[this] { return clock; }};
    Input input;
    Recording() { input.setRecorder(&recorder); }
    /// One frame: its own components feed during it, then the clock moves on.
    void frame(const std::function<void(Input&)>& during = {}) {
        input.beginFrame();
        if (during) during(input);
        input.endFrame();
        clock += 1.0 / 60.0;
    }
};

/// What a frame sees of the input: one line per frame.
std::string seen(const Input& in) {
    std::ostringstream s;
    s << in.getButtonDown("Shoot") << in.getButton("Shoot") << in.getButtonUp("Shoot") << in.getButtonDown("Fire2")
      << " " << in.getAxis("Horizontal") << " " << in.getKey(Key::R) << in.getMouseButton(1) << " "
      << in.mousePosition().x;
    return s.str();
}

}  // namespace

TEST(InputRecorder, RecordsChangesFedBetweenFramesAndReplaysToTheSameFrames) {
    Recording r;
    // Frame by frame, what a host or a bot feeds before each frame.
    const std::vector<std::function<void(Input&)>> feeds = {
        [](Input& in) { in.setRepeatWhileHeld("Fire2", true); in.setAxis("Horizontal", 0.5f); },
        [](Input& in) { in.tapButton("Shoot"); in.setAxis("Horizontal", 0.5f); in.setKey(Key::R, true); },
        [](Input& in) { in.pressButton("Fire2"); in.pressButton("Fire2"); in.setMousePosition({10, 20}); },
        [](Input& in) { in.setMouseButton(1, true); in.setAxis("Horizontal", -0.0f); },
        [](Input& in) { in.releaseAll(); },
        [](Input&) {},
    };
    std::vector<std::string> live;
    for (const auto& feed : feeds) {
        feed(r.input);
        // An on-screen control the frame itself presses is not the outside world's input.
        r.frame([](Input& in) { in.pressButton("Jump"); });
        live.push_back(seen(r.input));
    }
    // Feeding a value already fed is no event: 0.5 twice and Fire2 twice are one event each.
    EXPECT_EQ(r.recorder.events().size(), 9u);
    for (const auto& e : r.recorder.events()) EXPECT_NE(e.name, "Jump");

    const std::string path = testing::TempDir() + "recorded.json";
    std::string error;
    ASSERT_TRUE(r.recorder.save(path, error)) << error;
    auto script = InputScript::load(path, error);
    ASSERT_TRUE(script) << error;
    Input replay;
    double clock = 0;
    for (std::size_t f = 0; f < feeds.size(); ++f) {
        script->apply(clock, replay);
        replay.beginFrame();
        replay.endFrame();
        EXPECT_EQ(seen(replay), live[f]) << "frame " << f;
        clock += 1.0 / 60.0;
    }
    EXPECT_TRUE(script->finished());
}
