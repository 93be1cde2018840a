// tools/assetgen/Signal.cpp — mixing and finishing steps of a synthesised clip.
#include "tools/assetgen/Signal.h"

#include "tools/assetgen/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Holds a clip as double samples and edits them in place, each step returning the same object so
// calls can be chained. Time is the sample index divided by kSampleRate throughout. removeDc
// belongs before fade, because filtering would alter the end samples that fade sets to zero, while
// normalizePeak only scales and keeps them at zero.
Signal::Signal(double seconds)
    : m_samples(static_cast<std::size_t>(std::max(0.0, std::round(seconds * kSampleRate))), 0.0) {}

Signal Signal::render(double seconds, const std::function<double(double t)>& f) {
    Signal s(seconds);
    for (std::size_t i = 0; i < s.m_samples.size(); ++i) s.m_samples[i] = f(static_cast<double>(i) / kSampleRate);
    return s;
}

double Signal::duration() const { return static_cast<double>(m_samples.size()) / kSampleRate; }

Signal& Signal::mixAt(const Signal& other, double atSeconds, double gain) {
    const auto start = static_cast<std::ptrdiff_t>(std::round(atSeconds * kSampleRate));
    for (std::size_t i = 0; i < other.m_samples.size(); ++i) {
        // Signed, so a clip may start before this one: at -0.001 s start is -44 and the first 44
        // samples of other are skipped.
        const std::ptrdiff_t j = start + static_cast<std::ptrdiff_t>(i);
        if (j < 0) continue;
        if (j >= static_cast<std::ptrdiff_t>(m_samples.size())) break;
        m_samples[static_cast<std::size_t>(j)] += other.m_samples[i] * gain;
    }
    return *this;
}

Signal& Signal::shape(const std::function<double(double t)>& gain) {
    for (std::size_t i = 0; i < m_samples.size(); ++i) m_samples[i] *= gain(static_cast<double>(i) / kSampleRate);
    return *this;
}

// The filter's memory carries on from wherever f was left, so reusing one Biquad for a second clip
// lets the first ring into it.
Signal& Signal::filter(Biquad& f) {
    for (double& x : m_samples) x = f.process(x);
    return *this;
}

Signal& Signal::saturate(double drive) {
    // Dividing by tanh(drive) keeps a full-scale input at full scale, so drive changes colour,
    // not loudness (normalisation comes later anyway).
    const double norm = std::tanh(drive);
    // With drive 2 a sample of 0.5 rises to about 0.79 while 1 stays 1. drive must not be zero,
    // since norm is the divisor.
    for (double& x : m_samples) x = std::tanh(drive * x) / norm;
    return *this;
}

Signal& Signal::removeDc() {
    Biquad hp(Biquad::Kind::Highpass, 20.0, 0.707, kSampleRate);
    return filter(hp);
}

Signal& Signal::fade(double inSeconds, double outSeconds) {
    const std::size_t n = m_samples.size();
    // Capped at n so a fade longer than the clip stays in bounds; where the two ramps overlap,
    // their gains multiply.
    const auto inCount = std::min(n, static_cast<std::size_t>(std::ceil(inSeconds * kSampleRate)));
    const auto outCount = std::min(n, static_cast<std::size_t>(std::ceil(outSeconds * kSampleRate)));
    // The ramps include their zero end: the first and the last sample are exactly silent.
    for (std::size_t i = 0; i < inCount; ++i)
        m_samples[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(inCount));
    for (std::size_t i = 0; i < outCount; ++i) {
        const double k = static_cast<double>(i) / static_cast<double>(outCount);
        // Counts back from the last sample: with outCount 4 the gains from the end are 0, 0.15,
        // 0.5 and 0.85.
        m_samples[n - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * k);
    }
    return *this;
}

Signal& Signal::normalizePeak(double level) {
    const double p = peak();
    // Covers an empty clip as well, whose peak is also 0 and would make the factor infinite.
    if (p <= 0.0) return *this;
    const double k = level / p;
    for (double& x : m_samples) x *= k;
    return *this;
}

double Signal::peak() const {
    double p = 0.0;
    for (double x : m_samples) p = std::max(p, std::abs(x));
    return p;
}
