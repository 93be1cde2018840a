// tools/assetgen/Biquad.cpp — cookbook biquad coefficients, transposed direct form II.
#include "tools/assetgen/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Filters a stream one sample at a time. tune turns kind, cutoff and q into five coefficients, and
// process applies them while carrying two state values from each sample to the next. tune leaves
// that state alone, so a sweep can call it between samples.
Biquad::Biquad(Kind kind, double cutoffHz, double q, double sampleRate) : m_kind(kind), m_sampleRate(sampleRate) {
    tune(cutoffHz, q);
}

void Biquad::tune(double cutoffHz, double q) {
    // At 44100 samples/s the usable range is 10 to 19845 Hz.
    const double hz = std::clamp(cutoffHz, 10.0, m_sampleRate * 0.45);
    const double w0 = 2.0 * std::numbers::pi * hz / m_sampleRate;
    const double cosW = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * std::max(q, 0.05));
    double b0 = 0, b1 = 0, b2 = 0;
    switch (m_kind) {
        case Kind::Lowpass:
            b0 = (1.0 - cosW) * 0.5;
            b1 = 1.0 - cosW;
            b2 = b0;
            break;
        case Kind::Highpass:
            b0 = (1.0 + cosW) * 0.5;
            b1 = -(1.0 + cosW);
            b2 = b0;
            break;
        case Kind::Bandpass:
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;
    }
    const double a0 = 1.0 + alpha;
    m_b0 = b0 / a0;
    m_b1 = b1 / a0;
    m_b2 = b2 / a0;
    m_a1 = -2.0 * cosW / a0;
    m_a2 = (1.0 - alpha) / a0;
}

double Biquad::process(double x) {
    const double y = m_b0 * x + m_z1;
    // Takes the old m_z2, so this must run before the next line replaces it.
    m_z1 = m_b1 * x - m_a1 * y + m_z2;
    m_z2 = m_b2 * x - m_a2 * y;
    return y;
}
