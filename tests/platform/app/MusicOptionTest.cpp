// tests/platform/app/MusicOptionTest.cpp — the music volume as an option of its own: kept in the
// stored settings and read back, a damaged value read as its default, and applied to the music
// alone (the effects volume leaves the music be, the music volume leaves the effects be).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/app/AppServices.h"
#include "platform/app/PlayerOptions.h"
#include "platform/app/StoredSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MusicPlayer.h"
#include "platform/core/Log.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

// Every call makes a new StoredSettings on `file`, so a second world on the same path sees what
// the first left on disk and nothing from memory. The settings are in place before a test first
// asks for PlayerOptions.
std::unique_ptr<TestWorld> worldWith(const fs::path& file) {
    auto w = std::make_unique<TestWorld>();
    w->system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(file));
    return w;
}

std::shared_ptr<AudioClip> clipOf(float seconds, const std::string& path) {
    return AudioClip::fromSamples(std::vector<std::int16_t>(std::size_t(seconds * 8000), 100), 1, 8000, path);
}

}  // namespace

TEST(MusicOption, IsStoredAndReadBackAndADamagedValueFallsBackToFullVolume) {
    TempDir dir;
    const fs::path file = dir.path() / "settings.json";
    {
        auto w = worldWith(file);
        w->system<PlayerOptions>().setMusicVolume(0.3f);
        w->system<PlayerOptions>().setMusicVolume(7);  // cut to the limit
        EXPECT_EQ(w->system<PlayerOptions>().musicVolume(), 1);
        // Back to 0.3, because 1 is also the default: a file that held 1 could not be told from
        // one that was never written.
        w->system<PlayerOptions>().setMusicVolume(0.3f);
    }
    // The fallback of -1 lies outside the volume's range, so a missing key cannot pass for a
    // stored value.
    EXPECT_FLOAT_EQ(StoredSettings(file).getFloat("options.musicVolume", -1), 0.3f);
    {
        // The capture starts before the world is made, so that a warning given while the options
        // load is counted too.
        LogCapture log;
        auto w = worldWith(file);
        EXPECT_FLOAT_EQ(w->system<PlayerOptions>().musicVolume(), 0.3f);
        EXPECT_EQ(log.lines().size(), 0u);
    }
    // Two numbers just outside 0..1, then two values of the wrong type. Each is pasted into the
    // JSON as it stands, beside an effects volume that is in order and has to survive.
    for (const char* damaged : {"1.5", "-0.1", "\"loud\"", "null"}) {
        SCOPED_TRACE(damaged);
        std::ofstream(file) << R"({"options.musicVolume": )" << damaged << R"(, "options.effectsVolume": 0.4})";
        LogCapture log;
        auto w = worldWith(file);
        EXPECT_EQ(w->system<PlayerOptions>().musicVolume(), 1);
        EXPECT_FLOAT_EQ(w->system<PlayerOptions>().effectsVolume(), 0.4f);
        EXPECT_EQ(log.count(LogLevel::Warning, "options.musicVolume"), 1);
    }
}

TEST(MusicOption, ScalesTheMusicAndOnlyTheMusic) {
    TempDir dir;
    auto w = worldWith(dir.path() / "settings.json");
    SceneObject& o = w->create("Music");
    // Inactive while the components are filled in, so that both find their clip and settings when
    // the object is switched on.
    o.setActive(false);
    auto& player = o.add<MusicPlayer>();
    player.clip = clipOf(10, "music/theme.wav");
    player.volume = 0.8f;
    auto& effect = o.add<AudioSource>();
    effect.clip = clipOf(10, "sounds/loop.wav");
    effect.loop = true;
    o.setActive(true);

    PlayerOptions& options = w->system<PlayerOptions>();
    options.setMasterVolume(0.5f);
    options.setEffectsVolume(0.25f);
    options.setMusicVolume(0.5f);
    w->simulate(1);  // past the music's fade-in
    AudioSystem& audio = w->system<AudioSystem>();
    ASSERT_EQ(audio.music().size(), 1u);
    // Own volume, master and music: 0.8 * 0.5 * 0.5 = 0.2. The effects volume of 0.25 has no part
    // in it.
    EXPECT_FLOAT_EQ(audio.music()[0].volume, 0.8f * 0.5f * 0.5f);
    ASSERT_EQ(audio.playing().size(), 1u);
    // Master and effects give 0.125; with the music volume mixed in it would be 0.0625.
    EXPECT_FLOAT_EQ(audio.playing()[0].volume, 0.5f * 0.25f);

    options.setMusicVolume(0);
    w->step();
    EXPECT_EQ(audio.music()[0].volume, 0) << "music off";
    EXPECT_FLOAT_EQ(audio.playing()[0].volume, 0.5f * 0.25f);
    options.setMasterVolume(0);
    // The music volume goes back to full, so the silence below can come from the master alone.
    options.setMusicVolume(1);
    w->step();
    EXPECT_EQ(audio.music()[0].volume, 0) << "the master volume is over both";
}
