// AnimationPlayer: clips by name, play stopping the others, crossfades, rewind, speed, stop.
#include <gtest/gtest.h>

#include "platform/animation/AnimationPlayer.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "tests/support/TestWorld.h"

namespace {

// One sixtieth of a second, the slack allowed where a clip's time is compared after simulating.
constexpr float kDt = 1.0f / 60.0f;

// The types are registered before the component is added, and again by each test that calls this.
// The returned reference is to a component living in the world, so the world must outlive its use.
// The three clips differ in length, and only "Idle" loops.
AnimationPlayer& weaponView(TestWorld& w) {
    registerAnimationTypes(TypeRegistry::instance());
    auto& p = w.create("Model").add<AnimationPlayer>();
    p.clips = {{"Fire", 0.2f, false}, {"Reload", 1.0f, false}, {"Idle", 2.0f, true}};
    return p;
}

}  // namespace

TEST(AnimationPlayer, PlayStopsTheOthersAndAClipStopsAndRewindsAtItsEnd) {
    TestWorld w;
    auto& p = weaponView(w);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FLOAT_EQ(p.clipLength("Reload"), 1.0f);
    ASSERT_TRUE(p.play("Reload"));
    w.simulate(0.5f);
    EXPECT_NEAR(p.time("Reload"), 0.5f, kDt);
    ASSERT_TRUE(p.play("Fire"));  // cuts the reload at once
    EXPECT_FALSE(p.isPlaying("Reload"));
    EXPECT_FLOAT_EQ(p.time("Reload"), 0.0f);
    EXPECT_TRUE(p.isPlaying("Fire"));
    EXPECT_FLOAT_EQ(p.weight("Fire"), 1.0f);
    // 0.15 s keeps "Fire" inside its 0.2 s; the next step brings it to 0.25 s, past the end.
    w.simulate(0.15f);
    EXPECT_TRUE(p.isPlaying());
    w.simulate(0.1f);  // past 0.2 s
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FLOAT_EQ(p.time("Fire"), 0.0f);

    // A looping clip plays on, wrapping.
    p.play("Idle");
    // 2.5 s through a 2 s loop leaves 0.5 s.
    w.simulate(2.5f);
    EXPECT_TRUE(p.isPlaying("Idle"));
    EXPECT_NEAR(p.time("Idle"), 0.5f, 2 * kDt);
    p.stop();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FLOAT_EQ(p.time("Idle"), 0.0f);
}

TEST(AnimationPlayer, PlayingAPlayingClipDoesNotRewindItButRewindDoes) {
    TestWorld w;
    auto& p = weaponView(w);
    p.play("Reload");
    w.simulate(0.3f);
    p.play("Reload");
    EXPECT_NEAR(p.time("Reload"), 0.3f, kDt);
    p.rewind("Reload");
    EXPECT_FLOAT_EQ(p.time("Reload"), 0.0f);
    EXPECT_TRUE(p.isPlaying("Reload"));
}

TEST(AnimationPlayer, SpeedScalesAClipsRateAndTimeScaleZeroHoldsIt) {
    struct Case {
        float speed;
        float secondsToEnd;
    };
    // The time to the end is the 1 s length divided by the speed: speed 2 gives 0.5 s, speed 0.5
    // gives 2 s.
    for (Case c : {Case{1, 1.0f}, Case{2, 0.5f}, Case{0.5f, 2.0f}}) {
        SCOPED_TRACE(c.speed);
        TestWorld w;
        auto& p = weaponView(w);
        p.setSpeed("Reload", c.speed);
        EXPECT_FLOAT_EQ(p.speed("Reload"), c.speed);
        p.play("Reload");
        w.simulate(c.secondsToEnd - 0.05f);
        EXPECT_TRUE(p.isPlaying("Reload"));
        w.setTimeScale(0);
        // Five seconds outlast the slowest case's 2 s, so a clip that still moved would have ended
        // here.
        w.simulate(5.0f);
        EXPECT_TRUE(p.isPlaying("Reload"));
        w.setTimeScale(1);
        // The last 0.05 s plus one frame carries the clip over its end.
        w.simulate(0.05f + kDt);
        EXPECT_FALSE(p.isPlaying("Reload"));
    }
}

TEST(AnimationPlayer, CrossFadeBlendsOverTheFadeThenStopsTheOthers) {
    TestWorld w;
    auto& p = weaponView(w);
    p.play("Idle");
    w.simulate(0.2f);
    p.setSpeed("Reload", 1);
    p.rewind("Reload");
    // One frame is about 0.05 of a 0.33 s fade (0.0167 / 0.33), which is why the weights below are
    // compared within 0.06.
    ASSERT_TRUE(p.crossFade("Reload", 0.33f));
    w.simulate(0.165f);  // halfway
    EXPECT_TRUE(p.isPlaying("Idle"));
    EXPECT_TRUE(p.isPlaying("Reload"));
    EXPECT_NEAR(p.weight("Reload"), 0.5f, 0.06f);
    EXPECT_NEAR(p.weight("Idle"), 0.5f, 0.06f);
    // 0.165 + 0.2 = 0.365 s, beyond the 0.33 s fade.
    w.simulate(0.2f);
    EXPECT_FALSE(p.isPlaying("Idle"));
    EXPECT_TRUE(p.isPlaying("Reload"));
    EXPECT_FLOAT_EQ(p.weight("Reload"), 1.0f);
    EXPECT_TRUE(p.isPlaying());
}

TEST(AnimationPlayer, PlaysItsClipOnEnableAndWarnsOnceAboutUnknownNames) {
    LogCapture log;
    TestWorld w;
    registerAnimationTypes(TypeRegistry::instance());
    auto& o = w.create("Model");
    // The object is inactive while the clips and the clip name are filled in, so that enabling it
    // finds both in place.
    o.setActive(false);
    auto& p = o.add<AnimationPlayer>();
    p.clips = {{"Idle", 1.0f, true}};
    p.clip = "Idle";
    o.setActive(true);
    EXPECT_TRUE(p.isPlaying("Idle"));
    EXPECT_FALSE(p.play("Fire"));
    EXPECT_FALSE(p.crossFade("Fire", 0.2f));
    EXPECT_TRUE(p.isPlaying("Idle"));  // an unknown name stops nothing
    // Both play and crossFade failed on this name, yet the count is one.
    EXPECT_EQ(log.count(LogLevel::Warning, "no clip named 'Fire'"), 1);
    EXPECT_FLOAT_EQ(p.clipLength("Fire"), 0.0f);
    EXPECT_EQ(w.system<AnimationSystem>().playerCount(), 1u);
}
