// tests/tools/assetgen/GeneratedAssets.cpp — see GeneratedAssets.h.
#include "tests/tools/assetgen/GeneratedAssets.h"

#include <fmt/format.h>

#include <string_view>

// Gives the asset tests one shared copy of the generator's output and a strict reader for its WAV
// files. The files are made on the first call and kept in a const static, so pointers from
// findGenerated stay valid for the rest of the test run. parseWav checks the outer header, then
// walks the chunks with the little-endian helpers and stops at the first fault, leaving its
// description in error and whatever it had read so far in the other fields.
const std::vector<GeneratedFile>& generatedFiles() {
    static const std::vector<GeneratedFile> files = generateAssets();
    return files;
}

const GeneratedFile* findGenerated(const std::string& relativePath) {
    for (const GeneratedFile& f : generatedFiles())
        if (f.relativePath == relativePath) return &f;
    return nullptr;
}

namespace {

// Reads without a bounds check, so callers must know that four bytes remain. Bytes 44 AC 00 00
// give 0xAC44, or 44100.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

int le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

bool tagAt(const std::vector<std::uint8_t>& b, std::size_t at, std::string_view tag) {
    return at + 4 <= b.size() && std::string_view(reinterpret_cast<const char*>(b.data() + at), 4) == tag;
}

}  // namespace

ParsedWav parseWav(const std::vector<std::uint8_t>& b) {
    ParsedWav w;
    if (b.size() < 12 || !tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE")) {
        w.error = "no RIFF/WAVE header";
        return w;
    }
    // The stored size leaves out the tag and the size field itself: a file of 144 bytes must say
    // 136.
    if (le32(b, 4) != b.size() - 8) {
        w.error = fmt::format("RIFF size {} but the file holds {} bytes after it", le32(b, 4), b.size() - 8);
        return w;
    }
    bool haveFmt = false;
    bool haveData = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::uint32_t size = le32(b, at + 4);
        const std::size_t body = at + 8;
        if (body + size > b.size()) {
            w.error = fmt::format("chunk at {} runs {} bytes past the end", at, body + size - b.size());
            return w;
        }
        if (tagAt(b, at, "fmt ")) {
            if (size < 16) {
                w.error = "fmt chunk too short";
                return w;
            }
            haveFmt = true;
            w.format = le16(b, body);
            w.channels = le16(b, body + 2);
            w.sampleRate = static_cast<int>(le32(b, body + 4));
            w.byteRate = static_cast<int>(le32(b, body + 8));
            w.blockAlign = le16(b, body + 12);
            w.bitsPerSample = le16(b, body + 14);
        } else if (tagAt(b, at, "data")) {
            // The loop below turns every two bytes into one sample, so the block size must be
            // known, and be two, before it runs.
            if (!haveFmt || w.blockAlign != 2) {
                w.error = "data before a 16-bit mono fmt chunk";
                return w;
            }
            haveData = true;
            for (std::size_t i = 0; i + 1 < size; i += 2)
                w.samples.push_back(static_cast<std::int16_t>(le16(b, body + i)));
        }
        at = body + size + (size & 1u);  // chunks are padded to even sizes
    }
    if (at != b.size()) w.error = fmt::format("{} stray bytes after the last chunk", b.size() - at);
    else if (!haveFmt || !haveData) w.error = "missing fmt or data chunk";
    return w;
}
