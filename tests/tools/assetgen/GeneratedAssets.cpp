// tests/tools/assetgen/GeneratedAssets.cpp — see GeneratedAssets.h.
#include "tests/tools/assetgen/GeneratedAssets.h"

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>

namespace {

// ctest runs every test in a process of its own, so "once per run" needs a copy on disk: the first
// process to generate writes the files to a cache named after this test binary (its size and
// modification time, so a rebuilt generator never reads an older output), the others read it.
// Generation takes about half a minute under the sanitizers; reading the copy a fraction of a second.
std::filesystem::path cachePath() {
    std::error_code ec;
    // The link leads to the running binary itself. A failure in any of these steps gives an empty
    // path, which loadOrGenerate takes as having no cache.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const auto size = std::filesystem::file_size(self, ec);
    if (ec) return {};
    const auto stamp = std::filesystem::last_write_time(self, ec).time_since_epoch().count();
    if (ec) return {};
    const std::size_t key = std::hash<std::string>{}(fmt::format("{}|{}|{}", self.string(), size, stamp));
    return std::filesystem::temp_directory_path(ec) / fmt::format("zs-assetgen-{:016x}.bin", key);
}

// Numbers are written in the machine's own byte order, which is enough for a file that stays in
// the local temporary folder.
void putU64(std::ofstream& out, std::uint64_t v) { out.write(reinterpret_cast<const char*>(&v), sizeof v); }

bool getU64(std::ifstream& in, std::uint64_t& v) {
    return bool(in.read(reinterpret_cast<char*>(&v), sizeof v));
}

// Returns false on any mismatch and may then leave files partly filled, so the caller has to
// replace the contents.
bool readCache(const std::filesystem::path& path, std::vector<GeneratedFile>& files) {
    std::ifstream in(path, std::ios::binary);
    std::uint64_t count = 0;
    // The limits here and below are checked before each resize, so a damaged count or length
    // cannot ask for an enormous allocation.
    if (!in || !getU64(in, count) || count > 100000) return false;
    files.resize(count);
    for (GeneratedFile& f : files) {
        std::uint64_t nameLength = 0, size = 0;
        if (!getU64(in, nameLength) || nameLength > 4096) return false;
        f.relativePath.resize(nameLength);
        if (!in.read(f.relativePath.data(), std::streamsize(nameLength)) || !getU64(in, size) || size > (1ull << 31))
            return false;
        f.bytes.resize(size);
        if (!in.read(reinterpret_cast<char*>(f.bytes.data()), std::streamsize(size))) return false;
    }
    std::uint64_t end = 0;
    return getU64(in, end) && end == count;  // written last: a cut file is not taken
}

// Failures are silent: the cache only saves time, and a process that finds none generates the
// files itself.
void writeCache(const std::filesystem::path& path, const std::vector<GeneratedFile>& files) {
    std::error_code ec;
    // The process id keeps tests running side by side from writing into the same temporary file.
    const auto temp = path.string() + fmt::format(".{}.tmp", ::getpid());
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        putU64(out, files.size());
        for (const GeneratedFile& f : files) {
            putU64(out, f.relativePath.size());
            out.write(f.relativePath.data(), std::streamsize(f.relativePath.size()));
            putU64(out, f.bytes.size());
            out.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
        }
        // The count is repeated as the end mark that readCache compares with the first one.
        putU64(out, files.size());
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return;
        }
    }
    std::filesystem::rename(temp, path, ec);  // atomic: a reader sees the whole file or none
    if (ec) std::filesystem::remove(temp, ec);
}

std::vector<GeneratedFile> loadOrGenerate() {
    const auto path = cachePath();
    std::vector<GeneratedFile> files;
    if (!path.empty() && readCache(path, files)) return files;
    files = generateAssets();
    if (!path.empty()) writeCache(path, files);
    return files;
}

}  // namespace

const std::vector<GeneratedFile>& generatedFiles() {
    // Built on the first call and kept until the process ends, so the pointers findGenerated
    // returns stay valid.
    static const std::vector<GeneratedFile> files = loadOrGenerate();
    return files;
}

const GeneratedFile* findGenerated(const std::string& relativePath) {
    for (const GeneratedFile& f : generatedFiles())
        if (f.relativePath == relativePath) return &f;
    return nullptr;
}

namespace {

// Lowest byte first: 44 AC 00 00 in hex gives 0xAC44, which is 44100. The caller must make sure
// that four bytes are there.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The result is unsigned, 0 to 65535; parseWav casts samples to 16 bits, which turns FF FF into
// -1.
int le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

bool tagAt(const std::vector<std::uint8_t>& b, std::size_t at, std::string_view tag) {
    return at + 4 <= b.size() && std::string_view(reinterpret_cast<const char*>(b.data() + at), 4) == tag;
}

}  // namespace

// Walks the chunks and stops at the first problem. An empty error means success; otherwise the
// fields read so far stay filled in.
ParsedWav parseWav(const std::vector<std::uint8_t>& b) {
    ParsedWav w;
    if (b.size() < 12 || !tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE")) {
        w.error = "no RIFF/WAVE header";
        return w;
    }
    // The RIFF size leaves out its own eight-byte header, so a file of 144 bytes must say 136. The
    // length check above keeps the subtraction from wrapping.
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
        // Checked before any chunk is read, so the field and sample reads below stay inside the
        // buffer.
        if (body + size > b.size()) {
            w.error = fmt::format("chunk at {} runs {} bytes past the end", at, body + size - b.size());
            return w;
        }
        if (tagAt(b, at, "fmt ")) {
            // The fields read below take up exactly the first 16 bytes; a longer chunk is accepted
            // and its rest skipped.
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
            // The format has to come first, because the samples are decoded as two bytes each on
            // the strength of it.
            if (!haveFmt || w.blockAlign != 2) {
                w.error = "data before a 16-bit mono fmt chunk";
                return w;
            }
            haveData = true;
            for (std::size_t i = 0; i + 1 < size; i += 2)
                w.samples.push_back(static_cast<std::int16_t>(le16(b, body + i)));
        }
        // A chunk of 5 bytes takes up 6, while its size field still says 5. Unknown chunks are
        // stepped over in the same way.
        at = body + size + (size & 1u);  // chunks are padded to even sizes
    }
    if (at != b.size()) w.error = fmt::format("{} stray bytes after the last chunk", b.size() - at);
    else if (!haveFmt || !haveData) w.error = "missing fmt or data chunk";
    return w;
}
