// fuzz/FuzzSupport.h — what the fuzz targets share: the registered types, the game's data folder
// as the asset root (templates and animators a fuzzed scene names are the real ones), a scratch
// folder for the loaders that read files, and a quiet stdout.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/core/Asset.h"

namespace fuzz {

/// Registers every component type once and sends the log and stdout nowhere (libFuzzer reports
/// on stderr).
void setUp();
/// Assets rooted at the game's data folder and the generated assets.
Assets& assets();
/// A folder of this process for files the loaders read.
const std::filesystem::path& scratch();
/// Writes the fuzzer's bytes to `name` in the scratch folder and returns its path.
std::filesystem::path writeScratch(const std::string& name, const std::uint8_t* data, std::size_t size);
/// The game's data folder.
std::filesystem::path dataDir();

}  // namespace fuzz
