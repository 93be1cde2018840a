// tests/platform/app/InputScriptTest.cpp — reading input scripts and replaying them frame by frame.
#include "platform/app/InputScript.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

// The stream is a temporary, so the text is flushed and the file closed when the statement ends,
// and a caller can load the returned path at once. Binary mode keeps each newline as written, and
// an existing file of the same name is overwritten.
std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Each document here is valid JSON with a wrong shape, so parsing succeeds and the refusal has to
// come from fromJson. Invalid JSON in a row would make parse throw before the script reader is
// reached.
TEST(InputScriptErrors, BadDocumentsAreRefusedWithPathAndReason) {
    struct Case {
        const char* what;
        const char* json;
        // Start of the error text: the source name, the JSON pointer of the offending value, then
        // the reason. Array positions in the pointer count from 0, so /events/1/action is the
        // second event's action.
        const char* expected;
    };
    const Case cases[] = {
        {"bad action", R"({"events": [{"t": 0, "button": "Jump", "action": "tap"}, {"t": 1, "button": "Jump", "action": "hold"}]})",
         R"(input.json: /events/1/action: expected "tap", "press" or "release")"},
        {"missing action", R"({"events": [{"t": 0, "button": "Jump"}]})", "input.json: /events/0/action: missing"},
        {"missing t", R"({"events": [{"button": "Jump", "action": "tap"}]})", "input.json: /events/0/t: missing"},
        {"negative t", R"({"events": [{"t": -1, "button": "Jump", "action": "tap"}]})",
         "input.json: /events/0/t: expected a number of seconds >= 0"},
        {"t as text", R"({"events": [{"t": "1", "button": "Jump", "action": "tap"}]})",
         "input.json: /events/0/t: expected a number"},
        {"unknown key name", R"({"events": [{"t": 0, "key": "Spacebar", "action": "tap"}]})",
         R"(input.json: /events/0/key: unknown key "Spacebar")"},
        {"no kind", R"({"events": [{"t": 0, "action": "tap"}]})",
         R"(input.json: /events/0: expected one of "button", "axis", "key", "mouse", "pointer" or "click")"},
        {"two kinds", R"({"events": [{"t": 0, "button": "Jump", "key": "Space", "action": "tap"}]})",
         R"(input.json: /events/0: has both "button" and "key")"},
        {"misspelt field", R"({"events": [{"t": 0, "button": "Jump", "acton": "tap", "action": "tap"}]})",
         "input.json: /events/0/acton: unknown field (a button event takes t, button and action)"},
        {"axis without value", R"({"events": [{"t": 0, "axis": "Horizontal"}]})", "input.json: /events/0/value: missing"},
        {"mouse button out of range", R"({"events": [{"t": 0, "mouse": 7, "action": "tap"}]})",
         "input.json: /events/0/mouse: expected a pointer button 0 to 4"},
        {"pointer with one number", R"({"events": [{"t": 0, "pointer": [3]}]})",
         "input.json: /events/0/pointer: expected [x, y]"},
        {"event not an object", R"({"events": [3]})", "input.json: /events/0: expected an event object"},
        {"no events", R"({"event": []})", "input.json: /event: unknown field"},
        {"events missing", R"({})", "input.json: /events: missing"},
        {"events not an array", R"({"events": {}})", "input.json: /events: expected an array"},
        {"root not an object", R"([])", "input.json: /: expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // The second argument is just the label expected at the front of the error; no file of
        // that name is read.
        const auto script = InputScript::fromJson(nlohmann::json::parse(c.json), "input.json", error);
        EXPECT_FALSE(script.has_value());
        // rfind with position 0 can match only at the start, so this is a starts-with check. A row
        // may therefore give a shortened reason: "expected a number" also accepts a message that
        // goes on with "of seconds >= 0".
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "error: " << error;
    }
}

TEST(InputScriptErrors, SyntaxErrorsGiveLineAndColumn) {
    const std::string path = writeFile("syntax.json", "{\n  \"events\": [\n    {\"t\": 1,, \"button\": \"Jump\"}\n  ]\n}\n");
    std::string error;
    EXPECT_FALSE(InputScript::load(path, error).has_value());
    EXPECT_EQ(error.rfind(path + ": line 3, column 13: ", 0), 0u) << error;

    // An empty file is a syntax error at the very start, not a script without events.
    EXPECT_FALSE(InputScript::load(writeFile("empty.json", ""), error).has_value());
    EXPECT_NE(error.find("line 1, column 1"), std::string::npos) << error;

    // The whole message is compared here, and it holds only while no test writes a file of this
    // name into the shared temporary directory.
    const std::string missing = testing::TempDir() + "no-such-input.json";
    EXPECT_FALSE(InputScript::load(missing, error).has_value());
    EXPECT_EQ(error, missing + ": cannot open the file");
}

TEST(InputScriptReplay, EventsFireOnTheFirstFrameAtOrAfterTheirTime) {
    // The events are deliberately out of time order, and "comment" is accepted both at the root
    // and inside an event although other unknown fields are refused.
    const std::string path = writeFile("replay.json", R"({
        "comment": "a short run",
        "events": [
            {"t": 0.5, "button": "Jump", "action": "tap", "comment": "hop"},
            {"t": 0.0, "axis": "Horizontal", "value": 1},
            {"t": 1.0, "key": "Alpha2", "action": "press"},
            {"t": 1.5, "key": "Alpha2", "action": "release"},
            {"t": 1.0, "mouse": 0, "action": "tap"},
            {"t": 1.2, "pointer": [320, 240.5]},
            {"t": 1.5, "axis": "Horizontal", "value": -0.25}
        ]
    })");
    std::string error;
    auto script = InputScript::load(path, error);
    ASSERT_TRUE(script) << error;
    // The duration is the latest event time, not the time of the event listed first or the number
    // of events.
    EXPECT_DOUBLE_EQ(script->duration(), 1.5);

    Input input;
    // Frames every 0.1 s of unscaled time, accumulated as a clock would (so 0.5 arrives as
    // 0.49999999999999994 and must still count as 0.5).
    double now = 0;
    std::vector<int> jumpDownFrames, key2DownFrames, key2UpFrames, clickFrames;
    std::vector<float> horizontal;
    std::vector<Vec2> pointers;
    std::vector<bool> finished;
    // Each vector collects one entry per frame or the frame numbers of an edge, so an index below
    // is a frame number and frame n runs at about n * 0.1 seconds.
    for (int frame = 0; frame <= 20; ++frame) {
        // Input is applied before beginFrame so that an edge is visible to the queries of this
        // same frame; applied afterwards, it could not show up on the expected frame numbers.
        script->apply(now, input);
        input.beginFrame();
        if (input.getButtonDown("Jump")) jumpDownFrames.push_back(frame);
        if (input.getKeyDown(Key::Alpha2)) key2DownFrames.push_back(frame);
        if (input.getKeyUp(Key::Alpha2)) key2UpFrames.push_back(frame);
        if (input.getMouseButtonDown(0)) clickFrames.push_back(frame);
        horizontal.push_back(input.getAxis("Horizontal"));
        pointers.push_back(input.mousePosition());
        finished.push_back(script->finished());
        now += 0.1;
    }
    // Comparing with a one-element vector checks the count as well as the frame: a tap that showed
    // as down on two frames would fail.
    EXPECT_EQ(jumpDownFrames, std::vector<int>{5});
    // Ten additions of 0.1 give 0.9999999999999999, slightly less than 1.0, yet the event at 1.0
    // has to fire on frame 10 and not on frame 11. Replay therefore needs a small tolerance when
    // it compares times.
    EXPECT_EQ(key2DownFrames, std::vector<int>{10});
    EXPECT_EQ(key2UpFrames, std::vector<int>{15});
    EXPECT_EQ(clickFrames, std::vector<int>{10});
    EXPECT_EQ(horizontal[0], 1.0f);
    // An axis keeps its last fed value: 1 from frame 0 stays until the event at 1.5 replaces it on
    // frame 15.
    EXPECT_EQ(horizontal[14], 1.0f);
    EXPECT_EQ(horizontal[15], -0.25f);
    EXPECT_EQ(pointers[11], (Vec2{0, 0}));
    EXPECT_EQ(pointers[12], (Vec2{320, 240.5f}));
    // The script counts as finished in the frame that applies its last events, since finished() is
    // read after apply().
    EXPECT_FALSE(finished[14]);
    EXPECT_TRUE(finished[15]);
}

// Sorting by time must be stable. File times 2, 1, 2, 1 become press, release, Vertical 1,
// Vertical 0.5; swapping equals would leave the button held or the axis at 1.
TEST(InputScriptReplay, EqualTimesKeepFileOrderAndLateFramesCatchUp) {
    std::string error;
    auto script = InputScript::fromJson(nlohmann::json::parse(R"({"events": [
        {"t": 2, "axis": "Vertical", "value": 1},
        {"t": 1, "button": "Shoot", "action": "press"},
        {"t": 2, "axis": "Vertical", "value": 0.5},
        {"t": 1, "button": "Shoot", "action": "release"}
    ]})"), "order.json", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->events().size(), 4u);
    EXPECT_EQ(script->events()[0].kind, InputScript::Event::Kind::Button);
    EXPECT_EQ(script->events()[0].action, InputScript::Event::Action::Press);

    Input input;
    // One long frame covering everything: press+release is still a press, the later axis value wins.
    script->apply(5.0, input);
    input.beginFrame();
    EXPECT_TRUE(input.getButtonDown("Shoot"));
    EXPECT_EQ(input.getAxis("Vertical"), 0.5f);
    EXPECT_TRUE(script->finished());
    // No apply() comes between the two frames. The release was already fed with the press, but it
    // shows one frame later so that the press is not lost.
    input.beginFrame();
    EXPECT_TRUE(input.getButtonUp("Shoot"));

    script->rewind();
    EXPECT_FALSE(script->finished());
    // A script without events has nothing left to replay, so it is finished before any apply().
    EXPECT_TRUE(InputScript().finished());
}

}  // namespace
