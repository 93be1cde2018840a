// Routines: first step inside start, scaled waits, pause, stop by handle/name, deactivation, nesting.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "tests/support/TestWorld.h"

namespace {

// Exercises coroutines that a component starts and its world's scheduler resumes frame by frame,
// and the clock under a zero time scale. The component's coroutines leave traces in a text log and
// a tick counter, which the tests read between stretches of simulated time together with the
// scheduler's count of live routines. Calling a member only makes the routine; startRoutine on the
// same component runs it to its first suspension, and later world steps carry it on. Every test
// builds its own world, so counts start from zero.
class Ticker : public Component {
public:
    std::vector<std::string> log;
    // The tag is taken by value because the coroutine reads it again after the wait, when a
    // temporary built from the caller's literal would be gone.
    Routine wait(float s, std::string tag) {
        log.push_back(tag + ":begin");
        co_await waitSeconds(s);
        log.push_back(tag + ":end");
    }
    Routine loop(float s) {
        for (;;) {
            co_await waitSeconds(s);
            ++ticks;
        }
    }
    Routine inner() {
        log.push_back("inner:begin");
        co_await waitSeconds(0.1f);
        log.push_back("inner:end");
    }
    Routine outer() {
        log.push_back("outer:begin");
        co_await inner();
        log.push_back("outer:end");
    }
    // A zero wait must still suspend: if it resumed at once, this loop would never hand control
    // back to startRoutine.
    Routine spinZero() {
        for (;;) {
            co_await waitSeconds(0);
            ++ticks;
        }
    }
    Routine throws() {
        // Suspending first makes the throw happen during a world step instead of inside
        // startRoutine.
        co_await nextFrame();
        throw std::runtime_error("boom");
    }
    Routine stopSelf() {
        co_await nextFrame();
        stopAllRoutines();
        log.push_back("after-stop");  // runs until the next suspension
        co_await nextFrame();
        log.push_back("never");
    }
    // Shared by all loops on this component, so a test reads the sum of their ticks.
    int ticks = 0;
};

}  // namespace

TEST(Routine, FirstStepRunsInsideStartAndWaitsOnScaledTime) {
    TestWorld w;
    auto& t = w.create("T").add<Ticker>();
    auto h = t.startRoutine(t.wait(0.5f, "a"));
    EXPECT_EQ(t.log, (std::vector<std::string>{"a:begin"}));
    EXPECT_TRUE(w.scheduler().isRunning(h));
    w.simulate(0.45f);
    EXPECT_EQ(t.log.size(), 1u);
    w.setTimeScale(0);
    // Five seconds is far beyond the 0.05 s still to wait, so a wait on unscaled time would end
    // here.
    w.simulate(5.0f);  // paused: frozen
    EXPECT_EQ(t.log.size(), 1u);
    w.setTimeScale(1);
    // Scaled time reaches 0.55 s, past the 0.5 s wait.
    w.simulate(0.1f);
    EXPECT_EQ(t.log.back(), "a:end");
    EXPECT_FALSE(w.scheduler().isRunning(h));
    EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST(Routine, ZeroWaitResumesNextFrameNeverAtOnce) {
    TestWorld w;
    auto& t = w.create("T").add<Ticker>();
    t.startRoutine(t.spinZero());
    EXPECT_EQ(t.ticks, 0);
    w.step();
    EXPECT_EQ(t.ticks, 1);
    w.step();
    w.step();
    EXPECT_EQ(t.ticks, 3);
}

TEST(Routine, StopByHandleNameAndAll) {
    TestWorld w;
    auto& t = w.create("T").add<Ticker>();
    auto h = t.startRoutine(t.loop(0.1f));
    t.startRoutine(t.loop(0.1f), "named");
    t.startRoutine(t.loop(0.1f), "other");
    EXPECT_EQ(w.scheduler().count(), 3u);
    t.stopRoutine(h);
    t.stopRoutine("named");
    EXPECT_EQ(w.scheduler().count(), 1u);
    // Only "other" is left, ticking about every 0.1 s: three ticks in 0.35 s, with slack for waits
    // that end on a frame. Nine would mean the stopped loops still ran.
    w.simulate(0.35f);
    EXPECT_EQ(t.ticks, 3);
    t.stopAllRoutines();
    EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST(Routine, EachOwnerStopsOnlyItsOwnRoutinesWhateverOrderTheyEndIn) {
    // Two owners whose routines start interleaved and end out of order (first, middle, last of
    // an owner's list), with entries reused by the other owner meanwhile; a destroyed owner's
    // routines go with it and leave the survivor's alone.
    TestWorld w;
    auto& a = w.create("A").add<Ticker>();
    auto& b = w.create("B").add<Ticker>();
    std::vector<RoutineHandle> ha, hb;
    for (int i = 0; i < 4; ++i) {
        // Both owners use the same two names, so a stop by name that reached across owners would
        // change the counts below.
        ha.push_back(a.startRoutine(a.loop(0.1f), i % 2 ? "odd" : "even"));
        hb.push_back(b.startRoutine(b.loop(0.1f), i % 2 ? "odd" : "even"));
    }
    a.stopRoutine(ha[1]);  // middle
    a.stopRoutine(ha[0]);  // first
    b.stopRoutine(hb[3]);  // last
    hb.push_back(b.startRoutine(b.loop(0.1f), "odd"));  // takes a freed entry
    hb.push_back(b.startRoutine(b.loop(0.1f), "odd"));
    // Eight started, three stopped, two more started: 8 - 3 + 2 = 7.
    EXPECT_EQ(w.scheduler().count(), 7u);
    a.stopRoutine("odd");  // a's ha[3]; none of b's
    EXPECT_EQ(w.scheduler().count(), 6u);
    EXPECT_TRUE(w.scheduler().isRunning(ha[2]));
    EXPECT_FALSE(w.scheduler().isRunning(ha[3]));
    for (std::size_t i : {0u, 1u, 2u, 4u, 5u}) EXPECT_TRUE(w.scheduler().isRunning(hb[i])) << i;
    b.stopRoutine("even");  // hb[0] and hb[2]
    EXPECT_EQ(w.scheduler().count(), 4u);
    w.destroy(a.object());
    // The count is read after a step here, whereas deactivation is expected to clear routines at
    // once.
    w.step();
    EXPECT_EQ(w.scheduler().count(), 3u);
    hb.push_back(b.startRoutine(b.loop(0.1f), "even"));
    // Together with the step above this stays short of 0.2 s, so the older loops cannot tick
    // twice.
    w.simulate(0.15f);
    EXPECT_EQ(b.ticks, 4);  // hb[1], hb[4], hb[5] and the last one, once each
    b.stopAllRoutines();
    EXPECT_EQ(w.scheduler().count(), 0u);
    hb.push_back(b.startRoutine(b.loop(0.1f)));  // the owner's list starts anew
    EXPECT_EQ(w.scheduler().count(), 1u);
    b.stopAllRoutines();
    EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST(Routine, DeactivationAndDestructionStopRoutines) {
    TestWorld w;
    auto& o = w.create("O");
    auto& t = o.add<Ticker>();
    t.startRoutine(t.loop(0.1f));
    o.setActive(false);
    EXPECT_EQ(w.scheduler().count(), 0u);
    o.setActive(true);
    {
        LogCapture log;
        o.setActive(false);
        EXPECT_FALSE(t.startRoutine(t.loop(0.1f)));  // refused on an inactive object
        EXPECT_EQ(log.count(LogLevel::Error, "inactive"), 1);
    }
    // Needed before the next start, which would otherwise be refused as above.
    o.setActive(true);
    t.startRoutine(t.loop(0.1f));
    w.destroy(o);
    w.step();
    EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST(Routine, NestedRoutineRunsToCompletionFirst) {
    TestWorld w;
    auto& t = w.create("T").add<Ticker>();
    t.startRoutine(t.outer());
    EXPECT_EQ(t.log, (std::vector<std::string>{"outer:begin", "inner:begin"}));
    // Outlasts the inner 0.1 s wait, after which the outer routine continues and both are gone
    // from the count.
    w.simulate(0.2f);
    EXPECT_EQ(t.log, (std::vector<std::string>{"outer:begin", "inner:begin", "inner:end", "outer:end"}));
    EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST(Routine, ExceptionEndsRoutineWithOneErrorLineAndSelfStopIsSafe) {
    TestWorld w;
    auto& t = w.create("T").add<Ticker>();
    LogCapture log;
    t.startRoutine(t.throws(), "thrower");
    t.startRoutine(t.stopSelf());
    w.step();
    // A second step gives the self-stopped routine the chance to resume wrongly and log "never".
    w.step();
    EXPECT_EQ(log.count(LogLevel::Error, "boom"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "thrower"), 1);
    EXPECT_EQ(t.log, (std::vector<std::string>{"after-stop"}));
    EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST(Clock, SmoothDeltaIsZeroWhilePausedAndNoPhysicsRuns) {
    TestWorld w;
    auto& p = w.create("P").add<Probe>();
    w.simulate(1.0f);
    // One second at 50 updates means a fixed step of 0.02 s.
    EXPECT_EQ(p.fixedUpdates, 50);
    EXPECT_GT(w.clock().smoothDeltaTime(), 0);
    w.setTimeScale(0);
    w.simulate(1.0f);
    EXPECT_EQ(p.fixedUpdates, 50);
    EXPECT_EQ(w.clock().smoothDeltaTime(), 0);
    EXPECT_EQ(w.clock().deltaTime(), 0);
    // Unscaled time runs on through the pause, 1 s + 1 s; the tolerance absorbs rounding in the
    // summed frame times.
    EXPECT_NEAR(w.clock().unscaledTime(), 2.0f, 1e-3);
}
