// AudioClip: 16-bit PCM WAV files read from disk, and what a damaged or unsupported file is refused with.
#include <gtest/gtest.h>

#include "platform/app/Application.h"
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/WavEncoding.h"
#include "platform/core/Asset.h"

namespace {

// Tests of one binary may run at once (ctest -j): each gets a folder of its own.
std::string uniqueName(const std::string& base) {
    // The test name keeps the tests of one binary apart, the process id two runs of the same test.
    // GoogleTest has a current test only while one is running, so this can't be called from a
    // static initialiser.
    return base + "_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(::getpid());
}

using Bytes = std::vector<std::uint8_t>;

// Overwrites four bytes in place, lowest byte first as WAV stores numbers: 399 (0x018F) becomes 8F
// 01 00 00. The buffer must already reach at + 4, since nothing here grows it.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

// Starts at -32768 and climbs by 37, wrapping at 65536, so neighbouring samples always differ and
// a shifted or swapped sample shows in a comparison. The remainder is 0 to 65535, which after the
// subtraction just fits 16 bits: i = 1771 gives 32759, i = 1772 wraps to -32740.
std::vector<std::int16_t> ramp(std::size_t n) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = std::int16_t(int(i * 37 % 65536) - 32768);
    return s;
}

// Offsets in the canonical 44-byte header that encodeWav writes.
constexpr std::size_t kFormatTag = 20, kChannels = 22, kRate = 24, kBlockAlign = 32, kBits = 34, kDataSize = 40;

class TempDir {
public:
    // The subfolder is made here because an ofstream creates a file but not the folders above it.
    TempDir() : path(std::filesystem::temp_directory_path() / uniqueName("zs_audio_clip_test")) {
        std::filesystem::create_directories(path / "sounds");
    }
    // Runs on an early return too, so a failed ASSERT leaves no folder behind.
    ~TempDir() { std::filesystem::remove_all(path); }
    // The name is relative to the same root that Assets is given, so one string serves to write
    // and to load. The stream closes on return, which puts the whole file on disk before a load.
    void write(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(path / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::filesystem::path path;
};

}  // namespace

TEST(AudioClip, ReadsMonoAndStereoAtAnyRateWithTheLengthFromTheData) {
    struct Case {
        int channels;
        int rate;
        std::size_t frames;
        float seconds;
    };
    // Seconds are frames over rate, whatever the channel count: 11025 / 22050 = 0.5 and 33075 /
    // 44100 = 0.75. The last case is the shortest possible clip, a single stereo frame.
    const Case cases[] = {
        {1, 8000, 4000, 0.5f}, {2, 22050, 11025, 0.5f}, {1, 44100, 33075, 0.75f}, {2, 11025, 1, 1.0f / 11025}};
    TempDir dir;
    Assets assets({dir.path});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // Samples are interleaved, so 11025 stereo frames need 22050 of them.
        const auto samples = ramp(c.frames * std::size_t(c.channels));
        // Channels and rate in the name give each case its own file, so no case can be answered
        // with the clip of another.
        const std::string name = "sounds/clip_" + std::to_string(c.channels) + "_" + std::to_string(c.rate) + ".wav";
        dir.write(name, encodeWav(samples, c.channels, c.rate));
        std::string error;
        auto clip = assets.load<AudioClip>(name, error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->frequency, c.rate);
        EXPECT_EQ(clip->frames(), c.frames);
        EXPECT_FLOAT_EQ(clip->length(), c.seconds);
        EXPECT_EQ(clip->samples, samples);
        EXPECT_EQ(clip->path, name);
    }
    std::string error;
    // The name is the path without its folder and extension; the file is the one the first case
    // wrote.
    EXPECT_EQ(assets.load<AudioClip>("sounds/clip_1_8000.wav", error)->name(), "clip_1_8000");
}

TEST(AudioClip, SkipsOtherChunksIncludingOddSizedOnesAndTrustsTheDataOverTheRiffSize) {
    const auto samples = ramp(100);
    Bytes wav = encodeWav(samples, 1, 1000);
    // A 3-byte "LIST" chunk (padded to 4) between fmt and data, and a RIFF size that is wrong.
    const Bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // 36 is the 12-byte RIFF header plus the 24-byte fmt chunk, the point where the data chunk
    // begins. A reader that ignored the padding byte would look for the next chunk one byte early.
    wav.insert(wav.begin() + 36, list.begin(), list.end());
    put32(wav, 4, 12345678);
    std::string error;
    auto clip = AudioClip::fromWav(wav, "sounds/list.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples, samples);
    EXPECT_FLOAT_EQ(clip->length(), 0.1f);
}

TEST(AudioClip, RefusesDamagedAndUnsupportedFilesWithAReason) {
    // 200 mono samples make 400 bytes of data behind the 44-byte header. The cases below rest on
    // that: cutting 10 bytes leaves 390 of the 400 declared, and 399 still fits in the file but
    // splits a 2-byte frame.
    const Bytes good = encodeWav(ramp(200), 1, 8000);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    // Works on a copy, so each case carries only its own damage and the order of the cases doesn't
    // matter.
    auto edit = [&](auto f) {
        Bytes b = good;
        f(b);
        return b;
    };
    const Case cases[] = {
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "not a WAV file"},
        {"empty", Bytes{}, "not a WAV file"},
        {"8-bit", edit([](Bytes& b) { put16(b, kBits, 8); }), "8 bits per sample"},
        {"float", edit([](Bytes& b) { put16(b, kFormatTag, 3); }), "format 3 is not PCM"},
        {"3 channels", edit([](Bytes& b) { put16(b, kChannels, 3); put16(b, kBlockAlign, 6); }), "3 channels"},
        {"rate 0", edit([](Bytes& b) { put32(b, kRate, 0); }), "a sample rate of 0"},
        {"cut short", edit([](Bytes& b) { b.resize(b.size() - 10); }), "the data chunk is cut short"},
        {"odd data", edit([](Bytes& b) { put32(b, kDataSize, 399); }), "not a whole number of 2-byte frames"},
        {"no data", edit([](Bytes& b) { b.resize(36); }), "no data chunk"},
        {"no fmt", edit([](Bytes& b) { std::memcpy(&b[12], "junk", 4); }), "no fmt chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(AudioClip::fromWav(c.bytes, "sounds/bad.wav", error));
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the path.
        EXPECT_EQ(error.rfind("sounds/bad.wav: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Through the asset cache the refusal is the same line, and nothing is cached.
    TempDir dir;
    dir.write("sounds/bad.wav", Bytes{'R', 'I', 'F', 'F'});
    Assets assets({dir.path});
    std::string error;
    EXPECT_FALSE(assets.load<AudioClip>("sounds/bad.wav", error));
    // The table above looks for a fragment of each message; here the whole line is fixed, so
    // rewording it breaks this test.
    EXPECT_EQ(error, "sounds/bad.wav: not a WAV file (no RIFF/WAVE header)");
}

TEST(AudioClip, ReadsTheGeneratedSoundsWhenTheyAreThere) {
    const std::string gen = Application::defaultGeneratedDir();
    // A build without the folder skips, but a folder that holds no .wav file fails at the count
    // below.
    if (!std::filesystem::is_directory(std::filesystem::path(gen) / "sounds"))
        GTEST_SKIP() << "no generated sounds in this build";
    Assets assets({gen});
    int read = 0;
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(gen) / "sounds")) {
        if (e.path().extension() != ".wav") continue;
        std::string error;
        // The path is rebuilt relative to the generated folder, the root these assets were given,
        // because the iterator yields it with that folder in front.
        auto clip = assets.load<AudioClip>("sounds/" + e.path().filename().string(), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_GT(clip->length(), 0.0f) << e.path();
        ++read;
    }
    EXPECT_GT(read, 0);
}
