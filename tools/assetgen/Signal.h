// tools/assetgen/Signal.h — a mono sound clip being synthesised, as floating-point samples.
//
// Clips are built by rendering layers (noise bursts, tones, resonances) into Signals and mixing
// them at offsets; the finishing steps (DC removal, fades, peak normalisation) run once on the
// final mix before it is quantised to 16-bit PCM.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

class Biquad;

class Signal {
public:
    /// Samples per second of every generated clip.
    static constexpr int kSampleRate = 44100;

    Signal() = default;
    /// A silent clip lasting seconds (rounded to whole samples).
    explicit Signal(double seconds);

    /// A clip of `seconds` whose sample at time t (seconds from the start) is f(t); f is called
    /// once per sample in order, so it may keep state (phase accumulators, filters).
    static Signal render(double seconds, const std::function<double(double t)>& f);

    std::vector<double>& samples() { return m_samples; }
    const std::vector<double>& samples() const { return m_samples; }
    std::size_t size() const { return m_samples.size(); }
    /// Length in seconds.
    double duration() const;

    /// Adds other × gain starting atSeconds into this clip; whatever would run past the end is cut.
    Signal& mixAt(const Signal& other, double atSeconds, double gain = 1.0);
    /// Multiplies every sample by gain(t).
    Signal& shape(const std::function<double(double t)>& gain);
    /// Runs every sample through filter (in order).
    Signal& filter(Biquad& filter);
    /// Soft-clips with tanh: drive 1 is almost clean, larger values thicken and compress.
    Signal& saturate(double drive);
    /// Removes the DC offset and sub-audio rumble (a gentle 20 Hz high-pass).
    Signal& removeDc();
    /// Raised-cosine fade in and fade out (seconds) so the clip starts and ends at zero: no clicks.
    Signal& fade(double inSeconds, double outSeconds);
    /// Scales so the largest magnitude equals level (1 = full scale); a silent clip stays silent.
    Signal& normalizePeak(double level);

    /// Largest absolute sample value.
    double peak() const;

private:
    std::vector<double> m_samples;
};
