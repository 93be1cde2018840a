// tests/support/LevelRun.cpp
#include "tests/support/LevelRun.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/PlatformTypes.h"

namespace {

/// Standard output sent to a file for as long as it lives (the descriptor itself, so that what the
/// log's sink and the summary print lands there, whichever stream prints it).
class StdoutTo {
public:
    StdoutTo(const std::string& path, bool append) {
        // Text still in the buffer belongs to the old target and must leave before the descriptor
        // changes.
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
        // If the file cannot be opened, output simply keeps going where it went before.
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::close(fd);
        }
    }
    ~StdoutTo() {
        // Flushed while the descriptor still points at the file, or the last lines would land on
        // the restored output.
        std::fflush(stdout);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDOUT_FILENO);
            ::close(m_saved);
        }
    }
    StdoutTo(const StdoutTo&) = delete;
    StdoutTo& operator=(const StdoutTo&) = delete;

private:
    int m_saved = -1;
};

}  // namespace

LevelRun::LevelRun(Level level) {
    // The capture comes before the application so that lines logged while that is being built are
    // kept too.
    if (level.keepLog) m_log.emplace();
    m_outputFile = std::move(level.outputFile);
    m_app = std::make_unique<Application>(std::move(level.options));
    m_app->typeRegistrations.push_back(registerPlatformTypes);
    for (TypeRegistration& r : level.layerTypes) m_app->typeRegistrations.push_back(std::move(r));
    m_app->beforeFrame = std::move(level.beforeFrame);
}

bool LevelRun::setup() {
    if (m_outputFile.empty()) {
        m_ok = m_app->setup(m_error);
    } else {
        // Setup starts the file afresh; run() then appends to it, so both parts end up in one
        // file.
        StdoutTo redirect(m_outputFile, false);
        m_ok = m_app->setup(m_error);
    }
    return m_ok;
}

int LevelRun::run() {
    if (!m_outputFile.empty()) {
        StdoutTo redirect(m_outputFile, true);
        return m_app->runHeadless();
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "zs-level-XXXXXX").string();
    // mkstemp creates the file and writes its unique name into pattern. The descriptor is closed
    // at once because the redirect opens the file again by name.
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) ::close(fd);
    int status;
    {
        // The inner block ends the redirect, and so flushes the output, before the file is read
        // back.
        StdoutTo redirect(pattern, false);
        status = m_app->runHeadless();
    }
    std::ifstream in(pattern, std::ios::binary);
    m_output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove(pattern, ec);
    return status;
}

std::string LevelRun::firstError() const {
    if (!m_log) return "";
    const auto errors = m_log->texts(LogLevel::Error);
    return errors.empty() ? "" : errors.front();
}

std::unique_ptr<LevelRun> runLevel(Level level) {
    auto run = std::make_unique<LevelRun>(std::move(level));
    // A refused setup skips the run, but the object is still returned so that the caller can read
    // error().
    if (run->setup()) run->run();
    return run;
}
