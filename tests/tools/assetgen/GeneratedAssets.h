// tests/tools/assetgen/GeneratedAssets.h — shared helpers of the asset generator's tests: the
// generated files (made once per test run) and a WAV reader independent of the generator's writer.
#pragma once
#include "tools/assetgen/AssetFiles.h"

#include <cstdint>
#include <string>
#include <vector>

/// The generator's output: computed by the first test process that needs it and kept on disk for
/// the others of the same test binary (each ctest test is a process of its own).
const std::vector<GeneratedFile>& generatedFiles();

/// The generated file with this relative path, or nullptr.
const GeneratedFile* findGenerated(const std::string& relativePath);

/// A WAV file read back chunk by chunk; `error` says what is wrong when the layout is invalid.
struct ParsedWav {
    std::string error;
    int format = 0, channels = 0, sampleRate = 0, byteRate = 0, blockAlign = 0, bitsPerSample = 0;
    std::vector<std::int16_t> samples;
};

ParsedWav parseWav(const std::vector<std::uint8_t>& bytes);
