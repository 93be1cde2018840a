// fuzz/FuzzSupport.cpp
#include "fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "game/GameTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "zsiege/demo/DemoComponents.h"

namespace fuzz {

// Readies what the fuzz targets share in one process. The registry, the log sink and the
// redirected stdout are set up on the first call alone, while the asset store and the scratch
// folder are built when first asked for and then kept. A target calls setUp before it parses
// anything, then passes its bytes on directly or through writeScratch.
void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& registry = TypeRegistry::instance();
    registerPlatformTypes(registry);
    registerGameTypes(registry);
    registerDemoTypes(registry);
    // Millions of refused files make millions of error lines: none of them is news.
    Log::addSink([](LogLevel, std::string_view) {});
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
}

std::filesystem::path dataDir() { return Application::defaultDataDir(); }

Assets& assets() {
    // Built on the first call and never deleted, so the reference stays valid until the process
    // ends.
    static Assets* a = [] {
        auto* made = new Assets();
        made->setRoots({dataDir().string(), Application::defaultGeneratedDir()});
        return made;
    }();
    return *a;
}

const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        // The process id keeps fuzzers that run side by side from overwriting each other's files.
        auto d = std::filesystem::temp_directory_path() / ("zs-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::filesystem::path writeScratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const auto file = scratch() / name;
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    // Truncation matters because names repeat: 10 bytes written after an input of 500 leave a file
    // of 10, with no old tail.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    return file;
}

}  // namespace fuzz
