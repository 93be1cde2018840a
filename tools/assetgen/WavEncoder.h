// tools/assetgen/WavEncoder.h — turns a finished clip into the bytes of a WAV file.
#pragma once
#include "tools/assetgen/Signal.h"

#include <cstdint>
#include <vector>

/// A canonical 44-byte-header RIFF/WAVE file: PCM, mono, 16-bit, Signal::kSampleRate samples/s,
/// little-endian. Samples are rounded to the nearest step and clamped to [-32767, 32767].
std::vector<std::uint8_t> encodeWav(const Signal& signal);
