// Sound emitters and music in the mixer: a horde gets a fixed number of voices and the nearest
// emitters get them; calls and footsteps come when they should and never from the world's Random
// or into the log; the music loops, follows its own volume, carries on across a change of scene
// when the next scene plays the same track and fades into another track; a scene's reverb reaches
// the backend while it is enabled, within its limits.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioReverb.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MusicPlayer.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "tests/support/TestWorld.h"

namespace {

std::shared_ptr<AudioClip> clipOf(float seconds, const std::string& path, int rate = 8000) {
    return AudioClip::fromSamples(std::vector<std::int16_t>(std::size_t(seconds * float(rate) + 0.5f), 100), 1, rate,
                                  path);
}

SceneObject& listenerAt(World& w, Vec3 p) {
    SceneObject& ears = w.create("Ears");
    ears.transform().setPosition(p);
    ears.add<AudioListener>();
    return ears;
}

/// An emitter that calls all the time (a new call as soon as the last has ended).
SoundEmitter& caller(World& w, const std::string& name, Vec3 p, const std::shared_ptr<AudioClip>& call) {
    SceneObject& o = w.create(name);
    o.transform().setPosition(p);
    auto& e = o.add<SoundEmitter>();
    e.calls = {call};
    e.callInterval = 0.01f;
    e.pitchJitter = 0;
    return e;
}

/// A music player made the way a scene makes one: its fields set before it is enabled.
MusicPlayer& musicOn(World& w, const std::string& name, const std::shared_ptr<AudioClip>& clip, float volume = 1) {
    SceneObject& o = w.create(name);
    o.setActive(false);
    auto& m = o.add<MusicPlayer>();
    m.clip = clip;
    m.volume = volume;
    o.setActive(true);
    return m;
}

std::size_t backendVoices(World& w) { return w.system<AudioSystem>().silent()->sounding().size(); }

}  // namespace

TEST(SoundEmitter, AHordeOfTwoThousandGetsAtMostTheVoiceLimitAndTheNearestGetThem) {
    struct Case {
        std::size_t limit;
        Vec3 listener;
    };
    const Case cases[] = {{16, {0, 0, 0}}, {8, {0, 0, 0}}, {16, {30, 0, 10}}, {1, {-12, 0, -5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", listener at " << c.listener.x << ","
                                        << c.listener.z);
        TestWorld w;
        w.system<AudioSystem>().emitterVoiceLimit = c.limit;
        listenerAt(w, c.listener);
        auto groan = clipOf(3, "sounds/groan.wav");
        // A spiral of 2,000 zombies out to about 60 m, so many lie beyond hearing (35 m).
        std::vector<SoundEmitter*> horde;
        for (int i = 0; i < 2000; ++i) {
            const float r = 1.0f + 0.03f * float(i);
            const float a = 0.7f * float(i);
            horde.push_back(&caller(w, "Zombie" + std::to_string(i), {r * std::cos(a), 0, r * std::sin(a)}, groan));
        }
        for (int f = 0; f < 5; ++f) w.step();
        ASSERT_EQ(w.system<AudioSystem>().emitterCount(), 2000u);

        // Every one of them is sounding; the answer to check against: the `limit` nearest within 35 m.
        std::vector<std::pair<float, const SoundEmitter*>> audible;
        for (const SoundEmitter* e : horde) {
            ASSERT_TRUE(e->sounding()[0].clip);
            const float d = distance(e->transform().position(), c.listener);
            if (d < e->maxDistance) audible.push_back({d, e});
        }
        std::sort(audible.begin(), audible.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        audible.resize(std::min(audible.size(), c.limit));

        const auto voices = w.system<AudioSystem>().emitterVoices();
        EXPECT_EQ(voices.size(), c.limit);
        EXPECT_EQ(backendVoices(w), c.limit) << "the backend holds exactly the voices handed out";
        for (const auto& v : voices) {
            const bool nearest = std::any_of(audible.begin(), audible.end(),
                                             [&](const auto& a) { return a.second == v.emitter; });
            EXPECT_TRUE(nearest) << v.emitter->object().name << " at " << v.distance << " m has a voice";
        }

        // The listener walks away: the voices go to the emitters near him now, never more of them.
        w.find("Ears")->transform().setPosition({-c.listener.x, 0, -c.listener.z - 20});
        for (int f = 0; f < 3; ++f) {
            w.step();
            EXPECT_LE(backendVoices(w), c.limit);
        }
        const float farthestVoiced = [&] {
            float m = 0;
            for (const auto& v : w.system<AudioSystem>().emitterVoices()) m = std::max(m, v.distance);
            return m;
        }();
        int nearerWithoutVoice = 0;
        for (const SoundEmitter* e : horde) {
            const float d = distance(e->transform().position(), w.find("Ears")->transform().position());
            const auto voices2 = w.system<AudioSystem>().emitterVoices();
            const bool voiced = std::any_of(voices2.begin(), voices2.end(), [&](const auto& v) { return v.emitter == e; });
            // A voice is kept against one at most 20 % nearer (no trading of voices back and forth).
            if (!voiced && d < farthestVoiced * 0.8f) ++nearerWithoutVoice;
        }
        EXPECT_EQ(nearerWithoutVoice, 0);
    }
}

TEST(SoundEmitter, NothingOutOfEarshotGetsAVoiceAndAVoiceFadesBeforeTheEdge) {
    TestWorld w;
    listenerAt(w, {0, 0, 0});
    auto groan = clipOf(3, "sounds/groan.wav");
    SoundEmitter& far = caller(w, "Far", {0, 0, 36}, groan);
    SoundEmitter& edge = caller(w, "Edge", {0, 0, 34}, groan);
    SoundEmitter& near = caller(w, "Near", {0, 0, 5}, groan);
    for (int f = 0; f < 3; ++f) w.step();
    const auto voices = w.system<AudioSystem>().emitterVoices();
    ASSERT_EQ(voices.size(), 2u);
    float edgeVolume = -1, nearVolume = -1;
    for (const auto& v : voices) {
        EXPECT_NE(v.emitter, &far);
        if (v.emitter == &edge) edgeVolume = v.volume;
        if (v.emitter == &near) nearVolume = v.volume;
    }
    // 34 m of 35: within the last fifth, so most of the way down to nothing.
    EXPECT_GT(nearVolume, 0.75f);
    EXPECT_LT(edgeVolume, 0.2f * nearVolume);
    EXPECT_GT(edgeVolume, 0);
}

TEST(SoundEmitter, CallsComeAtRandomIntervalsAroundTheMeanAndWaitWhileItsOwnSourceSounds) {
    TestWorld w;
    listenerAt(w, {0, 0, 0});
    auto groan = clipOf(1, "sounds/groan.wav");
    SceneObject& z = w.create("Zombie");
    auto& source = z.add<AudioSource>();
    source.playOnAwake = false;
    auto& e = z.add<SoundEmitter>();
    e.calls = {groan};
    e.callInterval = 4;
    w.simulate(120);
    auto* silent = w.system<AudioSystem>().silent();
    std::vector<float> starts;
    for (const auto& j : silent->journal())
        if (j.clip == "sounds/groan.wav") starts.push_back(j.time);
    // 120 s at a mean of one call per 4 s (0.6..1.4 of it): about 30, and never closer than 2.4 s.
    EXPECT_GE(starts.size(), 24u);
    EXPECT_LE(starts.size(), 36u);
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 2.39f);

    // While the zombie's own source plays (a strike, its death) no call starts.
    silent->clearJournal();
    source.clip = clipOf(30, "sounds/death.wav");
    source.play();
    w.simulate(20);
    for (const auto& j : silent->journal()) EXPECT_NE(j.clip, "sounds/groan.wav") << "at " << j.time;
}

TEST(SoundEmitter, FootstepsFollowTheDistanceWalkedNotTimeAndATeleportIsNoStep) {
    TestWorld w;
    listenerAt(w, {0, 0, 0});
    SceneObject& z = w.create("Walker");
    auto& e = z.add<SoundEmitter>();
    e.steps = {clipOf(0.2f, "sounds/step_a.wav"), clipOf(0.2f, "sounds/step_b.wav")};
    e.stride = 0.75f;
    auto steps = [&] {
        int n = 0;
        for (const auto& j : w.system<AudioSystem>().silent()->journal())
            if (j.clip.starts_with("sounds/step_")) ++n;
        return n;
    };
    w.simulate(5);  // standing still
    EXPECT_EQ(steps(), 0);
    // 6 m at 1 m/s: eight strides. Height does not count (a walk up a ramp is no faster).
    for (int f = 0; f < 360; ++f) {
        z.transform().setPosition({float(f + 1) / 60.0f, float(f) * 0.01f, 0});
        w.step();
    }
    EXPECT_EQ(steps(), 8);
    z.transform().setPosition({50, 0, 0});
    w.step();
    EXPECT_EQ(steps(), 8);
}

TEST(SoundEmitter, FallsSilentForGoodOnceItsObjectLosesTheNamedComponent) {
    TestWorld w;
    listenerAt(w, {0, 0, 0});
    SceneObject& z = w.create("Zombie");
    z.add<Probe>();
    SoundEmitter& e = z.add<SoundEmitter>();
    e.calls = {clipOf(0.5f, "sounds/groan.wav")};
    e.callInterval = 1;
    e.silentWithout = "Probe";
    w.simulate(10);
    auto groans = [&] {
        int n = 0;
        for (const auto& j : w.system<AudioSystem>().silent()->journal()) n += j.clip == "sounds/groan.wav";
        return n;
    };
    const int before = groans();
    EXPECT_GE(before, 6);
    w.destroy(*z.getComponent<Probe>());
    w.simulate(10);
    EXPECT_LE(groans(), before + 1);  // at most the call already under way when the probe went
    z.add<Probe>();
    w.simulate(10);
    EXPECT_LE(groans(), before + 1);
}

TEST(SoundEmitter, LeavesTheWorldsRandomAndTheLogAloneAndSoundsTheSameOnEveryRun) {
    auto run = [](bool withHorde, std::vector<std::string>* heard) {
        TestWorld w(42);
        LogCapture log;
        listenerAt(w, {0, 0, 0});
        if (withHorde) {
            auto groan = clipOf(1.5f, "sounds/groan.wav");
            for (int i = 0; i < 200; ++i) {
                SceneObject& o = w.create("Zombie" + std::to_string(i));
                o.transform().setPosition({float(i % 20) - 10, 0, float(i / 20) * 2});
                auto& e = o.add<SoundEmitter>();
                e.calls = {groan, clipOf(1, "sounds/moan.wav")};
                e.steps = {clipOf(0.2f, "sounds/step.wav")};
                e.callInterval = 3;
            }
        }
        for (int f = 0; f < 600; ++f) {
            if (withHorde)
                for (SceneObject* o : w.roots())
                    if (o->name.starts_with("Zombie")) o->transform().setPosition(o->transform().position() + Vec3{0.02f, 0, 0});
            w.step();
        }
        if (heard)
            for (const auto& j : w.system<AudioSystem>().silent()->journal())
                heard->push_back(fmt::format("{:.4f} {} {} {:.3f}", j.time, j.object, j.clip, j.pitch));
        EXPECT_EQ(log.lines().size(), 0u);
        std::vector<float> draws;
        for (int i = 0; i < 8; ++i) draws.push_back(w.random().value());
        return draws;
    };
    std::vector<std::string> first, second;
    EXPECT_EQ(run(true, &first), run(false, nullptr)) << "the world's Random moved";
    run(true, &second);
    EXPECT_GT(first.size(), 100u);
    EXPECT_EQ(first, second);
}

TEST(MusicPlayer, LoopsAtItsOwnVolumeUnderTheMusicVolumeAndNotTheEffects) {
    TestWorld w;
    auto track = clipOf(2, "music/theme.wav");
    musicOn(w, "Music", track, 0.5f);
    AudioSystem& audio = w.system<AudioSystem>();
    ASSERT_EQ(audio.music().size(), 1u);
    audio.masterVolume = 0.1f;
    audio.musicVolume = 0.8f;
    w.simulate(5.5f);
    const auto m = audio.music();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].current);
    EXPECT_NEAR(m[0].time, 1.5f, 0.05f) << "5.5 s of a 2 s loop";
    EXPECT_FLOAT_EQ(m[0].volume, 0.4f);
    // One start, looping on the backend: the loop is the backend's, not restarts of ours.
    const auto journal = audio.silent()->journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_TRUE(journal[0].loop);
    // It goes on while the game is paused.
    w.setTimeScale(0);
    w.simulate(1);
    EXPECT_NEAR(audio.music()[0].time, 0.5f, 0.05f);
}

TEST(MusicPlayer, TheSameTrackGoesOnAcrossAChangeOfPlayerAndAnotherFadesIn) {
    TestWorld w;
    AudioSystem& audio = w.system<AudioSystem>();
    auto theme = clipOf(20, "music/theme.wav");
    SceneObject& intro = musicOn(w, "IntroMusic", theme).object();
    w.simulate(3);
    // The next scene's player of the same file (loaded anew) takes it over in the same frame.
    intro.setActive(false);
    SceneObject& home = musicOn(w, "HomeMusic", clipOf(20, "music/theme.wav")).object();
    w.step();
    auto m = audio.music();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_GT(m[0].time, 2.9f) << "it started over";
    EXPECT_FLOAT_EQ(m[0].volume, 1);
    EXPECT_EQ(audio.silent()->journal().size(), 1u);

    // A level with its own track: the theme fades out while the loop fades in.
    home.setActive(false);
    musicOn(w, "LevelMusic", clipOf(20, "music/level.wav"));
    w.simulate(0.25f);
    m = audio.music();
    ASSERT_EQ(m.size(), 2u);
    for (const auto& t : m) {
        EXPECT_GT(t.volume, 0.1f) << t.clip;
        EXPECT_LT(t.volume, 0.95f) << t.clip;
        EXPECT_EQ(t.current, t.clip == "music/level.wav");
    }
    w.simulate(AudioSystem::kMusicFadeOut + 0.1f);
    m = audio.music();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].clip, "music/level.wav");
    EXPECT_FLOAT_EQ(m[0].volume, 1);
    EXPECT_EQ(backendVoices(w), 1u);

    // Its object destroyed, the music fades out and ends.
    w.destroy(*w.find("LevelMusic"));
    w.simulate(AudioSystem::kMusicFadeOut + 0.1f);
    EXPECT_TRUE(audio.music().empty());
    EXPECT_EQ(backendVoices(w), 0u);
}

TEST(AudioReverb, ReachesTheBackendWhileEnabledWithinItsLimits) {
    TestWorld w;
    auto* silent = w.system<AudioSystem>().silent();
    SceneObject& room = w.create("Room");
    room.setActive(false);
    auto& r = room.add<AudioReverb>();
    r.decayTime = 50;  // beyond any room: cut to 20 s
    r.wet = 0.4f;
    r.highDecayRatio = 0.7f;
    w.step();
    EXPECT_FALSE(silent->reverb().on);
    room.setActive(true);
    w.step();
    EXPECT_TRUE(silent->reverb().on);
    EXPECT_EQ(silent->reverb().decayTime, 20);
    EXPECT_FLOAT_EQ(silent->reverb().wet, 0.4f);
    EXPECT_FLOAT_EQ(silent->reverb().highDecayRatio, 0.7f);
    r.decayTime = 1.2f;  // a change is passed on at the end of the frame
    w.step();
    EXPECT_FLOAT_EQ(silent->reverb().decayTime, 1.2f);
    room.setActive(false);
    w.step();
    EXPECT_FALSE(silent->reverb().on);
    // A new backend hears of the reverb that is on.
    room.setActive(true);
    w.step();
    w.system<AudioSystem>().useSilent();
    EXPECT_FALSE(w.system<AudioSystem>().silent()->reverb().on);
    w.step();
    EXPECT_TRUE(w.system<AudioSystem>().silent()->reverb().on);
}
