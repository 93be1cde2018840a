// platform/audio/AudioClip.cpp
#include "platform/audio/AudioClip.h"

#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Builds the value byte by byte, lowest byte first, so neither the host's byte order nor the
// pointer's alignment matters: 10 00 00 00 in hex reads as 16. The caller must have checked that
// four bytes are there.
std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::string AudioClip::name() const { return std::filesystem::path(path).stem().string(); }

// Walks the chunks until it meets the data, noting the format on the way, and only then judges
// whether the format can be played. The samples are copied out, so the clip does not depend on
// `bytes` afterwards. `error` is written only on refusal.
std::shared_ptr<AudioClip> AudioClip::fromWav(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                              std::string& error) {
    auto refuse = [&](const std::string& what) -> std::shared_ptr<AudioClip> {
        error = name + ": " + what;
        return nullptr;
    };
    const std::size_t size = bytes.size();
    const std::uint8_t* d = bytes.data();
    // The length test comes first, so the comparisons never read past a shorter buffer.
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
        return refuse("not a WAV file (no RIFF/WAVE header)");
    // The RIFF size field is often wrong in files from the wild; the chunks themselves are trusted
    // only as far as the bytes really reach.
    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t dataSize = 0;
    std::size_t pos = 12;
    // A tail of fewer than 8 bytes cannot hold a chunk header and is ignored. The test also
    // catches a `pos` pushed one past the end by padding, which keeps the subtraction for
    // `available` from wrapping round.
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = d + pos;
        const std::uint32_t chunkSize = u32(chunk + 4);
        const std::size_t body = pos + 8;
        const std::size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // `chunkSize` is what the file claims and `available` what it holds; both must cover
            // the 16 bytes read below.
            if (chunkSize < 16 || available < 16) return refuse("the fmt chunk is too short");
            format = u16(d + body);
            channels = u16(d + body + 2);
            rate = u32(d + body + 4);
            blockAlign = u16(d + body + 12);
            bits = u16(d + body + 14);
            if (format == kFormatExtensible) {
                // The real format is the first two bytes of the sub-format GUID.
                if (chunkSize < 40 || available < 40) return refuse("the extensible fmt chunk is too short");
                format = u16(d + body + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (chunkSize > available)
                return refuse(fmt::format("the data chunk is cut short (it declares {} bytes, the file holds {})",
                                          chunkSize, available));
            data = d + body;
            dataSize = chunkSize;
            // Nothing after the samples is looked at, so a fmt chunk that follows them does not
            // count.
            break;
        }
        if (chunkSize > available) return refuse(fmt::format("chunk '{}' runs past the end of the file",
                                                             std::string(reinterpret_cast<const char*>(chunk), 4)));
        // A 5-byte chunk whose body starts at 20 ends at 25, and the next header is read from 26.
        pos = body + chunkSize + (chunkSize & 1u);  // chunks are padded to an even size
    }
    if (!haveFormat) return refuse("no fmt chunk before the data");
    if (format != kFormatPcm) return refuse(fmt::format("format {} is not PCM", format));
    if (bits != 16) return refuse(fmt::format("{} bits per sample (only 16-bit PCM is read)", bits));
    if (channels != 1 && channels != 2) return refuse(fmt::format("{} channels (only mono or stereo)", channels));
    if (rate == 0) return refuse("a sample rate of 0");
    // With channels already known to be 1 or 2, this pins the block size to 2 or 4, so the
    // remainder taken below cannot divide by zero.
    if (blockAlign != channels * 2)
        return refuse(fmt::format("a block size of {} bytes for {} channels", blockAlign, channels));
    if (!data) return refuse("no data chunk");
    // Ten bytes of stereo leave a remainder of 2 and are refused. An empty data chunk passes and
    // gives a clip of length 0.
    if (dataSize % blockAlign != 0)
        return refuse(
            fmt::format("the data chunk holds {} bytes, not a whole number of {}-byte frames", dataSize, blockAlign));
    auto clip = std::make_shared<AudioClip>();
    clip->channels = channels;
    clip->frequency = int(rate);
    clip->samples.resize(dataSize / 2);
    // The cast brings back the sign: the bytes FF FF read as 65535 and become -1.
    for (std::size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = std::int16_t(u16(data + 2 * i));
    clip->path = name;
    return clip;
}

// Reads the whole file into memory before parsing. Errors name the asset's `path`, not the `file`
// opened on disk.
std::shared_ptr<AudioClip> AudioClip::loadAsset(Assets&, const std::string& path, const std::filesystem::path& file,
                                                std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromWav(bytes, path, error);
}

// Takes the values as given, with none of the checks `fromWav` makes; a channel count or frequency
// of 0 yields a clip of length 0.
std::shared_ptr<AudioClip> AudioClip::fromSamples(std::vector<std::int16_t> samples, int channels, int frequency,
                                                  const std::string& name) {
    auto clip = std::make_shared<AudioClip>();
    clip->channels = channels;
    clip->frequency = frequency;
    clip->samples = std::move(samples);
    clip->path = name;
    return clip;
}
