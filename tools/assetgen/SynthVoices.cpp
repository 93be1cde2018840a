// tools/assetgen/SynthVoices.cpp — noise, tone, resonance and voice layers.
#include "tools/assetgen/SynthVoices.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Synthesises single sound layers sample by sample: filtered noise, sine sweeps, decaying modes
// and sawtooths, shaped by shared envelope functions and scaled to a peak of 1. Each layer
// function passes a lambda to Signal::render, and the lambda keeps filter memory, oscillator
// phases and grain counters between calls, so it must run once per sample in time order. Noise
// layers also advance the caller's SynthRandom, which makes the order in which layers are rendered
// part of the result.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRate = Signal::kSampleRate;
// Decaying layers are cut off at their length, often in the middle of a mix: a short fade-out
// keeps what is left of the decay from ending in a step.
constexpr double kLayerFade = 0.005;

/// A slowly wandering random value in [-1, 1]: a new target every `step` seconds, approached
/// smoothly, so pitch jitter and grain levels drift instead of jumping.
class Wander {
public:
    Wander(SynthRandom& rng, double step) : m_rng(rng), m_stepSamples(std::max(1.0, step * kRate)) {
        m_target = m_rng.bipolar();
        m_value = m_target;
    }
    double next() {
        if (++m_count >= m_stepSamples) {
            m_count = 0;
            m_target = m_rng.bipolar();
        }
        // Each sample closes a fixed share of the remaining gap. With a step of 0.012 s at 44100
        // Hz that is 4/529.2, about 0.76 %, so roughly 98 % of the way is covered before the next
        // target is drawn.
        m_value += (m_target - m_value) * (4.0 / m_stepSamples);
        return m_value;
    }

private:
    // Held by reference, so the generator must outlive this object, and every new target takes a
    // draw from the sequence the noise uses too.
    SynthRandom& m_rng;
    double m_stepSamples;
    double m_count = 0;
    double m_target = 0;
    double m_value = 0;
};

/// The band-limiting correction of a sawtooth's jump (polyBLEP): keeps high voices from
/// aliasing into whistles.
double polyBlep(double phase, double dt) {
    // The two branches smooth one sample on each side of the wrap. At phase 0 the correction is -1
    // and the raw saw is -1; just below phase 1 both approach 1. Subtracting it brings both sides
    // to 0, so the jump disappears.
    if (phase < dt) {
        const double x = phase / dt;
        return x + x - x * x - 1.0;
    }
    if (phase > 1.0 - dt) {
        const double x = (phase - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

}  // namespace

double percussive(double t, double attack, double tau) {
    if (t < 0) return 0;
    // With an attack of 0 this branch cannot be reached for t >= 0, so there is no division by
    // zero and the decay starts at 1.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

double hump(double t, double length, double power) {
    // Also returns 0 for every t when length is zero or negative, and keeps rounding at the ends
    // from handing pow a slightly negative sine.
    if (t <= 0 || t >= length) return 0;
    return std::pow(std::sin(std::numbers::pi * t / length), power);
}

Signal noiseBurst(SynthRandom& rng, double seconds, Biquad::Kind kind, double cutoffHz, double q, double attack,
                  double tau) {
    Biquad f(kind, cutoffHz, q, kRate);
    // Normalising comes after the fade so that the peak of 1 is measured on the finished layer.
    return Signal::render(seconds, [&](double t) { return f.process(rng.bipolar()) * percussive(t, attack, tau); })
        .fade(0.0, kLayerFade)
        .normalizePeak(1.0);
}

Signal thump(double seconds, double startHz, double endHz, double sweepTau, double attack, double tau) {
    double phase = 0;
    return Signal::render(seconds, [&](double t) {
        const double hz = endHz + (startHz - endHz) * std::exp(-t / sweepTau);
        // The phase is accumulated because the frequency changes; computing sin(2π·hz·t) from the
        // current hz would bend the pitch away from the intended sweep.
        phase += kTwoPi * hz / kRate;
        return std::sin(phase) * percussive(t, attack, tau);
    })
        .fade(0.0, kLayerFade)
        .normalizePeak(1.0);
}

Signal ring(SynthRandom& rng, double seconds, std::span<const Mode> modes, double strikeNoise, double pitchScale) {
    std::vector<double> phases;
    // Takes one draw per mode before any noise, so changing the number of modes also changes the
    // strike noise that follows.
    for (std::size_t i = 0; i < modes.size(); ++i) phases.push_back(rng.unit() * kTwoPi);
    Biquad strike(Biquad::Kind::Highpass, 2500.0, 0.7, kRate);
    // A 0.3 ms ramp: real strikes are that fast, and a zero-time step would be a click of its own.
    constexpr double attack = 0.0003;
    return Signal::render(seconds, [&](double t) {
        double sum = 0;
        for (std::size_t i = 0; i < modes.size(); ++i) {
            const Mode& m = modes[i];
            sum += m.gain * std::sin(kTwoPi * m.hz * pitchScale * t + phases[i]) * std::exp(-t / m.tau);
        }
        // Random phases make the sum non-zero at t = 0, so the modes need this ramp, about 13
        // samples long at 44100 Hz.
        const double ramp = std::min(1.0, t / attack);
        return ramp * sum + strikeNoise * strike.process(rng.bipolar()) * percussive(t, attack, 0.0008);
    })
        .fade(0.0, kLayerFade)
        .normalizePeak(1.0);
}

Signal scrape(SynthRandom& rng, double seconds, double centreHz, double q, double grainsPerSecond) {
    Biquad band(Biquad::Kind::Bandpass, centreHz, q, kRate);
    double untilNext = 0;
    double level = 0;
    double smooth = 0;
    // One-pole smoothing coefficient for a cutoff at twice the grain rate: levels follow each
    // grain without stepping.
    const double follow = 1.0 - std::exp(-kTwoPi * grainsPerSecond * 2.0 / kRate);
    return Signal::render(seconds, [&](double t) {
        if ((untilNext -= 1.0) <= 0) {
            // The gap averages one grain period. At 100 grains per second and 44100 Hz it lies
            // between about 176 and 706 samples. The counter starts at 0, so the first sample
            // already picks a level.
            untilNext = rng.range(0.4, 1.6) * kRate / grainsPerSecond;
            level = rng.range(0.15, 1.0);
        }
        smooth += (level - smooth) * follow;
        return band.process(rng.bipolar()) * smooth * hump(t, seconds, 0.7);
    }).normalizePeak(1.0);
}

Signal crackle(SynthRandom& rng, double seconds, double density, double highpassHz, double tau) {
    Biquad hp(Biquad::Kind::Highpass, highpassHz, 0.9, kRate);
    // Probability of a click in one sample: a density of 200 at 44100 Hz gives about 0.0045.
    const double chance = density / kRate;
    return Signal::render(seconds, [&](double t) {
        double impulse = 0;
        if (rng.unit() < chance) impulse = (rng.unit() < 0.5 ? -1.0 : 1.0) * rng.range(0.3, 1.0);
        return hp.process(impulse) * std::exp(-t / tau);
    })
        .fade(0.0, kLayerFade)
        .normalizePeak(1.0);
}

Signal voice(SynthRandom& rng, double seconds, const std::function<double(double t)>& pitch, const Formants& from,
             const Formants& to, double roughnessHz, double roughness, double breath) {
    std::array<Biquad, 3> bands{Biquad(Biquad::Kind::Bandpass, from[0].hz, from[0].q, kRate),
                                Biquad(Biquad::Kind::Bandpass, from[1].hz, from[1].q, kRate),
                                Biquad(Biquad::Kind::Bandpass, from[2].hz, from[2].q, kRate)};
    Wander jitter(rng, 0.012);
    Wander flutter(rng, 0.05);
    double phase = 0;
    double roughPhase = 0;
    std::size_t index = 0;
    return Signal::render(seconds, [&](double t) {
        const double k = std::clamp(t / seconds, 0.0, 1.0);
        // Retunes on sample 0 and then every 32nd, about 0.7 ms apart at 44100 Hz, while the band
        // gains below glide on every sample.
        if (index++ % 32 == 0) {
            for (std::size_t b = 0; b < bands.size(); ++b)
                bands[b].tune(from[b].hz + (to[b].hz - from[b].hz) * k, from[b].q + (to[b].q - from[b].q) * k);
        }
        const double hz = pitch(t) * (1.0 + 0.025 * jitter.next());
        const double dt = hz / kRate;
        phase += dt;
        // A single subtraction is enough only while the pitch stays below the sample rate, that is
        // dt < 1.
        if (phase >= 1.0) phase -= 1.0;
        const double saw = 2.0 * phase - 1.0 - polyBlep(phase, dt);

        roughPhase += kTwoPi * roughnessHz * (1.0 + 0.3 * flutter.next()) / kRate;
        const double pulse = 0.5 + 0.5 * std::sin(roughPhase);
        // The squared pulse runs from 0 to 1, so the level moves between 1 and 1 - roughness; 0.4
        // dips to 0.6. Breath is added afterwards and is not roughened.
        const double amp = 1.0 - roughness * pulse * pulse;

        const double source = saw * amp + breath * rng.bipolar();
        double out = 0;
        for (std::size_t b = 0; b < bands.size(); ++b) {
            const double g = from[b].gain + (to[b].gain - from[b].gain) * k;
            out += g * bands[b].process(source);
        }
        return out;
    }).normalizePeak(1.0);
}

Signal sawStack(double seconds, const std::function<double(double t)>& pitch, std::span<const double> ratios) {
    std::vector<double> phases(ratios.size(), 0.0);
    // Spread the starting phases so the voices do not line up into one loud spike at t = 0.
    for (std::size_t i = 0; i < phases.size(); ++i)
        phases[i] = static_cast<double>(i) / static_cast<double>(phases.size());
    return Signal::render(seconds, [&](double t) {
        // Pitch is read once per sample and shared, so the voices keep their exact ratios through
        // any glide.
        const double hz = pitch(t);
        double sum = 0;
        for (std::size_t i = 0; i < ratios.size(); ++i) {
            const double dt = hz * ratios[i] / kRate;
            phases[i] += dt;
            if (phases[i] >= 1.0) phases[i] -= 1.0;
            // The correction needs this voice's own dt, since its width is one sample of that
            // voice's phase.
            sum += 2.0 * phases[i] - 1.0 - polyBlep(phases[i], dt);
        }
        return sum;
    }).normalizePeak(1.0);
}
