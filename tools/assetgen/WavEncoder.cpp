// tools/assetgen/WavEncoder.cpp — a finished clip quantised to 16 bits and written by the engine's own
// WAV writer, so the generator's files are the ones the engine reads.
#include "tools/assetgen/WavEncoder.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/WavEncoding.h"

std::vector<std::uint8_t> encodeWav(const Signal& signal) {
    std::vector<std::int16_t> samples;
    samples.reserve(signal.size());
    for (double x : signal.samples())
        samples.push_back(static_cast<std::int16_t>(std::clamp(std::round(x * 32767.0), -32767.0, 32767.0)));
    return encodeWav(samples, 1, Signal::kSampleRate);
}
