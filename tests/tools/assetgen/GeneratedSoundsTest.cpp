// The generated sound clips: the names the game's scenes use, valid 16-bit mono WAV files of the
// intended length and level without clicks, and clips that sound like their names in the ways a
// test can measure (gun character, beep pitch, a rising cue, distinct footstep variants).
#include <gtest/gtest.h>

#include "tests/tools/assetgen/GeneratedAssets.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace {

struct ClipExpectation {
    const char* name;
    double minSeconds;  ///< shortest length this kind of clip may have
    double maxSeconds;  ///< longest
};

// The clip names the scene files refer to, and how long each kind of clip may be.
const ClipExpectation kClips[] = {
    {"glock_shot", 0.2, 1.5},    {"akm_shot", 0.2, 1.5},      {"mp5k_shot", 0.2, 1.5},
    {"m870_shot", 0.2, 1.5},     {"dry_fire", 0.05, 0.2},     {"mag_out", 0.15, 0.8},
    {"mag_in", 0.15, 0.8},       {"bolt_pull", 0.15, 0.8},    {"slide_pull", 0.15, 0.8},
    {"shell_insert", 0.15, 0.8}, {"pump", 0.15, 0.8},         {"footstep_1", 0.1, 0.4},
    {"footstep_2", 0.1, 0.4},    {"footstep_3", 0.1, 0.4},    {"footstep_4", 0.1, 0.4},
    {"jump", 0.2, 0.6},          {"land", 0.2, 0.6},          {"zombie_attack", 0.4, 2.0},
    {"zombie_death", 0.5, 2.0},  {"zombie_groan", 0.8, 2.0},  {"purchase", 0.4, 1.5},
    {"zombie_groan_2", 0.8, 2.5}, {"zombie_groan_3", 0.8, 2.0}, {"zombie_step_1", 0.2, 0.6},
    {"zombie_step_2", 0.2, 0.6},
    {"countdown_beep", 0.08, 0.3}, {"prepare_cue", 0.3, 1.2}, {"fight_cue", 0.3, 1.2},
    {"crash", 0.6, 2.0},         {"hurt", 0.2, 0.6},          {"ui_click", 0.05, 0.1},
    {"ricochet", 0.4, 1.2},      {"bullet_impact", 0.1, 0.4}, {"case_drop", 0.3, 1.0},
};

constexpr double kFullScale = 32768.0;

std::vector<double> samplesOf(const std::string& name) {
    const GeneratedFile* f = findGenerated("sounds/" + name + ".wav");
    if (!f) return {};
    std::vector<double> out;
    for (std::int16_t s : parseWav(f->bytes).samples) out.push_back(s / kFullScale);
    return out;
}

double seconds(const std::vector<double>& s) { return static_cast<double>(s.size()) / 44100.0; }

double rms(const std::vector<double>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double e = 0;
    for (std::size_t i = from; i < to; ++i) e += s[i] * s[i];
    return to > from ? std::sqrt(e / static_cast<double>(to - from)) : 0.0;
}

double dbfs(double level) { return 20.0 * std::log10(std::max(level, 1e-12)); }

/// Sign changes per second: twice the pitch of a tone, a rough brightness measure of noise.
double crossingsPerSecond(const std::vector<double>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n / (static_cast<double>(to - from) / 44100.0);
}

/// The share of a clip's energy below about 250 Hz (a two-pole low-pass of our own).
double bassShare(const std::vector<double>& s) {
    const double a = 1.0 - std::exp(-2.0 * std::numbers::pi * 250.0 / 44100.0);
    double y1 = 0, y2 = 0, low = 0, all = 0;
    for (double x : s) {
        y1 += a * (x - y1);
        y2 += a * (y1 - y2);
        low += y2 * y2;
        all += x * x;
    }
    return low / all;
}

TEST(GeneratedSounds, AreExactlyTheClipsTheGameNames) {
    std::set<std::string> expected;
    for (const ClipExpectation& c : kClips) expected.insert("sounds/" + std::string(c.name) + ".wav");
    std::set<std::string> produced;
    for (const GeneratedFile& f : generatedFiles())
        if (f.relativePath.starts_with("sounds/")) produced.insert(f.relativePath);
    EXPECT_EQ(produced, expected);
}

void checkClip(const ClipExpectation& c) {
    const GeneratedFile* file = findGenerated("sounds/" + std::string(c.name) + ".wav");
    ASSERT_NE(file, nullptr);
    const ParsedWav wav = parseWav(file->bytes);
    ASSERT_EQ(wav.error, "");
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.sampleRate, 44100);
    EXPECT_EQ(wav.bitsPerSample, 16);
    EXPECT_EQ(wav.blockAlign, 2);
    EXPECT_EQ(wav.byteRate, 88200);

    std::vector<double> s;
    for (std::int16_t v : wav.samples) s.push_back(v / kFullScale);
    ASSERT_FALSE(s.empty());
    EXPECT_GE(seconds(s), c.minSeconds);
    EXPECT_LE(seconds(s), c.maxSeconds);

    double peak = 0, sum = 0;
    for (double v : s) {
        peak = std::max(peak, std::abs(v));
        sum += v;
    }
    EXPECT_NEAR(dbfs(peak), -3.0, 0.2);
    EXPECT_GT(dbfs(rms(s)), -35.0) << "nearly silent";
    EXPECT_LT(std::abs(sum / static_cast<double>(s.size())), 0.005) << "DC offset";

    // Starts and ends at silence, reached gradually: a clip cut off mid-wave clicks.
    EXPECT_EQ(s.front(), 0.0);
    EXPECT_EQ(s.back(), 0.0);
    EXPECT_LT(std::abs(s[1]), 0.01);
    EXPECT_LT(std::abs(s[s.size() - 2]), 0.01);
    EXPECT_LT(rms(s, s.size() - 44, s.size()), 0.02) << "loud in its last millisecond";
}

TEST(GeneratedSounds, EachIsAValidClipOfTheIntendedLengthAndLevel) {
    for (const ClipExpectation& c : kClips) {
        SCOPED_TRACE(c.name);
        checkClip(c);
    }
}

TEST(GeneratedSounds, GunsHaveDistinctCharacter) {
    const auto glock = samplesOf("glock_shot");
    const auto akm = samplesOf("akm_shot");
    const auto mp5k = samplesOf("mp5k_shot");
    const auto m870 = samplesOf("m870_shot");
    ASSERT_FALSE(glock.empty() || akm.empty() || mp5k.empty() || m870.empty());

    // The shotgun booms longest and deepest, the rifle rings on longer than the pistol, and the
    // SMG is the shortest, brightest snap.
    EXPECT_GT(seconds(m870), seconds(akm));
    EXPECT_GT(seconds(akm), seconds(glock));
    EXPECT_GT(seconds(glock), seconds(mp5k));
    for (const auto* other : {&glock, &akm, &mp5k}) {
        EXPECT_GT(bassShare(m870), bassShare(*other));
        if (other != &mp5k) {
            EXPECT_GT(crossingsPerSecond(mp5k), crossingsPerSecond(*other));
        }
    }
    EXPECT_GT(bassShare(akm), bassShare(glock));
}

TEST(GeneratedSounds, CountdownBeepIsASteadyTone) {
    const auto beep = samplesOf("countdown_beep");
    ASSERT_FALSE(beep.empty());
    // Two crossings per cycle of a 1 kHz tone, measured away from the fades.
    const std::size_t from = beep.size() / 5, to = beep.size() * 3 / 4;
    EXPECT_NEAR(crossingsPerSecond(beep, from, to), 2000.0, 60.0);
    EXPECT_NEAR(dbfs(rms(beep, from, to)), dbfs(0.708 / std::sqrt(2.0)), 1.5) << "not held at full level";
}

TEST(GeneratedSounds, PrepareCueRises) {
    const auto cue = samplesOf("prepare_cue");
    ASSERT_FALSE(cue.empty());
    const std::size_t tenth = cue.size() / 10;
    EXPECT_GT(crossingsPerSecond(cue, 6 * tenth, 7 * tenth), 2.0 * crossingsPerSecond(cue, tenth, 2 * tenth));
}

TEST(GeneratedSounds, FootstepVariantsDiffer) {
    std::vector<std::vector<double>> steps;
    for (const char* name : {"footstep_1", "footstep_2", "footstep_3", "footstep_4"}) steps.push_back(samplesOf(name));
    for (std::size_t a = 0; a < steps.size(); ++a)
        for (std::size_t b = a + 1; b < steps.size(); ++b) {
            const std::size_t n = std::min(steps[a].size(), steps[b].size());
            ASSERT_GT(n, 0u);
            double dot = 0;
            for (std::size_t i = 0; i < n; ++i) dot += steps[a][i] * steps[b][i];
            const double correlation = dot / (rms(steps[a], 0, n) * rms(steps[b], 0, n) * static_cast<double>(n));
            EXPECT_LT(correlation, 0.9) << "footstep_" << a + 1 << " and footstep_" << b + 1 << " are near copies";
        }
}

}  // namespace
