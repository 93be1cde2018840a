// tools/assetgen/AssetFiles.h — the generated asset files and writing them to a folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

/// One file of the generated-assets folder.
struct GeneratedFile {
    std::string relativePath;          ///< as scene files name it, e.g. "sounds/glock_shot.wav"
    std::vector<std::uint8_t> bytes;   ///< the whole file
};

/// Every sound (sounds/<name>.wav) and sprite (sprites/<name>.png) of the catalogs, in catalog
/// order, synthesised in memory. The same bytes on every call and every run.
std::vector<GeneratedFile> generateAssets();

/// Writes files below outDir, creating folders as needed. A file whose bytes are already on disk
/// is left untouched (so its timestamp does not change); others are written to a temporary file
/// and renamed over, so a failed run never leaves a half-written asset. onFile, if set, is told
/// about each file and whether it was written. Returns an empty string on success, otherwise a
/// one-line description of the first failure (the remaining files are not attempted).
std::string writeAssets(const std::filesystem::path& outDir, const std::vector<GeneratedFile>& files,
                        const std::function<void(const GeneratedFile& file, bool written)>& onFile = {});
