// tests/support/TempDir.cpp
#include "tests/support/TempDir.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

// Creates a uniquely named folder, fills it with files on request and removes the whole tree at
// the end. If creation fails the path stays empty, and the destructor then removes nothing.
TempDir::TempDir(std::string_view prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) m_path = pattern;
}

TempDir::~TempDir() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

void TempDir::write(const std::string& relativePath, std::string_view text) const {
    const auto file = m_path / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
