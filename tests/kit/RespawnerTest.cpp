// Respawner: the countdown on its timer host, both spawn modes, whole seconds halves to even, the
// host's removal, and a body destroyed during its countdown.
#include <gtest/gtest.h>

#include "kit/Health.h"
#include "kit/Respawner.h"
#include "platform/audio/AudioClip.h"
#include "tests/kit/KitWorld.h"

using namespace Fieldcraft;

namespace {

// Both pointers lead to components of one object, so they stop being usable together when that
// object is destroyed.
struct Body {
    Health* health;
    Respawner* respawner;
    SceneObject& object() const { return health->object(); }
};

// The bounds and position are set before the caller's first step, so start code sees them. The
// object's name matters: the timer host is looked up as "respawTimerOf-Dummy". Health keeps its
// default values.
Body makeBody(KitWorld& w, float minTime, float maxTime, Vec3 at = {2, 0, 5}) {
    SceneObject& o = w.create("Dummy");
    o.transform().setPosition(at);
    auto& r = o.add<Respawner>();
    auto& h = o.add<Health>();
    r.minRespawnTime = minTime;
    r.maxRespawnTime = maxTime;
    return {&h, &r};
}

// 1000 points is far above the start health of 75 these bodies have, so one hit kills.
void kill(Health& h) { h.TakeDamage(makeDamage(1000)); }

}  // namespace

// The checks at 0.9 s and 1.1 s enclose the delay of 1 s.
TEST(KitRespawner, WithoutRespawnerTheBodyIsDestroyedAfterTheDelay) {
    KitWorld w;
    auto& h = w.create("Crate").add<Health>();
    h.destroyBodyDelay = 1;
    w.step();
    kill(h);
    EXPECT_EQ(w.findPath("LevelCache"), nullptr) << "no timer host";
    w.simulate(0.9f);
    EXPECT_NE(w.findPath("Crate"), nullptr);
    w.simulate(0.2f);
    EXPECT_EQ(w.findPath("Crate"), nullptr);
}

// With both bounds at 3 the length is exactly 3 s, so the checks at 2.9 s and 3.1 s can enclose
// it.
TEST(KitRespawner, ZeroDelayDeactivatesInTheFrameOfDeathAndEqualBoundsFixTheLength) {
    KitWorld w;
    Body b = makeBody(w, 3, 3);
    int started = 0, ended = 0;
    b.respawner->RespawnStarted.addListener([&] { ++started; });
    b.respawner->RespawnEnded.addListener([&] { ++ended; });
    w.step();
    kill(*b.health);
    // Checked with no step after the kill, so deactivation, the started event and the host must
    // all come from the killing hit itself.
    EXPECT_FALSE(b.object().activeSelf());
    EXPECT_EQ(started, 1);
    // The host is a separate object under LevelCache, so the countdown goes on while the body is
    // inactive.
    ASSERT_NE(w.cached("respawTimerOf-Dummy"), nullptr);
    w.simulate(2.9f);
    EXPECT_FALSE(b.object().activeSelf());
    w.simulate(0.2f);
    EXPECT_TRUE(b.object().activeSelf());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(b.health->currentHealth, 75) << "back to the start health, not maxHealth";
    EXPECT_FLOAT_EQ(b.respawner->progress, 1.0f);
    EXPECT_EQ(b.respawner->seconds, 0);
    w.step();
    EXPECT_EQ(w.cached("respawTimerOf-Dummy"), nullptr) << "no sound: the host goes at once";
}

TEST(KitRespawner, SecondsLeftRoundHalvesToEven) {
    // Frames of 0.25 s make the remaining time exactly 2.5 and 3.5 after two frames.
    struct Case {
        float length;
        // After 0.5 s, a length of 3 leaves 2.5, shown as 2, and a length of 4 leaves 3.5, shown
        // as 4. Rounding halves up would give 3 in the first case.
        int seconds;
    } cases[] = {{3.0f, 2}, {4.0f, 4}};
    for (const Case& c : cases) {
        KitWorld w;
        // 0.25 is exact in binary, so the remaining time falls on the half itself and not just
        // beside it.
        w.frameTime = 0.25f;
        Body b = makeBody(w, c.length, c.length);
        w.step();
        kill(*b.health);
        w.step();
        w.step();
        EXPECT_EQ(b.respawner->seconds, c.seconds) << c.length;
        EXPECT_FLOAT_EQ(b.respawner->progress, 0.5f / c.length);
    }
}

TEST(KitRespawner, SpawnModesBringTheBodyBackAtStartOrWhereItDied) {
    struct Case {
        SpawnMode mode;
        Vec3 back;
    } cases[] = {{SpawnMode::StartPosition, {2, 0, 5}}, {SpawnMode::SamePosition, {7, 1, -3}}};
    for (const Case& c : cases) {
        KitWorld w;
        Body b = makeBody(w, 1, 1);
        b.respawner->spawnMode = c.mode;
        w.step();
        // The move comes after the first step, when the start pose has been taken, so the two
        // modes have different places to return to.
        b.object().transform().setPositionAndRotation({7, 1, -3}, Quat::euler(0, 90, 0));
        kill(*b.health);
        w.simulate(1.2f);
        ASSERT_TRUE(b.object().activeSelf());
        const Vec3 p = b.object().transform().position();
        EXPECT_NEAR((p - c.back).magnitude(), 0, 1e-4) << int(c.mode);
        const float yaw = b.object().transform().eulerAngles().y;
        // Rotation follows the mode as well: the turn of 90 degrees is kept for SamePosition and
        // undone for StartPosition.
        EXPECT_NEAR(yaw, c.mode == SpawnMode::SamePosition ? 90 : 0, 1e-2);
    }
}

// The scale of 2 shows that growth ends at the body's own scale and not at 1. The body returns at
// 1 s, is still growing at 1.05 s and is full size by 1.55 s.
TEST(KitRespawner, SmoothScaleGrowsBackThenTheHostGoes) {
    KitWorld w;
    Body b = makeBody(w, 1, 1);
    b.respawner->smoothScale = true;
    b.object().transform().setLocalScale({2, 2, 2});
    w.step();
    kill(*b.health);
    w.simulate(1.05f);
    ASSERT_TRUE(b.object().activeSelf());
    EXPECT_LT(b.object().transform().localScale().x, 2.0f);
    EXPECT_NE(w.cached("respawTimerOf-Dummy"), nullptr) << "kept while growing";
    w.simulate(0.5f);
    EXPECT_FLOAT_EQ(b.object().transform().localScale().x, 2.0f);
    EXPECT_EQ(w.cached("respawTimerOf-Dummy"), nullptr);
}

TEST(KitRespawner, WithASoundTheHostGoesWithTheSoundObject) {
    KitWorld w;
    Body b = makeBody(w, 1, 1);
    b.respawner->spawnSFX = AudioClip::fromSamples(std::vector<std::int16_t>(4410), 1, 44100, "pop");  // 0.1 s
    w.step();
    kill(*b.health);
    w.simulate(1.05f);
    ASSERT_TRUE(b.object().activeSelf());
    // At respawn the host is found under the sound object instead of LevelCache, so it is removed
    // along with it once the 0.1 s clip has ended.
    SceneObject* host = w.findPath("One shot audio/respawTimerOf-Dummy");
    EXPECT_NE(host, nullptr);
    w.simulate(0.3f);
    EXPECT_EQ(w.findPath("One shot audio"), nullptr);
}

TEST(KitRespawner, BodyDestroyedDuringItsCountdownEndsTheRoutineAndRemovesTheHost) {
    KitWorld w;
    LogCapture log;
    Body b = makeBody(w, 2, 2);
    w.step();
    kill(*b.health);
    w.simulate(0.5f);
    w.destroy(b.object());
    // Two frames are allowed: the body goes first, and the routine can then notice that and remove
    // its host.
    w.step();
    w.step();
    EXPECT_EQ(w.cached("respawTimerOf-Dummy"), nullptr);
    // Runs past the planned end at 2 s, so a routine still trying to revive the destroyed body
    // would have time to log an error.
    w.simulate(2.0f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(KitRespawner, DeathDelayKeepsTheBodyVisibleFirst) {
    KitWorld w;
    Body b = makeBody(w, 1, 1);
    b.health->destroyBodyDelay = 0.5f;
    w.step();
    kill(*b.health);
    w.simulate(0.4f);
    EXPECT_TRUE(b.object().activeSelf());
    w.simulate(0.2f);
    EXPECT_FALSE(b.object().activeSelf());
}
