// tools/assetgen/MusicCatalog.cpp — the scores of the game's music and the instruments they play.
//
// The instruments are small subtractive and additive voices: pads and strings are detuned
// sawtooths through a fixed low-pass, the bass a sawtooth with a sub-octave sine under a closing
// filter, the bells a handful of decaying partials, the drums the thumps and noise bursts the
// effects are made of. Every note is rendered on its own and mixed in at its beat, so a note's
// filter never carries state from one note into the next (which keeps the fold of the loop exact).
#include "tools/assetgen/MusicCatalog.h"

#include "tools/assetgen/Biquad.h"
#include "tools/assetgen/SynthVoices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using K = Biquad::Kind;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRate = Signal::kSampleRate;

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

/// A band-limited sawtooth oscillator (polyBLEP corrected).
struct Saw {
    double phase = 0;
    double next(double hz) {
        const double dt = hz / kRate;
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        double blep = 0;
        if (phase < dt) {
            const double x = phase / dt;
            blep = x + x - x * x - 1.0;
        } else if (phase > 1.0 - dt) {
            const double x = (phase - 1.0) / dt;
            blep = x * x + x + x + 1.0;
        }
        return 2.0 * phase - 1.0 - blep;
    }
};

/// 0 → 1 over attack (a sine-shaped rise), held until `hold`, then an exponential release with
/// time constant `release`/4 (−35 dB by the end of it).
double sustained(double t, double attack, double hold, double release) {
    if (t < 0) return 0;
    double a = t < attack ? std::sin(0.5 * std::numbers::pi * t / attack) : 1.0;
    if (t > hold) a *= std::exp(-(t - hold) * 4.0 / release);
    return a;
}

/// A pad or string note: three detuned sawtooths through two fixed low-pass sections.
void pad(Signal& mix, double at, double seconds, double note, double gain, double cutoffHz, double attack,
         double release) {
    const double hz = midiHz(note);
    const std::array<double, 3> detune{0.995, 1.0, 1.0047};
    std::array<Saw, 3> saws;
    for (std::size_t i = 0; i < saws.size(); ++i) saws[i].phase = static_cast<double>(i) / 3.0;
    Biquad lp1(K::Lowpass, cutoffHz, 0.6, kRate);
    Biquad lp2(K::Lowpass, cutoffHz * 1.5, 0.6, kRate);
    std::size_t i = 0;
    double breathe = 1, envelope = 0;
    Signal s = Signal::render(seconds + release, [&](double t) {
        double sum = 0;
        for (std::size_t k = 0; k < saws.size(); ++k) sum += saws[k].next(hz * detune[k]);
        // A slow swell inside the note keeps long chords alive. Both curves move slowly enough
        // to be worked out every 32nd sample.
        if (i++ % 32 == 0) {
            breathe = 1.0 + 0.12 * std::sin(kTwoPi * 0.35 * t);
            envelope = sustained(t, attack, seconds, release);
        }
        return lp2.process(lp1.process(sum / 3.0)) * envelope * breathe;
    });
    mix.mixAt(s, at, gain);
}

/// A bass note: a sawtooth and a sine an octave below, the filter closing after the attack.
void bass(Signal& mix, double at, double seconds, double note, double gain, double brightness = 1.0) {
    const double hz = midiHz(note);
    Saw saw;
    double sub = 0;
    Biquad lp(K::Lowpass, 900, 1.1, kRate);
    std::size_t i = 0;
    const double release = 0.08;
    Signal s = Signal::render(seconds + release, [&](double t) {
        if (i++ % 16 == 0) lp.tune((180.0 + 1100.0 * brightness * std::exp(-t / 0.09)), 1.1);
        sub += kTwoPi * hz * 0.5 / kRate;
        const double tone = 0.6 * saw.next(hz) + 0.7 * std::sin(sub);
        const double env = std::min(1.0, t / 0.004) * (0.65 + 0.35 * std::exp(-t / 0.15));
        return lp.process(tone) * env * (t > seconds ? std::exp(-(t - seconds) / (release / 4)) : 1.0);
    });
    mix.mixAt(s, at, gain);
}

/// A bell or plucked note: decaying partials, the upper ones dying first.
void bell(Signal& mix, double at, double note, double gain, double tau) {
    const double hz = midiHz(note);
    constexpr std::array<double, 5> ratio{1.0, 2.0, 3.01, 4.2, 5.43};
    constexpr std::array<double, 5> level{1.0, 0.45, 0.22, 0.12, 0.06};
    const double seconds = tau * 5.0;
    // Each partial is a decaying phasor turned by one fixed complex step per sample: the same
    // exp(-t/tau)·sin(ωt) as calling both functions for every sample, at a fraction of the cost.
    std::array<double, 5> re{}, im{}, stepRe{}, stepIm{};
    for (std::size_t k = 0; k < ratio.size(); ++k) {
        const double w = kTwoPi * hz * ratio[k] / kRate;
        const double d = std::exp(-(1.0 + 1.5 * double(k)) / (tau * kRate));
        re[k] = level[k];
        stepRe[k] = d * std::cos(w);
        stepIm[k] = d * std::sin(w);
    }
    Signal s = Signal::render(seconds, [&](double t) {
        double sum = 0;
        for (std::size_t k = 0; k < ratio.size(); ++k) {
            sum += im[k];
            const double r = re[k] * stepRe[k] - im[k] * stepIm[k];
            im[k] = re[k] * stepIm[k] + im[k] * stepRe[k];
            re[k] = r;
        }
        return sum * std::min(1.0, t / 0.002);
    });
    s.fade(0.0, 0.01);
    mix.mixAt(s, at, gain);
}

void kick(Signal& mix, SynthRandom& rng, double at, double gain, double decay = 0.14) {
    mix.mixAt(thump(0.5, 140, 46, 0.025, 0.0015, decay), at, gain);
    mix.mixAt(noiseBurst(rng, 0.03, K::Lowpass, 3000, 0.7, 0.0005, 0.004), at, gain * 0.25);
}

void snare(Signal& mix, SynthRandom& rng, double at, double gain, double tau = 0.08) {
    mix.mixAt(noiseBurst(rng, 0.35, K::Bandpass, 1900, 0.7, 0.001, tau), at, gain);
    mix.mixAt(thump(0.2, 240, 175, 0.03, 0.001, 0.045), at, gain * 0.5);
}

void hat(Signal& mix, SynthRandom& rng, double at, double gain, double tau = 0.018) {
    mix.mixAt(noiseBurst(rng, 0.12, K::Highpass, 7500, 0.8, 0.0005, tau), at, gain);
}

/// A low drum struck with a soft mallet and left to ring: the "boom" of film scores.
void boom(Signal& mix, double at, double gain) {
    mix.mixAt(thump(2.5, 90, 38, 0.08, 0.004, 0.6), at, gain);
}

/// Noise rising through a band-pass for `seconds`, swelling into the next downbeat.
void riser(Signal& mix, SynthRandom& rng, double at, double seconds, double gain) {
    Biquad band(K::Bandpass, 400, 2.0, kRate);
    std::size_t i = 0;
    Signal s = Signal::render(seconds, [&](double t) {
        const double k = t / seconds;
        if (i++ % 16 == 0) band.tune(400.0 * std::pow(16.0, k), 2.0);
        return band.process(rng.bipolar()) * k * k * (k > 0.97 ? (1.0 - k) / 0.03 : 1.0);
    });
    mix.mixAt(s.normalizePeak(1.0), at, gain);
}

struct Chord {
    int root;                 ///< the bass note (MIDI)
    std::array<int, 3> tones; ///< the pad's notes (MIDI)
};

// --- the menu theme: A minor at 70 beats per minute, slow chords under a bell arpeggio ----------

void menuTheme(Signal& mix, SynthRandom& rng, double beat) {
    const std::array<Chord, 8> chords{{
        {45, {57, 60, 64}},  // Am
        {41, {57, 60, 65}},  // F
        {48, {55, 60, 64}},  // C
        {43, {55, 59, 62}},  // G
        {45, {57, 60, 64}},  // Am
        {41, {57, 60, 65}},  // F
        {38, {57, 62, 65}},  // Dm
        {40, {56, 59, 64}},  // E
    }};
    const double bar = 4 * beat;
    for (std::size_t b = 0; b < chords.size(); ++b) {
        const Chord& c = chords[b];
        const double at = double(b) * bar;
        for (int note : c.tones) pad(mix, at, bar, note, 0.22, 1100, 0.7, 1.4);
        pad(mix, at, bar, c.root + 12, 0.12, 500, 0.9, 1.4);  // a low string doubling the bass
        bass(mix, at, 2.9 * beat, c.root, 0.55, 0.5);
        bass(mix, at + 3 * beat, 0.9 * beat, c.root + 7, 0.35, 0.5);
        // A heartbeat: a kick on the first beat and a softer one just after it, then the third beat.
        kick(mix, rng, at, 0.55, 0.16);
        kick(mix, rng, at + 0.45 * beat, 0.3, 0.12);
        kick(mix, rng, at + 2 * beat, 0.4, 0.14);
        snare(mix, rng, at + 1 * beat, 0.08, 0.05);
        snare(mix, rng, at + 3 * beat, 0.1, 0.05);
        for (int e = 0; e < 8; ++e) hat(mix, rng, at + (double(e) + 0.5) * beat / 2, e % 2 ? 0.05 : 0.035);
        // The arpeggio climbs and falls through the chord an octave above the pad; in the second
        // half it reaches one note higher, so the eight bars read as a phrase and its answer.
        const std::array<int, 4> arp{c.tones[0] + 12, c.tones[1] + 12, c.tones[2] + 12, c.tones[0] + 24};
        const std::array<int, 8> order = b < 4 ? std::array<int, 8>{0, 1, 2, 1, 0, 1, 2, 1}
                                               : std::array<int, 8>{0, 1, 2, 3, 2, 1, 2, 1};
        for (int e = 0; e < 8; ++e)
            bell(mix, at + double(e) * beat / 2, arp[std::size_t(order[std::size_t(e)])], e == 0 ? 0.16 : 0.11, 0.5);
    }
}

// --- the level loop: D minor at 120 beats per minute, a driving bass ostinato and drums ---------

void levelLoop(Signal& mix, SynthRandom& rng, double beat) {
    const std::array<Chord, 8> chords{{
        {38, {50, 53, 57}},  // Dm
        {38, {50, 53, 57}},  // Dm
        {34, {50, 53, 58}},  // Bb
        {33, {49, 52, 57}},  // A
        {38, {50, 53, 57}},  // Dm
        {34, {50, 53, 58}},  // Bb
        {31, {50, 55, 58}},  // Gm
        {33, {49, 52, 57}},  // A
    }};
    const double bar = 4 * beat;
    constexpr std::array<double, 8> accent{1.0, 0.55, 0.75, 0.55, 0.95, 0.55, 0.75, 0.6};
    for (int b = 0; b < 16; ++b) {
        const Chord& c = chords[std::size_t(b / 2)];
        const double at = double(b) * bar;
        if (b % 2 == 0) {
            for (int note : c.tones) pad(mix, at, 2 * bar, note, 0.16, 1300, 0.35, 0.9);
            if (b >= 8) pad(mix, at, 2 * bar, c.tones[2] + 12, 0.09, 2200, 0.8, 0.9);  // strings above
        }
        if (b == 0 || b == 8) boom(mix, at, 0.55);
        // The ostinato: eighths on the root; the second bar of each chord lifts its last two an octave.
        for (int e = 0; e < 8; ++e) {
            const int note = (b % 2 == 1 && e >= 6) ? c.root + 12 : c.root;
            bass(mix, at + double(e) * beat / 2, 0.42 * beat, note, 0.42 * accent[std::size_t(e)]);
        }
        kick(mix, rng, at, 0.7);
        kick(mix, rng, at + 2 * beat, 0.6);
        kick(mix, rng, at + 2.5 * beat, 0.4);
        snare(mix, rng, at + 1 * beat, 0.3);
        snare(mix, rng, at + 3 * beat, 0.32);
        if (b == 15)  // a fill into the top of the loop
            for (int s = 0; s < 4; ++s) snare(mix, rng, at + 3 * beat + double(s) * beat / 4, 0.12 + 0.05 * s, 0.05);
        for (int e = 0; e < 8; ++e) hat(mix, rng, at + double(e) * beat / 2, e % 2 ? 0.09 : 0.05);
        // The second half ticks: a high pluck on every eighth, root and fifth in turn.
        if (b >= 8)
            for (int e = 0; e < 8; ++e)
                bell(mix, at + double(e) * beat / 2, e % 2 ? c.tones[2] + 12 : c.tones[0] + 24, 0.07, 0.12);
    }
    riser(mix, rng, 14 * bar, 2 * bar, 0.12);
}

std::vector<MusicTrack> makeCatalog() {
    return {
        {"menu_theme", 70, 8, menuTheme},
        {"level_loop", 120, 16, levelLoop},
    };
}

}  // namespace

const std::vector<MusicTrack>& musicCatalog() {
    static const std::vector<MusicTrack> catalog = makeCatalog();
    return catalog;
}

Signal synthesizeMusic(const MusicTrack& track) {
    SynthRandom rng(SynthRandom::seedFromName(track.name));
    const double beat = 60.0 / track.bpm;
    Signal loop(track.loopSeconds());
    const std::size_t n = loop.size();
    Signal mix(track.loopSeconds() + kMusicTail);
    track.score(mix, rng, beat);
    // The whole buffer starts from silence, so the DC filter's own start-up leaves no trace.
    mix.removeDc();
    auto& out = loop.samples();
    const auto& in = mix.samples();
    for (std::size_t i = 0; i < in.size(); ++i) out[i % n] += in[i];
    loop.saturate(1.2).normalizePeak(kMusicPeak);
    return loop;
}
