// Audio sources and the mixer: what plays and for how long, one-shot sources that remove
// themselves, the silent backend's journal, and the OpenAL backend's fallback.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/OpenALAudioBackend.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/time/Routine.h"
#include "tests/support/TestWorld.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Adding 0.5 before the cast rounds to the nearest sample; a product just under a whole number
// would otherwise lose one. A quarter of a second at 8000 gives 2000 samples. Every sample is 100,
// as the tests look at length and path, not at content.
std::shared_ptr<AudioClip> clipOf(float seconds, const std::string& path, int rate = 8000) {
    return AudioClip::fromSamples(std::vector<std::int16_t>(std::size_t(seconds * float(rate) + 0.5f), 100), 1, rate,
                                  path);
}

// Plays each clip on an audio source of its own, added for the clip's length and then removed:
// the way the game's sound managers let sounds overlap freely.
class OneShotPlayer : public Component {
public:
    static void describe(TypeBuilder<OneShotPlayer>& t) { t.name("OneShotPlayer"); }
    // The clip must not be null, as its length sets the wait. That length fits a source left at
    // pitch 1; at another pitch the voice would last longer or shorter than the wait.
    void Play(const std::shared_ptr<AudioClip>& clip) {
        auto& source = object().add<AudioSource>();
        source.clip = clip;
        source.play();
        startRoutine(removeAfter(Ref<AudioSource>(source), clip->length()));
    }

private:
    // Both parameters are taken by value because the coroutine goes on after Play has returned; a
    // reference to a local of the caller would dangle by then.
    Routine removeAfter(Ref<AudioSource> source, float seconds) {
        co_await waitSeconds(seconds);
        // The source may have been removed during the wait, so the Ref is tested before it is
        // used.
        if (source) world().destroy(*source);
    }
};

// Declared before the world in each test, so that the component types are known when objects are
// made. One test builds it once per case, so registering the same types again has to be harmless.
struct Fixture {
    Fixture() {
        registerAudioTypes(TypeRegistry::instance());
        TypeRegistry::instance().add<OneShotPlayer>();
    }
};

}  // namespace

TEST(AudioSource, OneShotSourcesOverlapAndEachGoesAfterItsOwnClipsLength) {
    Fixture f;
    TestWorld w;
    auto shot = clipOf(0.25f, "sounds/shot.wav");
    auto groan = clipOf(0.5f, "sounds/groan.wav");
    auto& o = w.create("SoundManager");
    auto& player = o.add<OneShotPlayer>();
    w.step();
    player.Play(shot);
    player.Play(groan);
    auto& audio = w.system<AudioSystem>();
    EXPECT_EQ(o.getComponents<AudioSource>().size(), 2u);
    EXPECT_EQ(audio.voiceCount(), 2u);
    for (auto* s : o.getComponents<AudioSource>()) {
        EXPECT_TRUE(s->isPlaying());
        // A new source keeps the defaults: full volume, no loop, not positioned.
        EXPECT_FLOAT_EQ(s->volume, 1.0f);
        EXPECT_FALSE(s->loop);
        EXPECT_FLOAT_EQ(s->spatialBlend, 0.0f);
    }
    // Both clips started in the same frame. After 0.25 s and a frame to let the routine run, the
    // shot's source is gone and the groan is halfway through; the second wait takes it past its
    // 0.5 s.
    w.simulate(0.25f + kDt);
    auto left = o.getComponents<AudioSource>();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->clip, groan);
    EXPECT_TRUE(left[0]->isPlaying());
    EXPECT_EQ(audio.voiceCount(), 1u);
    w.simulate(0.25f + kDt);
    EXPECT_TRUE(o.getComponents<AudioSource>().empty());
    EXPECT_EQ(audio.voiceCount(), 0u);
    // The journal keeps voices that have ended, while sounding() lists only those still heard.
    const auto& journal = audio.silent()->journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].clip, "sounds/shot.wav");
    EXPECT_EQ(journal[1].clip, "sounds/groan.wav");
    EXPECT_EQ(journal[0].object, "SoundManager");
    EXPECT_FLOAT_EQ(journal[0].time, journal[1].time);
    EXPECT_TRUE(audio.silent()->sounding().empty());
}

TEST(AudioSource, AVoiceLastsItsClipsLengthOverItsPitchAndLoopsWhenAsked) {
    struct Case {
        float pitch;
        bool loop;
        float seconds;      ///< how long it is heard
    };
    // The clip lasts 0.5 s, so pitch 2 gives 0.5 / 2 = 0.25 s and pitch 0.5 gives 1 s. The 1e9 of
    // the looping case means no end; the wait below caps it at 2 s.
    const Case cases[] = {{1, false, 0.5f}, {2, false, 0.25f}, {0.5f, false, 1.0f}, {1, true, 1e9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        // A new world for each case, so that no voice of the case before is still playing.
        Fixture f;
        TestWorld w;
        auto& s = w.create("Radio").add<AudioSource>();
        s.clip = clipOf(0.5f, "sounds/tune.wav");
        s.pitch = c.pitch;
        s.loop = c.loop;
        s.play();
        // The voice gets its first time at the end of the frame after the one it started in.
        w.simulate(std::min(c.seconds, 2.0f) - 2 * kDt);
        EXPECT_TRUE(s.isPlaying());
        // Together the two waits come to the expected length plus one frame. At pitch 2 the voice
        // is still heard at about 0.217 s and has ended at about 0.267 s.
        w.simulate(3 * kDt);
        EXPECT_EQ(s.isPlaying(), c.loop);
        if (c.loop) {
            // The time of a looping voice starts over with the clip: after about 2 s it still lies
            // within the 0.5 s.
            EXPECT_LT(s.time(), 0.5f);
        }
    }
}

TEST(AudioSource, JournalRecordsClipVolumePitchAndStartTime) {
    Fixture f;
    TestWorld w;
    auto& o = w.create("Gun");
    auto& s = o.add<AudioSource>();
    s.volume = 0.5f;
    s.pitch = 1.25f;
    auto click = clipOf(0.1f, "sounds/click.wav");
    auto bang = clipOf(0.3f, "sounds/bang.wav");
    w.simulate(0.5f);
    // The source has no clip of its own yet, so the one-shot depends only on the clip passed in.
    s.playOneShot(bang, 0.5f);
    w.simulate(0.05f);
    s.clip = click;
    s.play();
    s.playOneShot(nullptr);  // nothing to play: nothing happens
    auto& audio = w.system<AudioSystem>();
    const auto& j = audio.silent()->journal();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].clip, "sounds/bang.wav");
    // The one-shot's scale multiplies the source's volume: 0.5 * 0.5 = 0.25. The pitch is taken
    // from the source unchanged.
    EXPECT_FLOAT_EQ(j[0].volume, 0.25f);
    EXPECT_FLOAT_EQ(j[0].pitch, 1.25f);
    EXPECT_NEAR(j[0].time, 0.5f, kDt / 2);
    EXPECT_TRUE(j[0].oneShot);
    EXPECT_EQ(j[1].clip, "sounds/click.wav");
    EXPECT_FLOAT_EQ(j[1].volume, 0.5f);
    EXPECT_NEAR(j[1].time, 0.55f, kDt);
    EXPECT_FALSE(j[1].oneShot);
    // What plays now: the one-shot and the main voice, with their times.
    auto playing = audio.playing();
    ASSERT_EQ(playing.size(), 2u);
    EXPECT_EQ(playing[0].clip, "sounds/bang.wav");
    EXPECT_GT(playing[0].time, 0.0f);
    EXPECT_EQ(playing[1].clip, "sounds/click.wav");
    // The click started after the last simulated frame, so no time has passed for it yet.
    EXPECT_FLOAT_EQ(playing[1].time, 0.0f);
    EXPECT_EQ(audio.silent()->sounding(), (std::vector<std::string>{"sounds/bang.wav", "sounds/click.wav"}));
    // play() again restarts the main voice; the one-shot plays on.
    w.step();
    // A second step is needed because a voice gets its first time only in the frame after the one
    // it started in.
    w.step();
    EXPECT_GT(s.time(), 0.0f);
    s.play();
    EXPECT_FLOAT_EQ(s.time(), 0.0f);
    // The restart replaces the main voice and does not add a third. The bang lasts 0.3 / 1.25 =
    // 0.24 s and is only about 0.08 s in, so it still counts.
    EXPECT_EQ(audio.voiceCount(), 2u);
}

TEST(AudioSource, FallsSilentWhenDisabledSwitchedOffOrDestroyed) {
    Fixture f;
    LogCapture log;
    TestWorld w;
    // Five seconds, so that within the single step of a case no voice can end by itself.
    auto tune = clipOf(5.0f, "sounds/tune.wav");
    struct Case {
        const char* how;
    };
    // The cases share one world, so each must end with no voices left or the count of 2 in the
    // next one fails.
    for (Case c : {Case{"disable"}, Case{"deactivate"}, Case{"destroy"}, Case{"stop"}}) {
        SCOPED_TRACE(c.how);
        auto& o = w.create(c.how);
        auto& s = o.add<AudioSource>();
        s.clip = tune;
        s.play();
        // With a main voice and a one-shot running, each way of falling silent has to end both
        // kinds.
        s.playOneShot(tune);
        auto& audio = w.system<AudioSystem>();
        ASSERT_EQ(audio.voiceCount(), 2u);
        const std::string how = c.how;
        if (how == "disable") s.enabled = false;
        if (how == "deactivate") o.setActive(false);
        if (how == "destroy") w.destroy(o);
        if (how == "stop") s.stop();
        w.step();
        EXPECT_EQ(audio.voiceCount(), 0u);
        EXPECT_TRUE(audio.silent()->sounding().empty());
        // After the step the destroyed source must not be touched, so that case checks only the
        // mixer and the backend.
        if (how != "destroy") {
            EXPECT_FALSE(s.isPlaying());
            if (how != "stop") {
                s.play();  // a switched-off source does not play: one warning
                EXPECT_FALSE(s.isPlaying());
            }
        }
    }
    // One warning each from the disabled and the deactivated source. The stopped source is left
    // out above because it is still enabled and could play again.
    EXPECT_EQ(log.count(LogLevel::Warning, "on a disabled or inactive source plays nothing"), 2);
}

TEST(AudioSource, PlaysOnAwakeEachTimeItIsEnabled) {
    Fixture f;
    TestWorld w;
    auto& o = w.create("Ambience");
    // Inactive during the set-up, so the clip is already in place when the source is first
    // enabled.
    o.setActive(false);
    auto& s = o.add<AudioSource>();
    s.clip = clipOf(1.0f, "sounds/wind.wav");
    EXPECT_FALSE(s.isPlaying());
    o.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    s.enabled = false;
    // Changed while the source is disabled, so enabling it again neither starts the clip nor
    // brings back the voice that was cut off.
    s.playOnAwake = false;
    s.enabled = true;
    EXPECT_FALSE(s.isPlaying());
}

TEST(AudioSource, TheListenerOnTheCameraIsWhereTheBackendHears) {
    Fixture f;
    TestWorld w;
    auto& camera = w.create("Camera");
    camera.transform().setPosition({1, 2, 3});
    camera.add<AudioListener>();
    auto& audio = w.system<AudioSystem>();
    w.step();
    EXPECT_EQ(audio.listener(), camera.getComponent<AudioListener>());
    EXPECT_FLOAT_EQ(audio.silent()->listenerPosition().y, 2.0f);
    camera.setActive(false);
    // No step in between: a switched-off listener is no longer reported from the moment its object
    // goes inactive.
    EXPECT_EQ(audio.listener(), nullptr);
}

// openal-soft reads its driver list once, on its first call: tests ask for the null driver, which
// plays to nowhere, unless the environment already chose one.
namespace {
void useNullSoundDriver() { ::setenv("ALSOFT_DRIVERS", "null", /*overwrite=*/0); }
}  // namespace

TEST(AudioSystem, OpenALFallsBackToSilenceWithOneWarningWhenNoDeviceOpens) {
    useNullSoundDriver();
    Fixture f;
    LogCapture log;
    TestWorld w;
    auto& audio = w.system<AudioSystem>();
    EXPECT_FALSE(audio.useOpenAL("no such sound device"));
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    // Together with the total above this proves that the one warning is the one about sound being
    // off.
    EXPECT_EQ(log.count(LogLevel::Warning, "sound is off"), 1);
    ASSERT_NE(audio.silent(), nullptr);
    auto& s = w.create("Gun").add<AudioSource>();
    s.playOneShot(clipOf(0.2f, "sounds/shot.wav"));
    // Without a device a voice still counts as playing, so game code that waits for a sound
    // behaves the same in silence.
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(audio.silent()->journal().size(), 1u);
}

TEST(AudioSystem, OpenALPlaysOnTheNullDeviceAndKeepsTheSameTimeline) {
    useNullSoundDriver();
    Fixture f;
    LogCapture log;
    TestWorld w;
    auto& audio = w.system<AudioSystem>();
    auto& s = w.create("Gun").add<AudioSource>();
    s.clip = clipOf(0.2f, "sounds/shot.wav");
    s.spatialBlend = 1;
    // Started on the silent backend on purpose: the switch to the device has to take over a voice
    // that is already running.
    s.play();
    // Skipping relies on the fallback having logged its warning, whose text is the reason shown;
    // at(0) throws if there is none.
    if (!audio.useOpenAL()) GTEST_SKIP() << "no OpenAL device here: " << log.texts(LogLevel::Warning).at(0);
    EXPECT_EQ(audio.silent(), nullptr);
    auto* device = dynamic_cast<OpenALAudioBackend*>(&audio.backend());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->sourceCount(), 1u);  // the voice moved over to the device
    s.playOneShot(clipOf(1.0f, "sounds/long.wav", 22050));
    EXPECT_EQ(device->sourceCount(), 2u);
    w.simulate(0.2f + 2 * kDt);
    EXPECT_EQ(device->sourceCount(), 1u);
    // The main voice ended after 0.2 s, so only the one-shot of 1 s is left, and isPlaying()
    // counts it too.
    EXPECT_TRUE(s.isPlaying());
    s.stop();
    // Read without a step: stop() gives up the device's source at once, and it ends one-shots as
    // well as the main voice.
    EXPECT_EQ(device->sourceCount(), 0u);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(AudioSource, TheJournalKeepsTheLatestVoicesInOrderWithTheirObjectsPaths) {
    Fixture f;
    TestWorld w;
    auto& root = w.create("Horde");
    auto& zombie = w.create("Zombie", &root);
    auto& source = w.create("Mouth", &zombie).add<AudioSource>();
    w.step();
    auto& audio = w.system<AudioSystem>();
    const std::size_t limit = SilentAudioBackend::kJournalLimit;
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int i = 0; i < 3; ++i) clips.push_back(clipOf(0.1f, "sounds/groan" + std::to_string(i) + ".wav"));
    // Past the limit the oldest entries make way; the rest stay in the order they started.
    for (std::size_t i = 0; i < limit + 4; ++i) {
        source.clip = clips[i % 3];
        source.play();
    }
    // A copy, so the checks below do not depend on what the backend records later.
    const auto journal = audio.silent()->journal();
    ASSERT_EQ(journal.size(), limit);
    // limit + 4 plays push out the first four entries, so entry i is play number i + 4 and entry 0
    // holds clip 4 % 3 = 1.
    for (std::size_t i = 0; i < limit; ++i) ASSERT_EQ(journal[i].clip, clips[(i + 4) % 3]->path) << i;
    EXPECT_EQ(journal.front().object, "Horde/Zombie/Mouth");
    // Each play() replaced the main voice before it, so only the last one, number limit + 3, is
    // heard.
    EXPECT_EQ(audio.silent()->sounding(), (std::vector<std::string>{clips[(limit + 3) % 3]->path}));
    audio.silent()->clearJournal();
    source.play();
    ASSERT_EQ(audio.silent()->journal().size(), 1u);
    // Clearing drops the entries only; a voice started afterwards is recorded with its full object
    // path again.
    EXPECT_EQ(audio.silent()->journal()[0].object, "Horde/Zombie/Mouth");
}
