// What a sound device hears, captured through OpenAL Soft's wave writer (its "wave" driver writes
// the mix to a file in real time): an emitter on the listener's left is louder on the left
// channel, one on the right on the right, a far one quieter than a near one, and the music sits
// in the middle; with a reverb a click on a positioned voice rings on. Skipped
// where the wave driver (or, for the reverb, the effects extension) is not there.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioReverb.h"
#include "platform/audio/OpenALAudioBackend.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MusicPlayer.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Transform.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

struct Stereo {
    std::vector<float> left, right;
    int rate = 0;
    std::string error;
};

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

/// The wave writer's file: stereo, 16-bit integer or 32-bit float samples (plain or extensible
/// format chunk). The writer may leave the sizes unset if it was not closed; the data then runs to
/// the end of the file.
Stereo readCapture(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Stereo out;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF") {
        out.error = "not a RIFF file";
        return out;
    }
    int channels = 0, bits = 0;
    bool isFloat = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 4));
        std::size_t size = le32(b, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && body + 16 <= b.size()) {
            const std::uint16_t tag = le16(b, body);
            channels = le16(b, body + 2);
            out.rate = int(le32(b, body + 4));
            bits = le16(b, body + 14);
            // 0xFFFE: the real format is the first two bytes of the sub-format GUID.
            const std::uint16_t real = tag == 0xFFFE && body + 26 <= b.size() ? le16(b, body + 24) : tag;
            isFloat = real == 3;
        } else if (id == "data") {
            if (size == 0 || body + size > b.size()) size = b.size() - body;
            if (channels != 2 || (bits != 16 && !(bits == 32 && isFloat))) {
                out.error = "unexpected sample format";
                return out;
            }
            const std::size_t frameBytes = std::size_t(bits / 8 * channels);
            for (std::size_t p = body; p + frameBytes <= body + size; p += frameBytes) {
                for (int c = 0; c < 2; ++c) {
                    const std::size_t q = p + std::size_t(c * bits / 8);
                    float v;
                    if (bits == 16) {
                        v = float(std::int16_t(le16(b, q))) / 32768.0f;
                    } else {
                        const std::uint32_t u = le32(b, q);
                        std::memcpy(&v, &u, sizeof v);
                    }
                    (c == 0 ? out.left : out.right).push_back(v);
                }
            }
            return out;
        }
        at = body + size + (size & 1);
    }
    out.error = "no data chunk";
    return out;
}

/// A stretch of the capture where something sounds.
struct Segment {
    std::size_t from, to;  ///< samples
    double left = 0, right = 0;  ///< RMS of each channel over its middle
};

/// Stretches louder than -45 dBFS in 50 ms windows, gaps shorter than 0.25 s bridged.
std::vector<Segment> segmentsOf(const Stereo& s) {
    const std::size_t window = std::size_t(s.rate / 20);
    std::vector<Segment> out;
    std::size_t lastLoud = 0;
    bool open = false;
    for (std::size_t at = 0; at + window <= s.left.size(); at += window) {
        double e = 0;
        for (std::size_t i = at; i < at + window; ++i) e += 0.5 * (s.left[i] * s.left[i] + s.right[i] * s.right[i]);
        const bool loud = std::sqrt(e / double(window)) > 0.0056;  // -45 dBFS
        if (!loud) continue;
        if (open && at - lastLoud <= std::size_t(s.rate / 4)) {
            out.back().to = at + window;
        } else {
            out.push_back({at, at + window});
            open = true;
        }
        lastLoud = at;
    }
    for (Segment& g : out) {
        // The middle, away from the fades of starting and stopping.
        const std::size_t trim = (g.to - g.from) / 5;
        double l = 0, r = 0;
        for (std::size_t i = g.from + trim; i < g.to - trim; ++i) {
            l += double(s.left[i]) * s.left[i];
            r += double(s.right[i]) * s.right[i];
        }
        const double n = double(std::max<std::size_t>(1, g.to - g.from - 2 * trim));
        g.left = std::sqrt(l / n);
        g.right = std::sqrt(r / n);
    }
    return out;
}

double db(double x) { return 20 * std::log10(std::max(x, 1e-9)); }

/// Noise of a fixed seed: broadband, so the panning shows on every frequency.
std::shared_ptr<AudioClip> noiseClip(float seconds, const std::string& path) {
    std::vector<std::int16_t> samples(std::size_t(seconds * 22050));
    std::uint32_t x = 12345;
    for (auto& v : samples) {
        x = x * 1664525u + 1013904223u;
        v = std::int16_t(int(x >> 16) - 32768) / 2;
    }
    return AudioClip::fromSamples(std::move(samples), 1, 22050, path);
}

/// Points the OpenAL Soft of this test process at a wave file of `dir`. OpenAL Soft reads this when
/// it first opens a device, which in each test's own process happens after this.
fs::path captureInto(const fs::path& dir) {
    const fs::path wav = dir / "out.wav";
    const fs::path conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[general]\nchannels=stereo\n[wave]\nfile=" << wav.string() << "\n";
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    return wav;
}

/// Steps the world in real time (the wave writer writes in real time) for `seconds`.
void play(World& w, float seconds) {
    const auto frame = std::chrono::microseconds(16667);
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < int(seconds * 60); ++i) {
        w.step();
        next += frame;
        std::this_thread::sleep_until(next);
    }
}

}  // namespace

TEST(WaveCapture, EmittersAreHeardFromTheirSideAndFarOnesQuieterMusicInTheMiddle) {
    TempDir dir;
    const fs::path wav = captureInto(dir.path());
    TestWorld w;
    AudioSystem& audio = w.system<AudioSystem>();
    if (!audio.useOpenAL()) GTEST_SKIP() << "OpenAL Soft's wave driver is not available";
    // OpenAL Soft reads its settings once per process: run with others in one process (not one
    // process per test, as ctest does) it may already have chosen another driver.
    if (!fs::exists(wav)) GTEST_SKIP() << "OpenAL was set up earlier in this process without the wave driver";

    SceneObject& ears = w.create("Ears");
    ears.add<AudioListener>();  // at the origin, looking along +z: +x is to the right
    SceneObject& zombie = w.create("Zombie");
    zombie.setActive(false);
    auto& e = zombie.add<SoundEmitter>();
    e.calls = {noiseClip(0.6f, "sounds/noise.wav")};
    e.callInterval = 0.01f;
    e.pitchJitter = 0;
    e.minDistance = 2;
    e.maxDistance = 60;

    play(w, 0.4f);
    const std::pair<Vec3, const char*> places[] = {{{-4, 0, 0}, "left"}, {{4, 0, 0}, "right"}, {{20, 0, 0}, "far right"}};
    for (const auto& [where, what] : places) {
        zombie.transform().setPosition(where);
        zombie.setActive(true);
        play(w, 1.2f);
        zombie.setActive(false);
        play(w, 0.8f);
    }
    SceneObject& music = w.create("Music");
    music.setActive(false);
    music.add<MusicPlayer>().clip = noiseClip(2, "music/noise.wav");
    music.setActive(true);
    play(w, 1.5f);
    audio.useSilent();  // closes the device: the writer finishes its file

    const Stereo s = readCapture(wav);
    ASSERT_EQ(s.error, "");
    ASSERT_GT(s.rate, 0);
    const auto segments = segmentsOf(s);
    std::string found;
    for (const Segment& g : segments)
        found += fmt::format(" [{:.2f}-{:.2f} s: L {:.1f} R {:.1f} dB]", double(g.from) / s.rate, double(g.to) / s.rate,
                             db(g.left), db(g.right));
    ASSERT_EQ(segments.size(), 4u) << "left, right, far right, music; found" << found;
    const Segment& left = segments[0];
    const Segment& right = segments[1];
    const Segment& far = segments[2];
    const Segment& middle = segments[3];
    EXPECT_GT(db(left.left) - db(left.right), 6) << "a zombie on the left";
    EXPECT_GT(db(right.right) - db(right.left), 6) << "a zombie on the right";
    EXPECT_GT(db(far.right) - db(far.left), 6) << "still on the right";
    EXPECT_GT(db(right.right) - db(far.right), 8) << "20 m away against 4 m";
    EXPECT_NEAR(db(middle.left), db(middle.right), 1) << "the music sounds the same on both sides";
}

TEST(WaveCapture, AReverbLetsAPositionedClickRingOn) {
    TempDir dir;
    const fs::path wav = captureInto(dir.path());
    TestWorld w;
    AudioSystem& audio = w.system<AudioSystem>();
    if (!audio.useOpenAL()) GTEST_SKIP() << "OpenAL Soft's wave driver is not available";
    // OpenAL Soft reads its settings once per process: run with others in one process (not one
    // process per test, as ctest does) it may already have chosen another driver.
    if (!fs::exists(wav)) GTEST_SKIP() << "OpenAL was set up earlier in this process without the wave driver";
    auto* device = dynamic_cast<OpenALAudioBackend*>(&audio.backend());
    ASSERT_NE(device, nullptr);
    if (!device->hasEffects()) GTEST_SKIP() << "the device has no effects extension";

    w.create("Ears").add<AudioListener>();
    SceneObject& room = w.create("Room");
    room.setActive(false);
    auto& reverb = room.add<AudioReverb>();
    reverb.decayTime = 1.5f;
    reverb.wet = 1;
    // A 20 ms burst, 3 m ahead: what follows it in the capture is the room.
    auto click = noiseClip(0.02f, "sounds/click.wav");
    SceneObject& source = w.create("Click");
    source.transform().setPosition({0, 0, 3});
    auto& e = source.add<SoundEmitter>();
    e.pitchJitter = 0;
    // Its first call comes anywhere within one interval: a tiny one sounds at once.
    e.callInterval = 0.001f;
    e.calls = {click};
    source.setActive(false);
    play(w, 0.3f);
    source.setActive(true);
    play(w, 0.05f);
    source.setActive(false);
    play(w, 1.2f);           // dry: the click and nothing after
    room.setActive(true);
    play(w, 0.1f);
    source.setActive(true);
    play(w, 0.05f);
    source.setActive(false);
    play(w, 2.0f);           // wet: the click and its tail
    audio.useSilent();

    const Stereo s = readCapture(wav);
    ASSERT_EQ(s.error, "");
    // The clicks are the two loudest moments; measure what follows each from 100 to 600 ms.
    auto energyAfter = [&](std::size_t from) {
        const std::size_t a = from + std::size_t(s.rate / 10), b = from + std::size_t(s.rate * 6 / 10);
        double e2 = 0;
        for (std::size_t i = a; i < b && i < s.left.size(); ++i) e2 += double(s.left[i]) * s.left[i] + double(s.right[i]) * s.right[i];
        return std::sqrt(e2 / double(b - a));
    };
    auto firstLoud = [&](std::size_t from) {
        for (std::size_t i = from; i < s.left.size(); ++i)
            if (std::abs(s.left[i]) > 0.05f || std::abs(s.right[i]) > 0.05f) return i;
        return s.left.size();
    };
    const std::size_t dry = firstLoud(0);
    ASSERT_LT(dry, s.left.size());
    const std::size_t wet = firstLoud(dry + std::size_t(s.rate));
    ASSERT_LT(wet, s.left.size()) << "the second click";
    EXPECT_LT(db(energyAfter(dry)), -60) << "no room without the reverb";
    EXPECT_GT(db(energyAfter(wet)), -45) << "the reverb's tail";
}
