// tools/assetgen/AssetFiles.cpp — catalogs to file bytes, and careful writing.
#include "tools/assetgen/AssetFiles.h"

#include "tools/assetgen/HumanModels.h"
#include "tools/assetgen/MusicCatalog.h"
#include "tools/assetgen/PropCatalog.h"
#include "tools/assetgen/SoundCatalog.h"
#include "tools/assetgen/SpriteCatalog.h"
#include "tools/assetgen/WavEncoder.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

// Compares cheapest first: type and size, then the whole file read into memory. Any failure to
// stat, open or read counts as different, so writeAssets goes on to write the file and a real
// problem surfaces there with its message.
bool sameContent(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) != bytes.size() || ec)
        return false;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    std::vector<std::uint8_t> existing(bytes.size());
    const bool read = std::fread(existing.data(), 1, existing.size(), f) == existing.size();
    std::fclose(f);
    return read && existing == bytes;
}

std::string writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::path temporary = file;
    // The suffix is appended to the full name, so shot.wav becomes shot.wav.tmp in the same
    // folder. Staying in one folder keeps the rename below on one filesystem.
    temporary += ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return fmt::format("cannot write '{}': {}", file.string(), std::strerror(errno));
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Saved at once because fclose may overwrite errno before the message is built.
    const int writeErrno = errno;
    // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close
    // after a successful fwrite.
    const bool closed = std::fclose(f) == 0;
    if (!wrote || !closed) {
        // Picked before the cleanup, since remove may change errno too.
        const int err = !wrote ? writeErrno : errno;
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return fmt::format("cannot write '{}': {}", file.string(), std::strerror(err));
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return fmt::format("cannot write '{}': {}", file.string(), ec.message());
    }
    return {};
}

}  // namespace

std::vector<GeneratedFile> generateAssets() {
    std::vector<GeneratedFile> files;
    for (const SoundClip& clip : soundCatalog())
        files.push_back({"sounds/" + clip.name + ".wav", encodeWav(synthesizeSound(clip))});
    for (const MusicTrack& track : musicCatalog())
        files.push_back({"music/" + track.name + ".wav", encodeWav(synthesizeMusic(track))});
    for (const SpriteImage& sprite : spriteCatalog())
        files.push_back({"sprites/" + sprite.name + ".png", drawSprite(sprite).encodePng()});
    appendPropAssets(files);
    // Moved rather than copied, as each model carries its whole file in bytes.
    for (GeneratedFile& model : human::humanModelFiles()) files.push_back(std::move(model));
    return files;
}

std::string writeAssets(const std::filesystem::path& outDir, const std::vector<GeneratedFile>& files,
                        const std::function<void(const GeneratedFile& file, bool written)>& onFile) {
    for (const GeneratedFile& file : files) {
        const std::filesystem::path target = outDir / file.relativePath;
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        // Tests ec, not the return value: create_directories also returns false when the folder
        // already exists.
        if (ec) return fmt::format("cannot create folder '{}': {}", target.parent_path().string(), ec.message());
        // An empty result is refused before the comparison, so it can never replace a good file on
        // disk.
        if (file.bytes.empty()) return fmt::format("'{}' came out empty", file.relativePath);
        bool written = false;
        if (!sameContent(target, file.bytes)) {
            if (std::string error = writeFile(target, file.bytes); !error.empty()) return error;
            written = true;
        }
        // Reached only once the target holds the right bytes; written is false when they were
        // already there.
        if (onFile) onFile(file, written);
    }
    return {};
}
