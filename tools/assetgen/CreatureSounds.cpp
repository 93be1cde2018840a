// tools/assetgen/CreatureSounds.cpp — zombie moans, snarls and dragged steps, from the same voice
// and noise layers as the other clips.
#include "tools/assetgen/CreatureSounds.h"

#include "tools/assetgen/Biquad.h"
#include "tools/assetgen/SynthVoices.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Builds each clip by mixing generated layers into a Signal. The two vocal clips shape a voice
// with an envelope that falls to zero at the end, then normalise the mix before saturating it; the
// step returns its summed layers as they are.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
using K = Biquad::Kind;
}  // namespace

Signal zombieMoan(SynthRandom& rng) {
    constexpr double len = 2.2;
    const Formants from{{{520, 1.0, 6}, {900, 0.5, 8}, {2300, 0.2, 10}}};
    const Formants to{{{330, 1.0, 6}, {700, 0.35, 8}, {2200, 0.12, 10}}};
    Signal v = voice(
        rng, len, [](double t) { return 72.0 + 5.0 * std::sin(kTwoPi * 0.45 * t) - 8.0 * t / len; }, from, to, 24,
        0.5, 0.3);
    // Rises along a 1.5 power, so at 0.25 the gain is about 0.35, holds at full from 0.5 to 1.4,
    // then falls evenly to zero at 2.2.
    v.shape([](double t) {
        const double rise = std::pow(std::min(1.0, t / 0.5), 1.5);
        const double fall = std::clamp((len - t) / 0.8, 0.0, 1.0);
        return rise * fall;
    });
    Signal mix(len);
    mix.mixAt(v.normalizePeak(1.0), 0, 1.0);
    mix.mixAt(noiseBurst(rng, len, K::Lowpass, 900, 0.7, 0.5, 0.8), 0.1, 0.12);  // breath through it
    return mix.normalizePeak(1.0).saturate(1.4);
}

Signal zombieSnarl(SynthRandom& rng) {
    constexpr double len = 1.1;
    const Formants from{{{700, 1.0, 5}, {1150, 0.6, 7}, {2500, 0.3, 9}}};
    const Formants to{{{560, 1.0, 5}, {950, 0.5, 7}, {2400, 0.25, 9}}};
    // The half sine climbs from 105 to 150 at 0.35 and is back at 105 by 0.7, where min holds it.
    Signal v = voice(
        rng, len, [](double t) { return 105.0 + 45.0 * std::sin(std::numbers::pi * std::min(1.0, t / 0.7)); }, from, to,
        40, 0.75, 0.35);
    v.shape([](double t) { return std::min(1.0, t / 0.08) * std::clamp((len - t) / 0.35, 0.0, 1.0); });
    Signal mix(len);
    mix.mixAt(v.normalizePeak(1.0), 0, 1.0);
    return mix.normalizePeak(1.0).saturate(2.2);
}

Signal zombieStep(SynthRandom& rng, int variant) {
    const double heavy = variant == 0 ? 1.0 : 0.85;
    const double drag = variant == 0 ? 0.22 : 0.3;
    // Room for the drag layers, which start at 0.05 and 0.06: 0.39 in all for variant 0, 0.47
    // otherwise.
    Signal mix(0.12 + drag + 0.05);
    mix.mixAt(thump(0.25, 95 * heavy, 45 * heavy, 0.02, 0.003, 0.04), 0, 1.0);
    mix.mixAt(noiseBurst(rng, 0.2, K::Lowpass, 450, 0.8, 0.003, 0.03), 0, 0.8);
    mix.mixAt(scrape(rng, drag, 1100, 0.9, 90), 0.05, 0.45);  // the foot dragged over the ground
    mix.mixAt(crackle(rng, drag, 500, 2500, 0.12), 0.06, 0.18);
    return mix;
}
