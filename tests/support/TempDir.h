// tests/support/TempDir.h — a fresh folder under the system's temporary folder for one test, removed
// with everything in it.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

class TempDir {
public:
    explicit TempDir(std::string_view prefix = "zs-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    /// Writes a text file at a path relative to the folder, creating the folders on the way.
    void write(const std::string& relativePath, std::string_view text) const;

private:
    std::filesystem::path m_path;
};

/// The whole of a file as bytes, or "" when it cannot be read.
std::string readText(const std::filesystem::path& file);
