// platform/audio/WavEncoding.h — the one WAV writer: the engine's clips, the asset generator's sounds
// and the tests' fixtures all come out of it, so what the engine reads back (AudioClip::fromWav) is
// always what was written. It needs nothing but the standard library, so the generator, which links
// no engine library, includes this header alone.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

/// The bytes of a canonical 44-byte-header RIFF/WAVE file: integer PCM, 16-bit, little-endian,
/// `channels` interleaved at `frequency` samples a second. Written byte by byte, so the host's
/// endianness and struct padding never matter.
inline std::vector<std::uint8_t> encodeWav(std::span<const std::int16_t> samples, int channels, int frequency) {
    const auto blockAlign = std::uint16_t(channels * 2);
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    // Written into a buffer sized up front: growing a vector through insert() trips GCC 12's
    // -Wstringop-overflow false positive at -O3.
    std::vector<std::uint8_t> out(44 + std::size_t(dataBytes));
    std::uint8_t* p = out.data();
    auto tag = [&p](const char (&t)[5]) {
        for (int i = 0; i < 4; ++i) *p++ = std::uint8_t(t[i]);
    };
    auto u32 = [&p](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) *p++ = std::uint8_t(v >> (8 * i));
    };
    auto u16 = [&p](std::uint16_t v) {
        *p++ = std::uint8_t(v);
        *p++ = std::uint8_t(v >> 8);
    };
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // integer PCM
    u16(std::uint16_t(channels));
    u32(std::uint32_t(frequency));
    u32(std::uint32_t(frequency) * blockAlign);
    u16(blockAlign);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (std::int16_t s : samples) u16(std::uint16_t(s));
    return out;
}
