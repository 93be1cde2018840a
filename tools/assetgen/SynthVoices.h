// tools/assetgen/SynthVoices.h — the layers every sound clip is built from.
//
// Each function renders one layer as its own Signal starting at time 0; recipes mix layers at
// offsets. Times are seconds, frequencies Hz, gains linear. "tau" is the time an exponential
// decay takes to fall to 1/e (about −8.7 dB). Every layer comes out with a peak of 1, so the
// gains a recipe mixes with are the layers' relative peak levels.
#pragma once
#include "tools/assetgen/Biquad.h"
#include "tools/assetgen/Signal.h"
#include "tools/assetgen/SynthRandom.h"

#include <array>
#include <functional>
#include <span>

/// One decaying resonance of a struck object (a metal part, a bell, a brass case).
struct Mode {
    double hz = 1000;     ///< frequency
    double gain = 1;      ///< initial amplitude
    double tau = 0.01;    ///< decay time constant, seconds
};

/// One vocal-tract resonance shaping a voice.
struct Formant {
    double hz = 500;   ///< centre frequency
    double gain = 1;   ///< level of this band in the mix
    double q = 5;      ///< sharpness of the band
};

using Formants = std::array<Formant, 3>;

/// 0→1 linear over attack, then exp(−(t−attack)/tau): the envelope of every percussive layer.
double percussive(double t, double attack, double tau);

/// 0 at the ends and 1 in the middle: sin(π·t/length)^power, for swells such as scrapes.
double hump(double t, double length, double power = 1.0);

/// Filtered white noise with a percussive envelope.
Signal noiseBurst(SynthRandom& rng, double seconds, Biquad::Kind kind, double cutoffHz, double q, double attack,
                  double tau);

/// A sine whose pitch falls from startHz towards endHz with time constant sweepTau, under a
/// percussive envelope: the low "thump" of blasts, footfalls and bodies hitting the ground.
Signal thump(double seconds, double startHz, double endHz, double sweepTau, double attack, double tau);

/// A struck object: the modes ring from random phases after a short noise strike (strikeNoise is
/// its level). pitchScale multiplies every mode's frequency, so one part can be hit in variants.
Signal ring(SynthRandom& rng, double seconds, std::span<const Mode> modes, double strikeNoise, double pitchScale = 1.0);

/// Friction: band-passed noise broken into grains (grainsPerSecond) under a hump envelope, for
/// metal sliding on metal, cloth and shells pushed into a tube.
Signal scrape(SynthRandom& rng, double seconds, double centreHz, double q, double grainsPerSecond);

/// Sparse random clicks (density per second), high-passed: grit under a boot, debris.
Signal crackle(SynthRandom& rng, double seconds, double density, double highpassHz, double tau);

/// Band-limited sawtooths summed, one per entry of ratios, each at pitch(t) × ratio: detuned
/// unisons and chords for the musical cues.
Signal sawStack(double seconds, const std::function<double(double t)>& pitch, std::span<const double> ratios);

/// A voiced sound: a sawtooth at pitch(t) with random jitter, its amplitude roughened at
/// roughnessHz by roughness (0 smooth … 1 growling), mixed with breath noise and shaped by three
/// formants gliding from `from` to `to` over the clip. The result has no envelope of its own.
Signal voice(SynthRandom& rng, double seconds, const std::function<double(double t)>& pitch, const Formants& from,
             const Formants& to, double roughnessHz, double roughness, double breath);
