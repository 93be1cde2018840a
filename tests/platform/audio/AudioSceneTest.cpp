// Audio sources and listeners written in scene files: clips by path, a bad WAV refusing the scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/audio/WavEncoding.h"
#include "platform/core/TypeRegistry.h"
#include "tests/support/TestWorld.h"
#include "tests/support/SceneText.h"

namespace {

// Tests of one binary may run at once (ctest -j): each gets a folder of its own.
std::string uniqueName(const std::string& base) {
    return base + "_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(::getpid());
}

// An asset root with one playable clip and one that must be refused; it has to outlive the loads
// made from it.
class Folder {
public:
    Folder() : root(std::filesystem::temp_directory_path() / uniqueName("zs_audio_scene_test")) {
        std::filesystem::create_directories(root / "sounds");
        // 4410 samples at 44100 Hz last 0.1 s, the length the first test expects and then plays
        // past.
        const auto wav = encodeWav(std::vector<std::int16_t>(4410, 7), 1, 44100);
        std::ofstream(root / "sounds" / "hum.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        // The RIFF and WAVE marks are in place, with dots where the size belongs, so the file gets
        // past the header check and is refused for its missing fmt chunk instead.
        std::ofstream(root / "sounds" / "broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
    }
    ~Folder() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

// The scene comes from the text; the path given here is the name that its error messages begin
// with.
bool load(World& w, Assets& assets, const std::string& text, std::string& error) {
    return loadSceneText(w, assets, text, "scenes/test.json", error);
}

}  // namespace

TEST(AudioScene, SourcesReadTheirFieldsAndPlayOnAwake) {
    Folder folder;
    Assets assets({folder.root});
    TestWorld w;
    // Comes before the load, which needs the audio component types named in the scene. Each test
    // does it for itself, as it may be the only one run in its process.
    registerAudioTypes(TypeRegistry::instance());
    std::string error;
    ASSERT_TRUE(load(w, assets, R"({"name": "Test", "objects": [
        {"name": "Camera", "components": [{"type": "AudioListener"}]},
        {"name": "Generator", "position": [4, 0, 0], "components": [{"type": "AudioSource", "clip": "sounds/hum.wav",
            "volume": 0.4, "pitch": 0.9, "loop": true, "spatialBlend": 1, "minDistance": 2, "maxDistance": 30}]},
        {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "sounds/hum.wav", "playOnAwake": false}]}
    ]})", error)) << error;
    auto* s = w.find("Generator")->getComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->clip);
    EXPECT_FLOAT_EQ(s->clip->length(), 0.1f);
    EXPECT_FLOAT_EQ(s->maxDistance, 30.0f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(w.find("Quiet")->getComponent<AudioSource>()->isPlaying());
    auto& audio = w.system<AudioSystem>();
    // Only the Generator has started: Quiet uses the same clip but has playOnAwake off, so it adds
    // no entry.
    ASSERT_EQ(audio.silent()->journal().size(), 1u);
    EXPECT_EQ(audio.silent()->journal()[0].clip, "sounds/hum.wav");
    // This is the volume written in the scene, with no distance fall-off in it, although the
    // source stands at x = 4 with a minDistance of 2.
    EXPECT_FLOAT_EQ(audio.silent()->journal()[0].volume, 0.4f);
    EXPECT_TRUE(audio.silent()->journal()[0].loop);
    EXPECT_EQ(audio.listener(), w.find("Camera")->getComponent<AudioListener>());
    // One second is ten times the length of the clip, so a source that didn't loop would have
    // stopped by now.
    w.simulate(1.0f);
    EXPECT_TRUE(s->isPlaying());  // loops past its 0.1 s
}

TEST(AudioScene, ABadClipRefusesTheScene) {
    Folder folder;
    Assets assets({folder.root});
    TestWorld w;
    registerAudioTypes(TypeRegistry::instance());
    std::string error;
    EXPECT_FALSE(load(w, assets, R"({"name": "Test", "objects": [
        {"name": "Radio", "components": [{"type": "AudioSource", "clip": "sounds/broken.wav"}]}]})", error));
    // Each layer puts its own place in front: the scene, then the position of the field within it
    // counted from 0, then the clip's own error.
    EXPECT_EQ(error, "scenes/test.json: /objects/0/components/0/clip: sounds/broken.wav: no fmt chunk before the data");
    // A refused scene leaves no objects behind, not even the Radio whose clip failed.
    EXPECT_EQ(w.objectCount(), 0u);
}
