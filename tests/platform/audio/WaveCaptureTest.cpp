// What a sound device hears, captured through OpenAL Soft's wave writer (its "wave" driver writes
// the mix to a file in real time): an emitter on the listener's left is louder on the left
// channel, one on the right on the right, a far one quieter than a near one, and the music sits
// in the middle. Skipped where the wave driver is not there.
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
    const fs::path wav = dir.path() / "out.wav";
    const fs::path conf = dir.path() / "alsoft.conf";
    std::ofstream(conf) << "[general]\nchannels=stereo\n[wave]\nfile=" << wav.string() << "\n";
    // Read by OpenAL Soft when it first opens a device, which in this test process is below.
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", conf.c_str(), 1);

    TestWorld w;
    AudioSystem& audio = w.system<AudioSystem>();
    if (!audio.useOpenAL()) GTEST_SKIP() << "OpenAL Soft's wave driver is not available";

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
