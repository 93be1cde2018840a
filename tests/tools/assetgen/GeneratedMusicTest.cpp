// The generated music: the two tracks the scenes play, loops that run into themselves without a
// click or a jump in level, quieter than the effects, with a steady beat and in a key (most of the
// tonal energy on the notes of its scale), which noise or a broken score would not be.
#include <gtest/gtest.h>

#include "tests/tools/assetgen/GeneratedAssets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>

namespace {

constexpr double kRate = 44100.0;

struct TrackExpectation {
    const char* name;
    /// Pitch classes of its scale (0 = C): the natural minor with the raised seventh of its
    /// dominant chord.
    std::array<int, 8> scale;
};

const TrackExpectation kTracks[] = {
    {"menu_theme", {9, 11, 0, 2, 4, 5, 7, 8}},   // A minor
    {"level_loop", {2, 4, 5, 7, 9, 10, 0, 1}},   // D minor
};

std::vector<double> samplesOf(const std::string& name) {
    const GeneratedFile* f = findGenerated("music/" + name + ".wav");
    if (!f) return {};
    const ParsedWav wav = parseWav(f->bytes);
    EXPECT_EQ(wav.error, "");
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.sampleRate, 44100);
    EXPECT_EQ(wav.bitsPerSample, 16);
    std::vector<double> out;
    for (std::int16_t s : wav.samples) out.push_back(s / 32768.0);
    return out;
}

double rms(const std::vector<double>& s, std::size_t from, std::size_t to) {
    double e = 0;
    for (std::size_t i = from; i < to; ++i) e += s[i] * s[i];
    return std::sqrt(e / double(to - from));
}

double db(double x) { return 20.0 * std::log10(std::max(x, 1e-12)); }

/// Energy of one frequency over a stretch of samples (Goertzel).
double toneEnergy(const std::vector<double>& s, std::size_t from, std::size_t to, double hz) {
    const double k = 2.0 * std::cos(2.0 * std::numbers::pi * hz / kRate);
    double a = 0, b = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double c = s[i] + k * a - b;
        b = a;
        a = c;
    }
    return a * a + b * b - k * a * b;
}

}  // namespace

TEST(GeneratedMusic, AreTheTracksTheScenesPlay) {
    std::set<std::string> produced;
    for (const GeneratedFile& f : generatedFiles())
        if (f.relativePath.starts_with("music/")) produced.insert(f.relativePath);
    EXPECT_EQ(produced, (std::set<std::string>{"music/menu_theme.wav", "music/level_loop.wav"}));
}

TEST(GeneratedMusic, LoopsSeamlesslyAndSitsUnderTheEffects) {
    for (const TrackExpectation& t : kTracks) {
        SCOPED_TRACE(t.name);
        const std::vector<double> s = samplesOf(t.name);
        ASSERT_GT(s.size(), 1000u);
        const std::size_t n = s.size();
        const double seconds = double(n) / kRate;
        EXPECT_GE(seconds, 20.0);
        EXPECT_LE(seconds, 60.0);

        double peak = 0;
        for (double v : s) peak = std::max(peak, std::abs(v));
        EXPECT_NEAR(db(peak), -9.0, 0.3) << "the effects peak at -3 dBFS; the music stays below";
        const double level = db(rms(s, 0, n));
        EXPECT_GT(level, -28.0) << "too quiet to carry";
        EXPECT_LT(level, -14.0) << "too loud under the effects";

        // The step from the last sample to the first is an ordinary step of this music: no larger
        // than the steps that 999 in 1,000 samples take anywhere in it. A loop cut at a random
        // place jumps by a good part of the signal's range instead.
        std::vector<double> steps;
        for (std::size_t i = 1; i < n; ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() * 999 / 1000), steps.end());
        const double usual = steps[steps.size() * 999 / 1000];
        const double seam = std::abs(s[0] - s[n - 1]);
        EXPECT_LE(seam, usual) << "seam step " << seam << ", 99.9th percentile " << usual;
        // No click either: the seam's bend (second difference) is as small as anywhere's.
        const double bend = std::abs(s[0] - 2 * s[n - 1] + s[n - 2]);
        EXPECT_LE(bend, 2 * usual);

        // The ends match in level: the last two seconds and the first differ by little (a loop
        // that builds up or dies away would jump back at the seam).
        const auto ends = std::size_t(2 * kRate);
        EXPECT_NEAR(db(rms(s, n - ends, n)), db(rms(s, 0, ends)), 3.0);
    }
}

TEST(GeneratedMusic, HasABeatAndIsInItsKey) {
    for (const TrackExpectation& t : kTracks) {
        SCOPED_TRACE(t.name);
        const std::vector<double> s = samplesOf(t.name);
        ASSERT_GT(s.size(), std::size_t(10 * kRate));

        // The beat: the loudness envelope of the attacks (the signal's first difference, where
        // drums and plucks stand out of sustained chords; 10 ms frames, rises only) repeats
        // strongly at some period between 0.4 s (a beat at 150 a minute) and 4 s (a bar at 60).
        std::vector<double> attacks(s.size(), 0.0);
        for (std::size_t i = 1; i < s.size(); ++i) attacks[i] = s[i] - s[i - 1];
        const auto frame = std::size_t(0.01 * kRate);
        std::vector<double> env;
        for (std::size_t i = 0; i + frame <= s.size(); i += frame) env.push_back(rms(attacks, i, i + frame));
        std::vector<double> onset(env.size(), 0.0);
        for (std::size_t i = 1; i < env.size(); ++i) onset[i] = std::max(0.0, env[i] - env[i - 1]);
        double mean = 0;
        for (double v : onset) mean += v;
        mean /= double(onset.size());
        for (double& v : onset) v -= mean;
        auto correlation = [&](std::size_t lag) {
            double num = 0, a = 0, b = 0;
            for (std::size_t i = 0; i + lag < onset.size(); ++i) {
                num += onset[i] * onset[i + lag];
                a += onset[i] * onset[i];
                b += onset[i + lag] * onset[i + lag];
            }
            return num / std::sqrt(a * b);
        };
        double best = 0;
        for (std::size_t lag = 40; lag <= 400; ++lag) best = std::max(best, correlation(lag));
        EXPECT_GT(best, 0.6) << "no steady pulse";

        // The key: of the energy on the twelve notes (C2 to B5), most falls on the scale's eight.
        std::array<double, 12> chroma{};
        for (std::size_t from = 0; from + std::size_t(kRate) <= s.size(); from += std::size_t(2 * kRate))
            for (int midi = 36; midi < 84; ++midi)
                chroma[std::size_t(midi % 12)] +=
                    toneEnergy(s, from, from + std::size_t(kRate), 440.0 * std::pow(2.0, (midi - 69) / 12.0));
        double inScale = 0, all = 0;
        for (int pc = 0; pc < 12; ++pc) {
            all += chroma[std::size_t(pc)];
            if (std::find(t.scale.begin(), t.scale.end(), pc) != t.scale.end()) inScale += chroma[std::size_t(pc)];
        }
        EXPECT_GT(inScale / all, 0.85) << "noise puts 8/12 of it there";
    }
}
