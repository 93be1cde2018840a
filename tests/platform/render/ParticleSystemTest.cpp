// Particle systems: play, stop and restart, one-shot lifetime, looping, play on creation, time
// that follows the game's time scale, and a clock already advanced when the frame is drawn.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/WorldSystem.h"
#include "platform/render/ParticleSystem.h"
#include "tests/platform/render/RenderTestSupport.h"

namespace {

// Keeps a muzzle flash for its own shots: turns off the effect's play-on-creation and looping when
// it is created, before the effect could start by itself.
class FlashOwner : public Component {
protected:
    void awake() override {
        if (auto* p = object().getComponent<ParticleSystem>()) {
            p->playOnAwake = false;
            p->looping = false;
        }
    }
};

// Reads an effect's clock while the frame draws.
class DrawProbe : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    void render() override {
        if (ParticleSystem* p = effect.get()) seen.push_back(p->time());
    }
    Ref<ParticleSystem> effect;
    std::vector<float> seen;
};

}  // namespace

TEST(ParticleSystem, OneShotPlaysForDurationPlusLifetimeThenStops) {
    // Seconds of game time since it started (its first frame) at which to look.
    const struct {
        float duration, lifetime, emitting, lingering, stopped;
    } cases[] = {{1, 0.5f, 0.9f, 1.4f, 1.55f}, {0.2f, 0.1f, 0.1f, 0.25f, 0.35f}, {2, 0, 1.9f, 0, 2.05f}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " + " << c.lifetime);
        RenderWorld w;
        auto& p = w.create("Smoke").add<ParticleSystem>();
        p.looping = false;
        p.duration = c.duration;
        p.startLifetime = c.lifetime;
        EXPECT_FALSE(p.isPlaying());  // it starts with its first frame
        auto until = [&](float t) { w.simulate(t - w.clock().time()); };
        until(c.emitting);
        EXPECT_TRUE(p.isPlaying());
        EXPECT_TRUE(p.isEmitting());
        if (c.lingering > 0) {
            until(c.lingering);
            EXPECT_TRUE(p.isPlaying());
            EXPECT_FALSE(p.isEmitting());  // the cycle is over; its last particles still live
        }
        until(c.stopped);
        EXPECT_FALSE(p.isPlaying());
        EXPECT_FALSE(p.isAlive());
    }
}

TEST(ParticleSystem, LoopingStopRestartAndTimeScale) {
    RenderWorld w;
    auto& p = w.create("Fire").add<ParticleSystem>();
    p.duration = 1;
    p.startLifetime = 0.5f;
    w.simulate(10);
    EXPECT_TRUE(p.isPlaying());  // looping: plays on
    EXPECT_TRUE(p.isEmitting());

    p.stop();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FALSE(p.isEmitting());
    EXPECT_TRUE(p.isAlive());  // the last particles live out their lifetime
    w.simulate(0.5f);
    EXPECT_FALSE(p.isAlive());

    p.play();
    w.simulate(0.25f);
    EXPECT_NEAR(p.time(), 0.25f, 1e-4f);
    p.play();  // already playing: carries on
    w.step();
    EXPECT_GT(p.time(), 0.25f);
    p.restart();
    EXPECT_EQ(p.time(), 0);
    EXPECT_TRUE(p.isPlaying());

    // A paused game freezes effects.
    w.setTimeScale(0);
    w.simulate(1);
    EXPECT_EQ(p.time(), 0);
    w.setTimeScale(1);
    w.step();
    EXPECT_GT(p.time(), 0);

    // Switching it off stops and clears it.
    p.enabled = false;
    EXPECT_FALSE(p.isAlive());
}

TEST(ParticleSystem, PlaysOnCreationUnlessTurnedOffFirst) {
    RenderWorld w;
    std::string error;
    ASSERT_TRUE(w.load(R"({"name": "Fx", "objects": [
        {"name": "Blood", "components": [{"type": "ParticleSystem", "duration": 0.5, "looping": false,
                                          "startLifetime": 0.3}]},
        {"name": "Idle", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]})",
                       error))
        << error;
    // The effect sits before its owner on the same object: its creation runs first, and the owner
    // turns it off before either has started.
    auto& gun = w.create("Gun");
    auto& flash = gun.add<ParticleSystem>();
    gun.add<FlashOwner>();

    w.step();
    auto* blood = w.find("Blood")->getComponent<ParticleSystem>();
    EXPECT_TRUE(blood->isPlaying());
    EXPECT_FALSE(w.find("Idle")->getComponent<ParticleSystem>()->isPlaying());
    EXPECT_FALSE(flash.isPlaying());

    // Played by its owner, the flash runs once: its duration plus its lifetime.
    flash.duration = 0.05f;
    flash.startLifetime = 0.05f;
    flash.restart();
    EXPECT_TRUE(flash.isPlaying());
    w.simulate(0.2f);
    EXPECT_FALSE(flash.isPlaying());

    // Enabling a play-on-creation effect again plays it again.
    w.simulate(1);
    EXPECT_FALSE(blood->isPlaying());
    blood->object().setActive(false);
    blood->object().setActive(true);
    EXPECT_TRUE(blood->isPlaying());
}

TEST(ParticleSystem, ClockHasAdvancedWhenTheFrameIsDrawn) {
    RenderWorld w;
    // Made before the render system and of the same rank, the probe draws before it would.
    auto& probe = w.system<DrawProbe>();
    auto& p = w.create("Smoke").add<ParticleSystem>();
    probe.effect = Ref<ParticleSystem>(&p);
    std::vector<float> after;
    for (int i = 0; i < 3; ++i) {
        w.step();
        after.push_back(p.time());
    }
    EXPECT_GT(after[0], 0);
    EXPECT_EQ(probe.seen, after);
}
