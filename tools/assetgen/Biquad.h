// tools/assetgen/Biquad.h — a second-order filter section for shaping noise and tones.
//
// Coefficients follow the well-known audio-EQ cookbook forms. The section can be retuned between
// samples without clearing its state, which is how the sweeps (a cutoff falling over a gunshot's
// tail, a whoosh rising) are made without zipper clicks.
#pragma once

class Biquad {
public:
    enum class Kind { Lowpass, Highpass, Bandpass };

    /// A filter of the given kind at cutoffHz (centre frequency for Bandpass) with quality q
    /// (0.707 is the flat Butterworth response; larger q rings more), for sampleRate samples/s.
    Biquad(Kind kind, double cutoffHz, double q, double sampleRate);

    /// Changes the cutoff (and q) keeping the filter's memory; cutoffHz is clamped below Nyquist.
    void tune(double cutoffHz, double q);

    /// Filters one sample. Bandpass has 0 dB gain at its centre frequency.
    double process(double x);

private:
    Kind m_kind;
    double m_sampleRate;
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_z1 = 0, m_z2 = 0;
};
