// Delayed, repeated and copied actions: host objects, timing in frames, stopping, and names built
// without format strings.
#include <gtest/gtest.h>

#include "kit/utils/ComponentExtensions.h"
#include "tests/kit/KitWorld.h"

using Fieldcraft::Utils::Action;
using Fieldcraft::Utils::ComponentExtensions;

namespace {

/// Records when its tick was called (scaled time).
class Ticker : public Component {
public:
    // One entry per call, in call order, so the size is the number of calls and each value is the
    // clock time of that call.
    std::vector<float> at;
    void tick() { at.push_back(world().clock().time()); }
};

}  // namespace

TEST(ComponentExtensions, RunActionAtZeroFiresNextFrameAndOutlivesTheCaller) {
    KitWorld w;
    auto& caller = w.create("Caller").add<Ticker>();
    int calls = 0;
    // The host is named after the caller's object and the delay, so "Caller" with 0.0 gives
    // "actionTimerOf_Caller-td0".
    ComponentExtensions::RunAction(caller, Action([&] { ++calls; }), 0.0f);
    EXPECT_EQ(calls, 0) << "not synchronously";
    ASSERT_NE(w.cached("actionTimerOf_Caller-td0"), nullptr);
    // Switched off before the frame in which the action is due, so the call can only come if the
    // timer runs on the host object and not on the caller's.
    caller.object().setActive(false);
    w.step();
    EXPECT_EQ(calls, 1);
    w.simulate(0.2f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(w.cached("actionTimerOf_Caller-td0"), nullptr) << "host gone 0.1 s after the action";
}

TEST(ComponentExtensions, RunActionSurvivesTheCallersDestructionAndPassesItsValue) {
    KitWorld w;
    auto& caller = w.create("Caller").add<Ticker>();
    int got = 0;
    int value = 7;
    ComponentExtensions::RunAction(caller, [&](int v) { got = v; }, value, 0.5f);
    value = 9;  // captured at the call
    // The lambda holds only the test's own `got`, so it can still run after the caller is gone.
    w.destroy(caller.object());
    // The two stretches lie on either side of the 0.5 s delay: nothing at 0.4 s, the call by 0.6
    // s.
    w.simulate(0.4f);
    EXPECT_EQ(got, 0);
    w.simulate(0.2f);
    EXPECT_EQ(got, 7);
}

TEST(ComponentExtensions, EmptyActionDoesNothing) {
    KitWorld w;
    auto& caller = w.create("Caller").add<Ticker>();
    // An empty Action and an empty std::function are both dropped at the call itself, before a
    // timer is set up, so no time needs to pass before the check.
    ComponentExtensions::RunAction(caller, Action(), 0.1f);
    ComponentExtensions::RunAction(caller, std::function<void()>(), 0.1f);
    EXPECT_EQ(w.findPath("LevelCache"), nullptr) << "no host object made";
}

TEST(ComponentExtensions, HideSceneObjectOnTimeHidesAtOneAndShowsAtThree) {
    KitWorld w;
    auto& obj = w.create("Lamp").add<Ticker>();
    // The second time counts from the hiding, not from the call: hidden at 1.0, shown at 1.0 + 2.0
    // = 3.0. Each change is probed 0.05 s before and after, which leaves room for timers landing
    // on frame boundaries.
    ComponentExtensions::HideSceneObjectOnTime(obj, 1.0f, 2.0f);
    w.runUntil(0.95f);
    EXPECT_TRUE(obj.object().activeSelf());
    w.runUntil(1.05f);
    EXPECT_FALSE(obj.object().activeSelf());
    w.runUntil(2.95f);
    EXPECT_FALSE(obj.object().activeSelf());
    w.runUntil(3.05f);
    EXPECT_TRUE(obj.object().activeSelf());
}

TEST(ComponentExtensions, ATimerWhoseObjectIsGoneDoesNothing) {
    KitWorld w;
    LogCapture log;
    auto& obj = w.create("Lamp").add<Ticker>();
    // Both timers fall due at 0.5 s with their target already destroyed: one would switch the
    // object off, the other would call a member function on it. Neither may log an error.
    ComponentExtensions::HideSceneObject(obj, 0.5f);
    ComponentExtensions::RunAction(obj, Action::bind(obj, &Ticker::tick), 0.5f);
    w.destroy(obj.object());
    w.simulate(1.0f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(ComponentExtensions, LoopCallsAtZeroTwoAndFourThenStopsItself) {
    KitWorld w;
    auto& t = w.create("Looper").add<Ticker>();
    // Serves twice: as the count to return to, and as the number at the end of the host's name,
    // which is how many loops were running when this one was started.
    const auto before = ComponentExtensions::runningLoops(w).size();
    // Three calls 2 s apart come at 0, 2 and 4 s, the first from inside this call. Simulating 6 s
    // leaves time for a fourth, which must not come.
    ComponentExtensions::RunActionAsLoop(t, Action::bind(t, &Ticker::tick), 2.0f, 3);
    ASSERT_EQ(t.at.size(), 1u) << "first call before it returns";
    EXPECT_EQ(ComponentExtensions::runningLoops(w).size(), before + 1);
    w.simulate(6.0f);
    ASSERT_EQ(t.at.size(), 3u);
    EXPECT_FLOAT_EQ(t.at[0], 0.0f);
    // Calls land on frames, so the time may be off by up to one and a half frames at 60 per
    // second.
    EXPECT_NEAR(t.at[1], 2.0f, 1.5f / 60);
    EXPECT_NEAR(t.at[2], 4.0f, 1.5f / 60);
    EXPECT_EQ(ComponentExtensions::runningLoops(w).size(), before) << "entry removed by its own stop";
    EXPECT_EQ(w.cached("loopTimerOf_Looper-td" + std::to_string(before)), nullptr);
}

TEST(ComponentExtensions, OneCallLoopRemovesItsOwnEntryAndHost) {
    KitWorld w;
    auto& t = w.create("Once").add<Ticker>();
    const auto before = ComponentExtensions::runningLoops(w).size();
    // The only call is made before this returns, so the loop has to take out its own entry while
    // it is still being started. The host is looked for only after a step.
    ComponentExtensions::RunActionAsLoop(t, Action::bind(t, &Ticker::tick), 1.0f, 1);
    EXPECT_EQ(t.at.size(), 1u);
    EXPECT_EQ(ComponentExtensions::runningLoops(w).size(), before);
    w.step();
    EXPECT_EQ(w.cached("loopTimerOf_Once-td" + std::to_string(before)), nullptr);
    w.simulate(2.0f);
    EXPECT_EQ(t.at.size(), 1u);
}

TEST(ComponentExtensions, NegativeIntervalCallsOncePerFrame) {
    KitWorld w;
    auto& t = w.create("Fast").add<Ticker>();
    Action a = Action::bind(t, &Ticker::tick);
    // A count of 0 sets no limit. One call at the start and one in each of five frames make 6.
    ComponentExtensions::RunActionAsLoop(t, a, -1.0f, 0);
    for (int i = 0; i < 5; ++i) w.step();
    EXPECT_EQ(t.at.size(), 6u);
    ComponentExtensions::StopLoopedAction(w, a);
    w.step();
    EXPECT_EQ(t.at.size(), 6u);
}

TEST(ComponentExtensions, TwoLoopsOfOneActionStopOldestFirst) {
    KitWorld w;
    auto& t = w.create("Twice").add<Ticker>();
    // The first host is made while n loops run and the second while n + 1 do, so the same object
    // name gives two different host names.
    const auto n = ComponentExtensions::runningLoops(w).size();
    ComponentExtensions::RunActionAsLoop(t, Action::bind(t, &Ticker::tick), 1.0f, 0);
    ComponentExtensions::RunActionAsLoop(t, Action::bind(t, &Ticker::tick), 1.0f, 0);
    const std::string first = "loopTimerOf_Twice-td" + std::to_string(n);
    const std::string second = "loopTimerOf_Twice-td" + std::to_string(n + 1);
    // The same member function on the same target: equal actions.
    ComponentExtensions::StopLoopedAction(t, Action::bind(t, &Ticker::tick));
    w.step();
    EXPECT_EQ(w.cached(first), nullptr);
    EXPECT_NE(w.cached(second), nullptr);
    // Cleared so that only the younger loop's calls count: its interval of 1 s fits twice into the
    // 2.05 s.
    t.at.clear();
    w.simulate(2.05f);
    EXPECT_EQ(t.at.size(), 2u) << "the younger loop runs on";
    ComponentExtensions::StopLoopedAction(w, Action::bind(t, &Ticker::tick));
    w.step();
    EXPECT_EQ(w.cached(second), nullptr);
    EXPECT_EQ(ComponentExtensions::runningLoops(w).size(), n);
}

TEST(ComponentExtensions, StoppingAnActionThatIsNotRunningChangesNothing) {
    KitWorld w;
    auto& t = w.create("Loop").add<Ticker>();
    auto& other = w.create("Other").add<Ticker>();
    ComponentExtensions::RunActionAsLoop(t, Action::bind(t, &Ticker::tick), 1.0f, 0);
    const auto n = ComponentExtensions::runningLoops(w).size();
    // The same member function on another target is a different action, and a fresh lambda equals
    // no running one, so neither call finds an entry to remove.
    ComponentExtensions::StopLoopedAction(w, Action::bind(other, &Ticker::tick));
    ComponentExtensions::StopLoopedAction(w, Action([] {}));
    EXPECT_EQ(ComponentExtensions::runningLoops(w).size(), n);
    ComponentExtensions::StopLoopedAction(w, Action::bind(t, &Ticker::tick));
}

// Braces in object names must not be taken for placeholders. Doubled braces come out single, so
// "A{{b}}" gives "A{b}", while "x{0}" and a lone "{" stay as they are. Delays are written without
// trailing zeros: 2.0 becomes "2".
TEST(ComponentExtensions, HostNamesAreJoinedNeverFormatted) {
    struct Case {
        const char* objectName;
        float delay;
        const char* host;
    } cases[] = {
        {"Crate", 0.5f, "actionTimerOf_Crate-td0.5"},
        {"Crate", 2.0f, "actionTimerOf_Crate-td2"},
        {"A{{b}}", 1.0f, "actionTimerOf_A{b}-td1"},
        {"x{0}", 1.0f, "actionTimerOf_x{0}-td1"},
        {"{", 0.25f, "actionTimerOf_{-td0.25"},
        {"}{}", 3.0f, "actionTimerOf_}{}-td3"},
    };
    for (const Case& c : cases) {
        // A world for each row, so a host left by an earlier row cannot be found by a later one.
        KitWorld w;
        auto& obj = w.create(c.objectName).add<Ticker>();
        ComponentExtensions::RunAction(obj, Action([] {}), c.delay);
        EXPECT_NE(w.cached(c.host), nullptr) << c.objectName;
    }
}

TEST(ComponentExtensions, RoutineOnCopyRunsOnItsOwnHost) {
    KitWorld w;
    auto& obj = w.create("Owner").add<Ticker>();
    int steps = 0;
    // The lambda captures nothing and takes the counter by reference: a coroutine does not keep
    // its lambda's captures alive, and `steps` outlives the wait.
    auto routine = [](int& n) -> Routine {
        ++n;
        co_await waitSeconds(0.5f);
        ++n;
    };
    ComponentExtensions::StartRoutineOnCopy(obj, routine(steps));
    // The part before the first wait has already run when the call returns; the rest needs the
    // host to go on, even with the owner switched off.
    EXPECT_EQ(steps, 1);
    obj.object().setActive(false);
    w.simulate(0.6f);
    EXPECT_EQ(steps, 2);
    EXPECT_NE(w.cached("coroutineOf-Owner"), nullptr) << "the host stays with its scene";
}

TEST(ComponentExtensions, SpawnCopyWithDelayMakesTheCopyLater) {
    KitWorld w;
    std::string error;
    auto t = Template::fromJson(w.assets, {{"name", "Shell"}}, "shell", error);
    ASSERT_TRUE(t) << error;
    ComponentExtensions::SpawnCopyWithDelay(w, t, {1, 2, 3}, Quat::identity(), 0.5f);
    // There is no calling component here, so the host takes the template's name.
    EXPECT_NE(w.cached("actionTimerOf_Shell-td0.5"), nullptr);
    EXPECT_EQ(w.find("Shell"), nullptr);
    w.simulate(0.55f);
    SceneObject* copy = w.find("Shell");
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->transform().position().y, 2.0f);
}
