// platform/core/Asset.cpp
#include "platform/core/Asset.h"

// Finds the file on disk for a path named by data, trying it under each root in order, so a file
// in an earlier root hides one of the same name in a later root.
std::filesystem::path Assets::resolve(std::string_view relativePath, std::string& error) const {
    std::filesystem::path rel{std::string(relativePath)};
    if (relativePath.empty()) {
        error = "empty asset path";
        return {};
    }
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
        error = "asset path '" + std::string(relativePath) + "' must be relative to the data folder";
        return {};
    }
    // Whole steps are compared: "a/../b" is refused although it stays inside, while "a..b" passes.
    for (auto& part : rel)
        if (part == "..") {
            error = "asset path '" + std::string(relativePath) + "' must not leave the data folder";
            return {};
        }
    for (auto& root : m_roots) {
        std::error_code ec;
        auto candidate = root / rel;
        // With the error_code overload, a candidate that can't be examined counts as absent and
        // the next root is tried.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    error = "no asset '" + std::string(relativePath) + "' in the data folders";
    return {};
}
