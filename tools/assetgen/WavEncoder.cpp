// tools/assetgen/WavEncoder.cpp — RIFF/WAVE writing, byte by byte so the host's endianness and
// struct padding never matter.
#include "tools/assetgen/WavEncoder.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// Writes into a buffer sized up front: growing a vector through insert() trips GCC 12's
// -Wstringop-overflow false positive at -O3.
struct ByteWriter {
    std::uint8_t* p;
    void tag(std::string_view t) {
        for (char c : t) *p++ = static_cast<std::uint8_t>(c);
    }
    void u32(std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) *p++ = static_cast<std::uint8_t>(v >> shift);
    }
    void u16(std::uint16_t v) {
        *p++ = static_cast<std::uint8_t>(v);
        *p++ = static_cast<std::uint8_t>(v >> 8);
    }
};

}  // namespace

std::vector<std::uint8_t> encodeWav(const Signal& signal) {
    constexpr std::uint16_t channels = 1;
    constexpr std::uint16_t bitsPerSample = 16;
    constexpr std::uint16_t blockAlign = channels * bitsPerSample / 8;
    const auto dataBytes = static_cast<std::uint32_t>(signal.size() * blockAlign);

    std::vector<std::uint8_t> out(44 + std::size_t(dataBytes));
    ByteWriter w{out.data()};
    w.tag("RIFF");
    w.u32(36 + dataBytes);
    w.tag("WAVE");
    w.tag("fmt ");
    w.u32(16);
    w.u16(1);  // integer PCM
    w.u16(channels);
    w.u32(Signal::kSampleRate);
    w.u32(Signal::kSampleRate * blockAlign);
    w.u16(blockAlign);
    w.u16(bitsPerSample);
    w.tag("data");
    w.u32(dataBytes);
    for (double x : signal.samples()) {
        const double q = std::clamp(std::round(x * 32767.0), -32767.0, 32767.0);
        w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    }
    return out;
}
