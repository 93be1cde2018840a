// tests/platform/input/InputTest.cpp — frame snapshots and edges of buttons, keys and the pointer.
#include "platform/core/Log.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What one control reports in one frame.
struct Edges {
    // down and up are the edges, each true for one frame, and held is the state in between. The
    // defaulted comparison lets a test check all three answers at once.
    bool down, held, up;
    bool operator==(const Edges&) const = default;
};

// Lets GoogleTest print readable values when a comparison fails. It is found through the namespace
// of Edges, so it has to stay in the same one.
std::ostream& operator<<(std::ostream& out, const Edges& e) {
    return out << "{down " << e.down << ", held " << e.held << ", up " << e.up << "}";
}

// One control seen through the three queries and fed through one setter, so that the same frame
// tables run over virtual buttons, keys and pointer buttons alike.
struct Control {
    // The name only labels failures. read takes a const Input, so asking goes through const
    // queries alone, while feed is the one way a table changes the control.
    std::string name;
    std::function<void(Input&, bool)> feed;
    std::function<Edges(const Input&)> read;
};

// Each entry names the same button, key or index in its setter and its three queries; if they
// differed, the tables would feed one control and read another.
std::vector<Control> controls() {
    return {
        {"button", [](Input& in, bool held) { in.setButton("Jump", held); },
         [](const Input& in) { return Edges{in.getButtonDown("Jump"), in.getButton("Jump"), in.getButtonUp("Jump")}; }},
        {"key", [](Input& in, bool held) { in.setKey(Key::Space, held); },
         [](const Input& in) { return Edges{in.getKeyDown(Key::Space), in.getKey(Key::Space), in.getKeyUp(Key::Space)}; }},
        {"mouse", [](Input& in, bool held) { in.setMouseButton(1, held); },
         [](const Input& in) { return Edges{in.getMouseButtonDown(1), in.getMouseButton(1), in.getMouseButtonUp(1)}; }},
    };
}

constexpr Edges kIdle{false, false, false};
// The press frame already counts as held, while the release frame no longer does.
constexpr Edges kDown{true, true, false};
constexpr Edges kHeld{false, true, false};
constexpr Edges kUp{false, false, true};

TEST(InputEdges, FedStatesBecomeOneFrameEdges) {
    struct Case {
        const char* what;
        // What is fed before each frame's beginFrame, as a sequence of held states.
        std::vector<std::vector<bool>> feedsPerFrame;
        // One entry per frame: the loop runs over feedsPerFrame and indexes this list with the
        // same number, so it must be at least as long.
        std::vector<Edges> expected;
    };
    // At most one edge shows per frame and the rest wait. In the case tapped again while held,
    // frame 0 is down; frame 1 is fed release, press, release but shows only the first release;
    // frame 2 shows the press and frame 3 the last release, though nothing more was fed.
    const Case cases[] = {
        {"press, hold, release", {{true}, {}, {}, {false}, {}}, {kDown, kHeld, kHeld, kUp, kIdle}},
        {"press and release between two frames is still seen", {{true, false}, {}, {}}, {kDown, kUp, kIdle}},
        {"release and press again while held", {{true}, {}, {false, true}, {}, {}}, {kDown, kHeld, kUp, kDown, kHeld}},
        {"tapped again while held: up, then the tap", {{true}, {false, true, false}, {}, {}},
         {kDown, kUp, kDown, kUp}},
        {"repeated presses are one press", {{true, true, true}, {true}, {}}, {kDown, kHeld, kHeld}},
        {"release without a press does nothing", {{false}, {}}, {kIdle, kIdle}},
    };
    for (const Control& control : controls()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(control.name + ": " + c.what);
            // A new Input for each case, so that no held state or waiting edge leaks into the next
            // one.
            Input input;
            for (size_t frame = 0; frame < c.feedsPerFrame.size(); ++frame) {
                // An empty list feeds nothing, but beginFrame still runs: that is how a held
                // control stays held and how waiting edges come out.
                for (bool held : c.feedsPerFrame[frame]) control.feed(input, held);
                input.beginFrame();
                EXPECT_EQ(control.read(input), c.expected[frame]) << "frame " << frame;
            }
        }
    }
}

TEST(InputEdges, FeedingDuringAFrameWaitsForTheNextFrame) {
    for (const Control& control : controls()) {
        SCOPED_TRACE(control.name);
        Input input;
        input.beginFrame();
        control.feed(input, true);   // mid-frame: this frame's answers stay as they were
        EXPECT_EQ(control.read(input), kIdle);
        input.beginFrame();
        EXPECT_EQ(control.read(input), kDown);
        EXPECT_EQ(control.read(input), kDown);  // asking again in the same frame
        control.feed(input, false);
        EXPECT_EQ(control.read(input), kDown);
        input.beginFrame();
        EXPECT_EQ(control.read(input), kUp);
    }
}

TEST(InputButtons, TapIsDownOneFrameAndUpTheNext) {
    Input input;
    // The tap brings its own release, so no releaseButton call follows, and the press still lasts
    // a whole frame.
    input.tapButton("Reload");
    input.beginFrame();
    EXPECT_TRUE(input.getButtonDown("Reload"));
    EXPECT_TRUE(input.getButton("Reload"));
    EXPECT_FALSE(input.getButtonUp("Reload"));
    input.beginFrame();
    EXPECT_FALSE(input.getButtonDown("Reload"));
    EXPECT_FALSE(input.getButton("Reload"));
    EXPECT_TRUE(input.getButtonUp("Reload"));
    input.beginFrame();
    EXPECT_FALSE(input.getButtonUp("Reload"));

    // Two taps in a row are two presses.
    input.tapButton("Reload");
    input.beginFrame();
    // Fed while the first tap's release is still waiting. The second press must queue behind it,
    // so the frames read down, up, down instead of merging into one long press.
    input.tapButton("Reload");
    input.beginFrame();   // this frame sees the first tap's release
    EXPECT_TRUE(input.getButtonUp("Reload"));
    input.beginFrame();
    EXPECT_TRUE(input.getButtonDown("Reload"));
}

TEST(InputButtons, RepeatWhileHeldReportsDownEveryHeldFrame) {
    Input input;
    input.setRepeatWhileHeld("Fire2", true);
    // Switching repeat on does not press the button: the next frame still reports no down.
    input.beginFrame();
    EXPECT_FALSE(input.getButtonDown("Fire2"));
    input.pressButton("Fire2");
    // An ordinary button would report down only in the first of these four frames.
    for (int frame = 0; frame < 4; ++frame) {
        input.beginFrame();
        EXPECT_TRUE(input.getButtonDown("Fire2")) << frame;
        EXPECT_TRUE(input.getButton("Fire2"));
    }
    input.releaseButton("Fire2");
    input.beginFrame();
    EXPECT_FALSE(input.getButtonDown("Fire2"));
    EXPECT_TRUE(input.getButtonUp("Fire2"));
    input.beginFrame();
    EXPECT_FALSE(input.getButtonUp("Fire2"));

    // Switched off, the button is an ordinary one again.
    input.setRepeatWhileHeld("Fire2", false);
    input.pressButton("Fire2");
    input.beginFrame();
    // The second frame is the one that matters: the first would report down with or without
    // repeat.
    input.beginFrame();
    EXPECT_FALSE(input.getButtonDown("Fire2"));
    EXPECT_TRUE(input.getButton("Fire2"));
}

TEST(InputButtons, ButtonsAreIndependentByName) {
    Input input;
    input.pressButton("Shoot");
    input.beginFrame();
    EXPECT_TRUE(input.getButton("Shoot"));
    EXPECT_FALSE(input.getButton("shoot"));   // names are case-sensitive
    EXPECT_FALSE(input.getButton("Jump"));
    // anyKey and anyKeyDown count virtual buttons too, and anyKeyDown holds only for the frame of
    // the press.
    EXPECT_TRUE(input.anyKeyDown());
    input.beginFrame();
    EXPECT_TRUE(input.anyKey());
    EXPECT_FALSE(input.anyKeyDown());
}

TEST(InputUnknown, UnknownNamesAnswerQuietly) {
    // Created before the Input, so anything logged from its construction on would be caught by the
    // last check.
    LogCapture log;
    Input input;
    input.beginFrame();
    EXPECT_FALSE(input.getButtonDown("NoSuchButton"));
    EXPECT_FALSE(input.getButton("NoSuchButton"));
    EXPECT_FALSE(input.getButtonUp("NoSuchButton"));
    EXPECT_EQ(input.getAxis("NoSuchAxis"), 0.0f);
    EXPECT_FALSE(input.getMouseButton(-1));
    EXPECT_FALSE(input.getMouseButtonDown(99));
    input.setMouseButton(99, true);   // ignored
    input.beginFrame();
    // Would be true if the press on index 99 had been stored somewhere.
    EXPECT_FALSE(input.anyKey());
    EXPECT_TRUE(log.lines().empty());
}

TEST(InputAxes, AxesAndPointerAreSnapshotsThatPersist) {
    Input input;
    input.setAxis("Horizontal", 0.5f);
    input.setMousePosition({100, 50});
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);   // not before the frame starts
    input.beginFrame();
    // Exact comparison works because 0.5 and -1 have exact float forms and the axis hands back the
    // value it was given.
    EXPECT_EQ(input.getAxis("Horizontal"), 0.5f);
    EXPECT_EQ(input.mousePosition(), (Vec2{100, 50}));
    input.setAxis("Horizontal", -1.0f);
    input.setMousePosition({7, 8});
    EXPECT_EQ(input.getAxis("Horizontal"), 0.5f);
    EXPECT_EQ(input.mousePosition(), (Vec2{100, 50}));
    input.beginFrame();
    EXPECT_EQ(input.getAxis("Horizontal"), -1.0f);
    input.beginFrame();
    EXPECT_EQ(input.getAxis("Horizontal"), -1.0f);   // kept until set again
    EXPECT_EQ(input.mousePosition(), (Vec2{7, 8}));
}

TEST(InputAxes, ReleaseAllLetsGoOfEverything) {
    Input input;
    input.pressButton("Shoot");
    input.setKey(Key::W, true);
    input.setMouseButton(0, true);
    input.setAxis("Vertical", 1.0f);
    input.beginFrame();
    // This tap is still waiting when releaseAll runs, so its press has to be dropped: Jump must
    // not go down in the next frame.
    input.tapButton("Jump");
    input.releaseAll();
    input.beginFrame();
    EXPECT_FALSE(input.getButtonDown("Jump"));
    // Controls that were held get a normal up edge in the next frame instead of silently going
    // idle, so code waiting for the release still sees it.
    EXPECT_TRUE(input.getButtonUp("Shoot"));
    EXPECT_TRUE(input.getKeyUp(Key::W));
    EXPECT_TRUE(input.getMouseButtonUp(0));
    EXPECT_EQ(input.getAxis("Vertical"), 0.0f);
}

TEST(InputKeys, EveryKeyHasADistinctNameThatRoundTrips) {
    // Relies on the keys being numbered from 0 to kKeyCount - 1 without gaps.
    for (int i = 0; i < kKeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        const std::string_view name = keyName(key);
        ASSERT_FALSE(name.empty()) << i;
        // This also proves the names distinct: if two keys shared a name, the look-up could return
        // only one of them and the other would fail here.
        EXPECT_EQ(keyFromName(name), key) << name;
    }
    // The loop shows only that both directions agree; these lines pin the actual spellings.
    EXPECT_EQ(keyName(Key::Alpha1), "Alpha1");
    EXPECT_EQ(keyName(Key::F12), "F12");
    EXPECT_EQ(keyName(Key::Return), "Return");
    // Names are matched by exact case, and an unknown or empty name gives an empty result instead
    // of some default key.
    EXPECT_FALSE(keyFromName("space"));
    EXPECT_FALSE(keyFromName(""));
}

TEST(InputCursor, StateIsKeptForTheHost) {
    Input input;
    EXPECT_EQ(input.cursorLockState(), CursorLockMode::None);
    EXPECT_TRUE(input.cursorVisible());
    // Unlike buttons and axes, cursor settings read back at once, with no beginFrame in between.
    input.setCursorLockState(CursorLockMode::Locked);
    input.setCursorVisible(false);
    EXPECT_EQ(input.cursorLockState(), CursorLockMode::Locked);
    EXPECT_FALSE(input.cursorVisible());
}

}  // namespace
