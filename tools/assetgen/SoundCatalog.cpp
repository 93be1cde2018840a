// tools/assetgen/SoundCatalog.cpp — the recipes of the game's sound clips.
//
// Every clip is a handful of layers from SynthVoices mixed at offsets: gunshots are a crack, a
// blast body, a low thump and a darkening tail; handling sounds are scrapes and struck metal parts
// (modal resonances); footfalls are low thuds with grit; zombies and the player's pain are
// formant-filtered sawtooth voices; interface sounds are plain tones and bells.
#include "tools/assetgen/SoundCatalog.h"

#include "tools/assetgen/Biquad.h"
#include "tools/assetgen/CreatureSounds.h"
#include "tools/assetgen/SynthVoices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using K = Biquad::Kind;
// Synthesises the game's sound clips. soundCatalog hands out a table, built once, that pairs clip
// names with recipes; synthesizeSound seeds a fresh SynthRandom from the name, runs the recipe and
// finishes the mix. A typical recipe starts from a silent Signal of the clip's length, renders
// layers that peak at 1 and adds them at offsets. The layers of one recipe share that generator,
// so adding, removing or reordering a noisy layer changes the noise of those after it. Levels
// inside a recipe may pass full scale, because the last finishing step sets the peak.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

/// A struck part from a literal list of modes.
Signal part(SynthRandom& rng, std::initializer_list<Mode> modes, double strike, double seconds = 0.12,
            double pitchScale = 1.0) {
    // The span points into the caller's braced list, which lives until the caller's full
    // expression ends, so it stays valid for the whole call to ring.
    return ring(rng, seconds, std::span<const Mode>(modes.begin(), modes.size()), strike, pitchScale);
}

/// Linear ramp 1 → 0 between from and to (seconds).
double releaseBetween(double t, double from, double to) { return std::clamp((to - t) / (to - from), 0.0, 1.0); }

// --- gunshots ---------------------------------------------------------------------------------

struct GunshotStyle {
    // Length of the clip and of its body, thump and tail layers; the four styles below allow
    // roughly four to six tailTau, so the tail has largely decayed before the end.
    double seconds;
    // High-pass cutoff in Hz, decay time in seconds, and peak level relative to the other layers.
    double crackHp, crackTau, crackGain;             ///< the supersonic/muzzle crack
    double bodyLp, bodyTau, bodyGain;                 ///< the blast itself
    // The pitch glides from thumpFrom towards thumpTo (Hz) with a fixed 0.02 s time constant,
    // while thumpTau sets how fast the loudness decays.
    double thumpFrom, thumpTo, thumpTau, thumpGain;   ///< the low punch
    // tailLp is the cutoff at the start of the tail; gunshot lowers it towards 35% of that value.
    double tailLp, tailTau, tailGain;                 ///< reflections
    double drive;                                     ///< saturation: heavier guns are dirtier
    // An actionGain of 0 leaves the layer out altogether, and actionAt is then ignored.
    double actionAt, actionGain;                      ///< the action cycling after the shot
};

// Crack, body, thump and tail are mixed first and saturated together, so they distort as one
// blast; the action is added afterwards and stays undistorted.
Signal gunshot(SynthRandom& rng, const GunshotStyle& s) {
    Signal mix(s.seconds);
    mix.mixAt(noiseBurst(rng, 0.06, K::Highpass, s.crackHp, 0.7, 0.0002, s.crackTau), 0, s.crackGain);
    mix.mixAt(noiseBurst(rng, s.seconds, K::Lowpass, s.bodyLp, 0.9, 0.0008, s.bodyTau), 0, s.bodyGain);
    mix.mixAt(thump(s.seconds, s.thumpFrom, s.thumpTo, 0.02, 0.001, s.thumpTau), 0, s.thumpGain);
    // The tail darkens as it dies: walls absorb the highs first.
    Biquad tailFilter(K::Lowpass, s.tailLp, 0.7, Signal::kSampleRate);
    // The filter carries state from sample to sample, which works because render calls the
    // function once per sample in order.
    Signal tail = Signal::render(s.seconds, [&](double t) {
        // With tailLp 1100 and tailTau 0.2 the cutoff starts at 1100 Hz, is about 648 Hz after 0.2
        // s and approaches 385 Hz.
        tailFilter.tune(s.tailLp * (0.35 + 0.65 * std::exp(-t / s.tailTau)), 0.7);
        return tailFilter.process(rng.bipolar()) * percussive(t, 0.006, s.tailTau);
    });
    // The tail is rendered here rather than by a layer function, so it must be brought to peak 1
    // itself for tailGain to compare with the other gains.
    mix.mixAt(tail.normalizePeak(1.0), 0.002, s.tailGain);
    // Normalising first makes drive mean the same amount of distortion whatever the layer gains
    // add up to.
    mix.normalizePeak(1.0).saturate(s.drive);
    // Skipping the part also skips its random draws.
    if (s.actionGain > 0)
        mix.mixAt(part(rng, {{2400, 1.0, 0.012}, {4100, 0.6, 0.008}, {6300, 0.4, 0.005}}, 0.4, 0.08), s.actionAt,
                  s.actionGain);
    return mix;
}

// --- footfalls --------------------------------------------------------------------------------

struct StepStyle {
    // Low-pass cutoff in Hz for the heel; the toe uses 1.4 times this value and so sounds
    // brighter.
    double heelLp;    ///< brightness of the heel strike
    double toeDelay;  ///< seconds from heel to toe
    // Peak level of the toe strike, relative to the heel's 1.0.
    double toeGain;
    double grit;      ///< level of the gravel under the sole
    // Scales both ends of the glide: 1.08 turns 110 to 60 Hz into 118.8 to 64.8 Hz.
    double pitch;     ///< scales the thud's frequency
};

// Heel and toe are separate noise strikes, each with its own grit, over one thud at the heel. The
// toe burst lasts 0.15 s, so a toeDelay above 0.11 would have its end cut by the 0.26 s clip.
Signal footstep(SynthRandom& rng, const StepStyle& s) {
    Signal mix(0.26);
    mix.mixAt(noiseBurst(rng, 0.2, K::Lowpass, s.heelLp, 0.8, 0.002, 0.022), 0, 1.0);
    mix.mixAt(thump(0.2, 110 * s.pitch, 60 * s.pitch, 0.015, 0.002, 0.03), 0, 0.6);
    mix.mixAt(noiseBurst(rng, 0.15, K::Lowpass, s.heelLp * 1.4, 0.8, 0.002, 0.018), s.toeDelay, s.toeGain);
    mix.mixAt(crackle(rng, 0.18, 900, 2500, 0.035), 0.003, s.grit);
    mix.mixAt(crackle(rng, 0.12, 700, 2500, 0.025), s.toeDelay, s.grit * 0.7);
    return mix;
}

// Noise through a band-pass whose centre glides from fromHz to toHz. Both must be positive, since
// the glide works with their ratio.
Signal whoosh(SynthRandom& rng, double seconds, double fromHz, double toHz, double q) {
    Biquad band(K::Bandpass, fromHz, q, Signal::kSampleRate);
    return Signal::render(seconds,
                          [&](double t) {
                              // Equal times cover equal frequency ratios, so the glide sounds
                              // even: from 2500 to 700 Hz the midpoint is about 1323 Hz, not 1600.
                              band.tune(fromHz * std::pow(toHz / fromHz, t / seconds), q);
                              // The hump is zero at both ends, so the layer can be mixed in at an
                              // offset without a click.
                              return band.process(rng.bipolar()) * hump(t, seconds, 1.5);
                          })
        .normalizePeak(1.0);
}

// --- voices -----------------------------------------------------------------------------------

Signal zombieGroan(SynthRandom& rng) {
    constexpr double len = 1.8;
    const Formants from{{{600, 1.0, 6}, {1000, 0.6, 8}, {2400, 0.25, 10}}};
    const Formants to{{{450, 1.0, 6}, {800, 0.5, 8}, {2300, 0.2, 10}}};
    // The pitch starts at 88 Hz, wavers by 6 Hz at a slow 0.7 Hz and sinks by 10 Hz over the clip,
    // while the formants glide down from the first set to the second.
    Signal v = voice(
        rng, len, [](double t) { return 88.0 + 6.0 * std::sin(kTwoPi * 0.7 * t) - 10.0 * t / len; }, from, to, 32,
        0.55, 0.25);
    // voice has no envelope of its own, so this supplies one: a swell over 0.35 s, full level
    // until 1.15 s, then a straight fall to zero at the clip's end (half level at 1.475 s).
    v.shape([](double t) { return std::pow(std::min(1.0, t / 0.35), 1.5) * releaseBetween(t, 1.15, len); });
    Signal mix(len);
    // Shaping changes the peak, so the voice is normalised after it; otherwise the breath layer's
    // 0.12 would not be relative to a peak of 1.
    mix.mixAt(v.normalizePeak(1.0), 0, 1.0);
    // Slow-rising breath under the voice. It starts 0.05 s late at full clip length, so its last
    // 0.05 s is cut.
    mix.mixAt(noiseBurst(rng, len, K::Lowpass, 1200, 0.7, 0.4, 0.6), 0.05, 0.12);
    return mix.normalizePeak(1.0).saturate(1.5);
}

Signal zombieAttack(SynthRandom& rng) {
    constexpr double len = 0.75;
    const Formants from{{{800, 1.0, 5}, {1250, 0.7, 6}, {2600, 0.35, 8}}};
    const Formants to{{{700, 1.0, 5}, {1100, 0.6, 6}, {2500, 0.3, 8}}};
    // The pitch jumps up from 150 to 240 Hz in 0.12 s, then decays to about 113 Hz at the end.
    // Both branches give 240 Hz at 0.12 s, so there is no step between them.
    Signal v = voice(
        rng, len, [](double t) { return t < 0.12 ? 150.0 + 90.0 * t / 0.12 : 240.0 * std::exp(-(t - 0.12) * 1.2); },
        from, to, 48, 0.8, 0.5);
    v.shape([](double t) { return percussive(t, 0.03, 0.3); });
    Signal mix(len);
    mix.mixAt(v.normalizePeak(1.0), 0, 1.0);
    mix.mixAt(whoosh(rng, 0.25, 2500, 700, 1.2), 0.05, 0.35);  // the swipe of the arm
    // The strongest drive among the recipes here, giving the attack its harsh edge.
    return mix.normalizePeak(1.0).saturate(3.0);
}

Signal zombieDeath(SynthRandom& rng) {
    constexpr double len = 1.6;
    const Formants from{{{750, 1.0, 5}, {1200, 0.7, 6}, {2500, 0.3, 8}}};
    const Formants to{{{350, 1.0, 5}, {700, 0.5, 6}, {2300, 0.15, 8}}};
    // The pitch slides from 220 Hz towards 45 Hz and has reached about 80 Hz when the clip ends.
    Signal v = voice(
        rng, len, [](double t) { return 45.0 + 175.0 * std::exp(-t); }, from, to, 22, 0.7, 0.3);
    // A gurgle: the voice breaks up at an irregular ~10 Hz as it fades.
    double gurglePhase = 0;
    // The lambda advances gurglePhase on each call, so it depends on shape visiting the samples
    // once each and in order.
    v.shape([&](double t) {
        // The rate swings between 6 and 12 Hz. Adding it up sample by sample keeps the phase
        // continuous while the rate changes.
        gurglePhase += kTwoPi * (9.0 + 3.0 * std::sin(kTwoPi * 1.3 * t)) / Signal::kSampleRate;
        // The depth grows over 0.8 s: at 0.4 s the gain dips to 0.7, and from 0.8 s on it dips to
        // 0.4.
        const double gurgle = 1.0 - 0.6 * std::min(1.0, t / 0.8) * (0.5 + 0.5 * std::sin(gurglePhase));
        // The voice reaches zero at 1.25 s, and is down to about 6% when the body lands at 1.2 s,
        // leaving the fall clearly audible.
        return std::min(1.0, t / 0.04) * releaseBetween(t, 0.4, 1.25) * gurgle;
    });
    Signal mix(len);
    mix.mixAt(v.normalizePeak(1.0), 0, 1.0);
    // The body hits the ground.
    mix.mixAt(thump(0.35, 90, 45, 0.05, 0.002, 0.08), 1.2, 0.35);
    // Starts together with the thump so that the two are heard as one impact; both end before the
    // 1.6 s clip does.
    mix.mixAt(noiseBurst(rng, 0.3, K::Lowpass, 700, 0.8, 0.002, 0.05), 1.2, 0.3);
    return mix.normalizePeak(1.0).saturate(2.0);
}

Signal hurt(SynthRandom& rng) {
    constexpr double len = 0.4;
    const Formants from{{{650, 1.0, 5}, {1100, 0.6, 6}, {2500, 0.3, 8}}};
    const Formants to{{{550, 1.0, 5}, {1000, 0.55, 6}, {2400, 0.25, 8}}};
    // A yelp that drops from 230 Hz towards 150 Hz, already near 179 Hz after 0.1 s.
    Signal v = voice(
        rng, len, [](double t) { return 150.0 + 80.0 * std::exp(-t / 0.1); }, from, to, 30, 0.2, 0.2);
    // A 12 ms attack puts the voice just behind the blow, whose own attack takes 1 ms.
    v.shape([](double t) { return percussive(t, 0.012, 0.11); });
    Signal mix(len);
    mix.mixAt(v.normalizePeak(1.0), 0, 1.0);
    mix.mixAt(thump(0.2, 140, 70, 0.02, 0.001, 0.025), 0, 0.4);  // the blow itself
    return mix;
}

// --- interface and cues -----------------------------------------------------------------------

Signal bell(SynthRandom& rng, double hz) {
    // The partials are mostly not whole multiples of hz, which makes the tone metallic, and higher
    // ones die sooner. The top one is 5.4 × hz, so hz must stay below about 4083 to keep it under
    // half the sample rate.
    return part(rng, {{hz, 1.0, 0.5}, {hz * 2.0, 0.5, 0.3}, {hz * 2.76, 0.35, 0.22}, {hz * 4.07, 0.2, 0.15},
                      {hz * 5.4, 0.12, 0.1}},
                0.3, 0.85);
}

Signal purchase(SynthRandom& rng) {
    Signal mix(1.0);
    mix.mixAt(part(rng, {{520, 1.0, 0.025}, {1350, 0.6, 0.018}, {2450, 0.4, 0.012}}, 0.5), 0, 0.6);  // the lever
    for (int i = 0; i < 7; ++i) {  // coins rattling in the drawer
        // One random base pitch per coin; the other two modes keep fixed ratios to it, so the
        // coins differ in pitch but share a timbre.
        const double hz = rng.range(4200, 5200);
        mix.mixAt(part(rng, {{hz, 1.0, 0.012}, {hz * 1.52, 0.6, 0.009}, {hz * 2.31, 0.4, 0.006}}, 0.3, 0.05),
                  rng.range(0.015, 0.11), rng.range(0.2, 0.35));
    }
    mix.mixAt(bell(rng, 2093.0), 0.11, 1.0);  // C7, then E7: "ch-ching"
    // This bell lasts 0.85 s from 0.19 s, so its last 0.04 s runs past the clip and is cut; the
    // closing fade in synthesizeSound covers the cut.
    mix.mixAt(bell(rng, 2637.0), 0.19, 0.8);
    return mix;
}

// Uses no randomness; the unnamed parameter is there so the function fits SoundClip::make.
Signal countdownBeep(SynthRandom&) {
    constexpr double len = 0.15;
    return Signal::render(len, [](double t) {
        const double tone = std::sin(kTwoPi * 1000.0 * t) + 0.2 * std::sin(kTwoPi * 2000.0 * t);
        // A 4 ms ramp in, full level until 0.12 s, then a ramp down to zero at 0.15 s.
        return tone * std::min(1.0, t / 0.004) * releaseBetween(t, 0.12, len);
    });
}

// A rising cue in which pitch, brightness and tremolo depth all climb until 0.6 s and then hold
// while the sound is released.
Signal prepareCue(SynthRandom&) {
    constexpr double len = 0.8;
    // The ratios 1.006 and 0.994 beat slowly against 1.0 and thicken the tone; 0.5 adds the octave
    // below.
    const std::array<double, 4> ratios{1.0, 1.006, 0.994, 0.5};
    // Rises two octaves, from 220 Hz through 440 Hz at 0.3 s to 880 Hz at 0.6 s.
    Signal tone = sawStack(len, [](double t) { return 220.0 * std::pow(4.0, std::min(t / 0.6, 1.0)); }, ratios);
    Biquad lp(K::Lowpass, 900, 1.4, Signal::kSampleRate);
    std::size_t i = 0;
    for (double& x : tone.samples()) {
        const double t = static_cast<double>(i++) / Signal::kSampleRate;
        // Opens from 900 Hz to 5000 Hz, so the tone brightens along with the pitch.
        lp.tune(900.0 + 4100.0 * std::min(t / 0.6, 1.0), 1.4);
        const double tremolo = 1.0 - 0.25 * std::min(1.0, t / 0.6) * (0.5 + 0.5 * std::sin(kTwoPi * 12.0 * t));
        // The filter runs on the raw tone and the envelope is applied after it, so the filter's
        // memory cannot smear the ramps. The loop must go in sample order for the same filter
        // state to carry on.
        x = lp.process(x) * std::min(1.0, t / 0.06) * releaseBetween(t, 0.62, len) * tremolo;
    }
    return tone;
}

Signal fightCue(SynthRandom& rng) {
    constexpr double len = 0.7;
    // 1.26 is the major third and 1.498 the fifth; 1.005 and 1.503 are slightly detuned copies of
    // the root and fifth.
    const std::array<double, 6> ratios{1.0, 1.005, 1.26, 1.498, 1.503, 2.0};  // A major, doubled
    Signal chord = sawStack(len, [](double) { return 220.0; }, ratios);
    Biquad lp(K::Lowpass, 6300, 1.2, Signal::kSampleRate);
    std::size_t i = 0;
    for (double& x : chord.samples()) {
        const double t = static_cast<double>(i++) / Signal::kSampleRate;
        // Closes from 6300 Hz, the value the filter was built with, towards 300 Hz, passing about
        // 2507 Hz at 0.12 s: a bright stab that quickly turns dull.
        lp.tune(300.0 + 6000.0 * std::exp(-t / 0.12), 1.2);
        // After a 4 ms attack the level falls from 1 towards a sustained 0.35, then is released to
        // zero between 0.5 and 0.7 s.
        const double amp = std::min(1.0, t / 0.004) * (0.35 + 0.65 * std::exp(-t / 0.08)) * releaseBetween(t, 0.5, len);
        x = lp.process(x) * amp;
    }
    Signal mix(len);
    // Filtering and shaping have changed the chord's peak, so it is reset to 1 before mixing
    // against the thump and noise.
    mix.mixAt(chord.normalizePeak(1.0), 0, 1.0);
    mix.mixAt(thump(0.4, 160, 50, 0.03, 0.001, 0.09), 0, 0.9);
    mix.mixAt(noiseBurst(rng, 0.2, K::Highpass, 1500, 0.7, 0.001, 0.04), 0, 0.35);
    return mix.normalizePeak(1.0).saturate(2.0);
}

Signal uiClick(SynthRandom& rng) {
    Signal mix(0.06);
    // The modes decay within a few milliseconds, so 0.06 s is ample for the click.
    mix.mixAt(part(rng, {{1900, 1.0, 0.004}, {3800, 0.45, 0.0025}, {5600, 0.2, 0.0015}}, 0.3, 0.06), 0, 1.0);
    return mix;
}

// --- impacts ----------------------------------------------------------------------------------

Signal crash(SynthRandom& rng) {
    constexpr double len = 1.4;
    Signal mix(len);
    mix.mixAt(thump(0.8, 100, 38, 0.04, 0.001, 0.16), 0, 1.0);
    mix.mixAt(noiseBurst(rng, 0.8, K::Lowpass, 3500, 0.8, 0.001, 0.12), 0, 0.9);
    mix.mixAt(noiseBurst(rng, 1.0, K::Bandpass, 1200, 1.0, 0.002, 0.22), 0, 0.5);
    mix.mixAt(noiseBurst(rng, len, K::Lowpass, 900, 0.7, 0.01, 0.45), 0.01, 0.25);
    // Saturating before the debris is added squashes the blast alone and leaves the small pieces
    // clear on top of it.
    mix.normalizePeak(1.0).saturate(2.0);
    // Debris: glass and metal pieces landing, densest right after the impact.
    for (int i = 0; i < 28; ++i) {
        // The power pushes landings towards the start: a draw of 0.5 gives about 0.33 s, so half
        // the pieces land by then. The latest is before 1.02 s, which leaves room for the longest
        // piece (0.25 s) in the 1.4 s clip.
        const double at = 0.02 + 1.0 * std::pow(rng.unit(), 1.7);
        // Later pieces are quieter: the upper limit falls from about 0.57 at 0.02 s to about 0.05
        // at 1.02 s.
        const double gain = 0.6 * std::exp(-at / 0.4) * rng.range(0.4, 1.0);
        const double tau = rng.range(0.02, 0.07);
        if (rng.unit() < 0.5) {
            const double hz = rng.range(3000, 7000);
            mix.mixAt(part(rng, {{hz, 1.0, tau}, {hz * 1.47, 0.6, tau * 0.8}, {hz * 2.13, 0.4, tau * 0.6}}, 0.5, 0.2),
                      at, gain);
        } else {
            // The other half of the pieces are lower in pitch and ring longer than the high ones
            // above.
            const double hz = rng.range(700, 2200);
            mix.mixAt(part(rng, {{hz, 1.0, tau * 1.3}, {hz * 2.4, 0.5, tau}, {hz * 3.9, 0.3, tau * 0.7}}, 0.5, 0.25),
                      at, gain);
        }
    }
    return mix;
}

Signal ricochet(SynthRandom& rng) {
    constexpr double len = 0.9;
    // Carrier and modulator phases are accumulated per sample, because their frequencies keep
    // changing and sin(2π·f·t) would distort the glide.
    double phase = 0;
    double modPhase = 0;
    // The whine: a falling, warbling FM tone — the tumbling bullet flying away.
    Signal whine = Signal::render(len - 0.012, [&](double t) {
        // Falls from 3550 Hz towards 1250 Hz (about 2096 Hz at 0.22 s), wobbling by 2.5% 28 times
        // a second.
        const double hz = (1250.0 + 2300.0 * std::exp(-t / 0.22)) * (1.0 + 0.025 * std::sin(kTwoPi * 28.0 * t));
        // The ratio 1.41 is not a whole number, so the FM sidebands are inharmonic and the whine
        // sounds metallic.
        modPhase += kTwoPi * hz * 1.41 / Signal::kSampleRate;
        phase += kTwoPi * hz / Signal::kSampleRate;
        // The modulation fades faster than the loudness, so the whine turns into a purer tone as
        // it dies away.
        return std::sin(phase + 0.8 * std::exp(-t / 0.15) * std::sin(modPhase)) * percussive(t, 0.004, 0.28);
    });
    Signal mix(len);
    mix.mixAt(noiseBurst(rng, 0.05, K::Highpass, 2500, 0.7, 0.0002, 0.003), 0, 0.8);
    mix.mixAt(noiseBurst(rng, 0.25, K::Bandpass, 4000, 1.5, 0.002, 0.05), 0.004, 0.2);
    // The whine was rendered 0.012 s shorter than the clip, so from this offset it ends exactly
    // with it. Its envelope already peaks at about 1, so it needs no normalising.
    mix.mixAt(whine, 0.012, 0.9);
    return mix;
}

// Five layers start within 4 ms of each other: a sharp snap, a thump, a mid-range knock, then
// falling grit and a soft puff of dust.
Signal bulletImpact(SynthRandom& rng) {
    Signal mix(0.25);
    mix.mixAt(noiseBurst(rng, 0.05, K::Highpass, 1800, 0.7, 0.0002, 0.0025), 0, 1.0);
    mix.mixAt(thump(0.15, 170, 80, 0.02, 0.001, 0.018), 0, 0.6);
    mix.mixAt(noiseBurst(rng, 0.15, K::Bandpass, 900, 1.2, 0.0005, 0.014), 0, 0.6);
    mix.mixAt(crackle(rng, 0.2, 1500, 3000, 0.045), 0.004, 0.35);
    mix.mixAt(noiseBurst(rng, 0.24, K::Lowpass, 2500, 0.7, 0.003, 0.05), 0.002, 0.2);
    return mix;
}

Signal caseDrop(SynthRandom& rng) {
    // Each gap is 0.7 to 0.75 of the one before (0.15, 0.105, 0.075 s and so on), as for a
    // bouncing object losing energy. levels must have one entry per bounce.
    const std::array<double, 7> bounces{0.0, 0.15, 0.255, 0.33, 0.385, 0.425, 0.455};
    const std::array<double, 7> levels{1.0, 0.62, 0.42, 0.3, 0.2, 0.13, 0.08};
    Signal mix(0.7);
    for (std::size_t i = 0; i < bounces.size(); ++i) {
        // Scales the ring times from 1.0 down to 0.4 at the seventh bounce. An eleventh bounce
        // would bring it to 0, and the decay times with it.
        const double shrink = 1.0 - 0.1 * static_cast<double>(i);  // later bounces are lighter taps
        mix.mixAt(part(rng,
                       {{3150, 1.0, 0.07 * shrink}, {5420, 0.7, 0.05 * shrink}, {7930, 0.5, 0.035 * shrink},
                        {10850, 0.3, 0.025 * shrink}},
                       0.3, 0.25, rng.range(0.97, 1.03)),
                  bounces[i], levels[i]);
    }
    // Six faint taps 22 ms apart, from 0.47 s to 0.58 s, follow on from the last bounce.
    for (int i = 0; i < 6; ++i)  // the case rolls to a stop
        mix.mixAt(part(rng, {{3150, 1.0, 0.01}, {5420, 0.6, 0.008}}, 0.3, 0.04, rng.range(0.98, 1.02)),
                  0.47 + 0.022 * i, 0.05);
    return mix;
}

// --- weapon handling --------------------------------------------------------------------------

Signal dryFire(SynthRandom& rng) {
    Signal mix(0.12);
    // One set of modes serves both clicks; a pitch of 1.15 moves the 2900 Hz mode to 3335 Hz, so
    // the second sounds smaller.
    const auto hammer = [&](double pitch) {
        return part(rng, {{2900, 1.0, 0.006}, {4700, 0.6, 0.004}, {7300, 0.4, 0.003}, {620, 0.35, 0.008}}, 0.5, 0.08,
                    pitch);
    };
    mix.mixAt(hammer(1.0), 0, 1.0);
    mix.mixAt(hammer(1.15), 0.014, 0.35);  // the trigger resetting
    return mix;
}

Signal magOut(SynthRandom& rng) {
    Signal mix(0.35);
    mix.mixAt(part(rng, {{2200, 1.0, 0.008}, {3900, 0.6, 0.005}}, 0.4), 0, 0.5);  // release button
    mix.mixAt(scrape(rng, 0.13, 2500, 2.0, 280), 0.008, 0.35);
    // The magazine comes free just as the scrape ends at 0.138 s; the thump at the same offset
    // gives the clack weight.
    mix.mixAt(part(rng, {{900, 1.0, 0.02}, {1700, 0.7, 0.016}, {3100, 0.5, 0.01}, {4600, 0.3, 0.007}}, 0.4), 0.14,
              0.85);
    mix.mixAt(thump(0.08, 320, 260, 0.02, 0.001, 0.015), 0.14, 0.3);
    return mix;
}

Signal magIn(SynthRandom& rng) {
    Signal mix(0.35);
    mix.mixAt(scrape(rng, 0.12, 1800, 1.8, 240), 0, 0.35);
    // Follows the 0.12 s scrape directly, so the slide into the well ends in the seating clunk.
    mix.mixAt(part(rng, {{700, 1.0, 0.025}, {1500, 0.8, 0.02}, {2600, 0.5, 0.014}, {4200, 0.3, 0.008}}, 0.5), 0.125,
              1.0);
    mix.mixAt(thump(0.1, 200, 140, 0.02, 0.001, 0.02), 0.125, 0.5);
    mix.mixAt(part(rng, {{3300, 1.0, 0.006}, {5200, 0.6, 0.004}}, 0.3), 0.14, 0.45);  // the catch engaging
    return mix;
}

Signal boltPull(SynthRandom& rng) {
    Signal mix(0.5);
    mix.mixAt(part(rng, {{1200, 1.0, 0.015}, {2600, 0.7, 0.012}, {4100, 0.4, 0.008}}, 0.4), 0, 0.7);
    // Runs from 0.01 to 0.16 s, ending exactly when the bolt meets the rear stop.
    mix.mixAt(scrape(rng, 0.15, 3000, 2.2, 320), 0.01, 0.35);
    mix.mixAt(part(rng, {{1500, 1.0, 0.01}, {3300, 0.6, 0.007}}, 0.4), 0.16, 0.4);  // hits the rear stop
    mix.mixAt(part(rng, {{850, 1.0, 0.03}, {1900, 0.8, 0.022}, {3300, 0.5, 0.015}, {5200, 0.3, 0.01}}, 0.5, 0.2),
              0.24, 1.0);  // springs home
    mix.mixAt(thump(0.1, 160, 110, 0.02, 0.001, 0.025), 0.24, 0.45);
    return mix;
}

Signal slidePull(SynthRandom& rng) {
    Signal mix(0.4);
    mix.mixAt(part(rng, {{1800, 1.0, 0.01}, {3500, 0.6, 0.007}, {5600, 0.35, 0.005}}, 0.4), 0, 0.55);
    mix.mixAt(scrape(rng, 0.09, 3500, 2.5, 400), 0.005, 0.3);
    // The slide slamming shut, the loudest layer; the scrape ends at 0.095 s, leaving a short gap
    // before it.
    mix.mixAt(part(rng, {{1400, 1.0, 0.018}, {2900, 0.75, 0.013}, {4800, 0.45, 0.009}, {7000, 0.25, 0.006}}, 0.5,
                   0.15),
              0.13, 1.0);
    mix.mixAt(thump(0.08, 220, 160, 0.02, 0.001, 0.015), 0.13, 0.3);
    return mix;
}

Signal shellInsert(SynthRandom& rng) {
    Signal mix(0.3);
    mix.mixAt(scrape(rng, 0.07, 1200, 1.2, 200), 0, 0.4);
    // Starts as the scrape ends at 0.07 s; its low 420 Hz mode makes the shell sound duller than
    // the bare metal parts.
    mix.mixAt(part(rng, {{420, 1.0, 0.018}, {1100, 0.6, 0.014}, {2300, 0.4, 0.009}}, 0.3), 0.07, 1.0);
    mix.mixAt(part(rng, {{3100, 1.0, 0.005}, {4700, 0.5, 0.003}}, 0.3, 0.05), 0.09, 0.3);  // the follower spring
    return mix;
}

// Two strokes, each a scrape that ends exactly on its clunk: back from 0 to 0.09 s, forward from
// 0.2 to 0.28 s. The forward clunk is the louder one.
Signal pump(SynthRandom& rng) {
    Signal mix(0.55);
    mix.mixAt(scrape(rng, 0.09, 1500, 1.5, 260), 0, 0.4);
    mix.mixAt(part(rng, {{650, 1.0, 0.025}, {1450, 0.8, 0.02}, {2700, 0.5, 0.013}, {4300, 0.3, 0.008}}, 0.5), 0.09,
              0.85);
    mix.mixAt(thump(0.1, 150, 100, 0.02, 0.001, 0.02), 0.09, 0.4);
    mix.mixAt(scrape(rng, 0.08, 1700, 1.5, 260), 0.2, 0.4);
    mix.mixAt(part(rng, {{720, 1.0, 0.03}, {1600, 0.8, 0.022}, {3000, 0.5, 0.015}, {4700, 0.3, 0.01}}, 0.5, 0.2),
              0.28, 1.0);
    mix.mixAt(thump(0.1, 150, 100, 0.02, 0.001, 0.02), 0.28, 0.5);
    return mix;
}

// --- body -------------------------------------------------------------------------------------

Signal jump(SynthRandom& rng) {
    Signal mix(0.35);
    mix.mixAt(noiseBurst(rng, 0.15, K::Lowpass, 700, 0.8, 0.002, 0.02), 0, 0.6);  // push-off
    mix.mixAt(thump(0.15, 100, 60, 0.015, 0.002, 0.025), 0, 0.4);
    mix.mixAt(crackle(rng, 0.12, 800, 2500, 0.03), 0.002, 0.15);
    // The band rises from 500 to 1800 Hz, the opposite direction to the falling swipe in
    // zombieAttack.
    mix.mixAt(whoosh(rng, 0.3, 500, 1800, 1.0), 0.02, 0.55);  // clothes in the air
    return mix;
}

Signal land(SynthRandom& rng) {
    Signal mix(0.45);
    // The second foot lands 28 ms later at 0.7 of the level; its 0.4 s thump still ends inside the
    // 0.45 s clip.
    for (const auto& [at, gain] : {std::pair{0.0, 1.0}, std::pair{0.028, 0.7}}) {  // one foot, then the other
        mix.mixAt(thump(0.4, 80, 42, 0.03, 0.002, 0.07), at, gain);
        mix.mixAt(noiseBurst(rng, 0.3, K::Lowpass, 550, 0.8, 0.002, 0.05), at, 0.8 * gain);
    }
    mix.mixAt(crackle(rng, 0.3, 1400, 2200, 0.06), 0.003, 0.3);
    mix.mixAt(scrape(rng, 0.2, 1500, 0.8, 60), 0.01, 0.15);
    return mix.normalizePeak(1.0).saturate(1.5);
}

// The style is captured by value because the recipe outlives the local styles in makeCatalog.
std::function<Signal(SynthRandom&)> gun(GunshotStyle style) {
    return [style](SynthRandom& rng) { return gunshot(rng, style); };
}

// Copies the style for the same reason as gun: the braced styles passed in are temporaries.
std::function<Signal(SynthRandom&)> step(StepStyle style) {
    return [style](SynthRandom& rng) { return footstep(rng, style); };
}

// Builds the table without synthesising anything; a recipe runs when synthesizeSound calls it.
// Renaming an entry changes its seed, and so the noise in its clip.
std::vector<SoundClip> makeCatalog() {
    const GunshotStyle glock{.seconds = 0.45, .crackHp = 2200, .crackTau = 0.003, .crackGain = 1.0,
                             .bodyLp = 4500, .bodyTau = 0.018, .bodyGain = 0.8,
                             .thumpFrom = 220, .thumpTo = 75, .thumpTau = 0.025, .thumpGain = 0.5,
                             .tailLp = 1800, .tailTau = 0.09, .tailGain = 0.22,
                             .drive = 1.5, .actionAt = 0.035, .actionGain = 0.12};
    const GunshotStyle akm{.seconds = 0.8, .crackHp = 1500, .crackTau = 0.004, .crackGain = 1.0,
                           .bodyLp = 3200, .bodyTau = 0.045, .bodyGain = 1.0,
                           .thumpFrom = 140, .thumpTo = 48, .thumpTau = 0.06, .thumpGain = 0.8,
                           .tailLp = 1100, .tailTau = 0.2, .tailGain = 0.35,
                           .drive = 2.0, .actionAt = 0.05, .actionGain = 0.08};
    const GunshotStyle mp5k{.seconds = 0.3, .crackHp = 2800, .crackTau = 0.002, .crackGain = 0.9,
                            .bodyLp = 6500, .bodyTau = 0.011, .bodyGain = 0.75,
                            .thumpFrom = 260, .thumpTo = 95, .thumpTau = 0.014, .thumpGain = 0.35,
                            .tailLp = 2400, .tailTau = 0.05, .tailGain = 0.15,
                            .drive = 1.8, .actionAt = 0.022, .actionGain = 0.15};
    // The action layer is off here; working the pump is the separate clip "pump".
    const GunshotStyle m870{.seconds = 1.3, .crackHp = 1000, .crackTau = 0.005, .crackGain = 0.8,
                            .bodyLp = 1800, .bodyTau = 0.08, .bodyGain = 1.0,
                            .thumpFrom = 100, .thumpTo = 36, .thumpTau = 0.12, .thumpGain = 1.1,
                            .tailLp = 700, .tailTau = 0.33, .tailGain = 0.4,
                            .drive = 2.5, .actionAt = 0.0, .actionGain = 0.0};
    // Functions that already take just a SynthRandom go in directly; gun, step and the lambdas
    // bind the extra arguments of the others.
    return {
        {"glock_shot", gun(glock)},
        {"akm_shot", gun(akm)},
        {"mp5k_shot", gun(mp5k)},
        {"m870_shot", gun(m870)},
        {"dry_fire", dryFire},
        {"mag_out", magOut},
        {"mag_in", magIn},
        {"bolt_pull", boltPull},
        {"slide_pull", slidePull},
        {"shell_insert", shellInsert},
        {"pump", pump},
        {"footstep_1", step({.heelLp = 520, .toeDelay = 0.055, .toeGain = 0.55, .grit = 0.25, .pitch = 1.0})},
        {"footstep_2", step({.heelLp = 600, .toeDelay = 0.065, .toeGain = 0.45, .grit = 0.3, .pitch = 1.08})},
        {"footstep_3", step({.heelLp = 460, .toeDelay = 0.05, .toeGain = 0.6, .grit = 0.2, .pitch = 0.93})},
        {"footstep_4", step({.heelLp = 680, .toeDelay = 0.07, .toeGain = 0.4, .grit = 0.35, .pitch = 1.04})},
        {"jump", jump},
        {"land", land},
        {"zombie_attack", zombieAttack},
        {"zombie_death", zombieDeath},
        {"zombie_groan", zombieGroan},
        {"zombie_groan_2", zombieMoan},
        {"zombie_groan_3", zombieSnarl},
        {"zombie_step_1", [](SynthRandom& rng) { return zombieStep(rng, 0); }},
        {"zombie_step_2", [](SynthRandom& rng) { return zombieStep(rng, 1); }},
        {"purchase", purchase},
        {"countdown_beep", countdownBeep},
        {"prepare_cue", prepareCue},
        {"fight_cue", fightCue},
        {"crash", crash},
        {"hurt", hurt},
        {"ui_click", uiClick},
        {"ricochet", ricochet},
        {"bullet_impact", bulletImpact},
        {"case_drop", caseDrop},
    };
}

}  // namespace

// Built on the first call, with initialisation that is thread-safe by the language, and kept until
// the program exits, so callers may hold the reference.
const std::vector<SoundClip>& soundCatalog() {
    static const std::vector<SoundClip> catalog = makeCatalog();
    return catalog;
}

// The finishing order matters: the DC filter can move the ends off zero, so the fade comes after
// it, and both can change the peak, so normalising comes last. Scaling keeps the faded ends at
// zero.
Signal synthesizeSound(const SoundClip& clip) {
    // A new generator for each call makes the result independent of which clips were made before.
    SynthRandom rng(SynthRandom::seedFromName(clip.name));
    Signal s = clip.make(rng);
    // 1 ms in keeps a gunshot's attack sharp while still starting from silence; 15 ms out is
    // inaudible on clips that have already decayed and removes the click on those that have not.
    s.removeDc().fade(0.001, 0.015).normalizePeak(kClipPeak);
    return s;
}
