// fuzz/fuzz_scene_run.cpp — a whole run on a mutated scene: the application loads it as its only
// level (with the real templates, animators and settings beside it) and plays 30 frames headless.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/GameTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "zsiege/demo/DemoComponents.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    static const fs::path root = [] {
        const fs::path r = fuzz::scratch() / "data";
        fs::create_directories(r / "scenes");
        for (const char* folder : {"templates", "animators"})
            if (!fs::exists(r / folder)) fs::create_directory_symlink(fuzz::dataDir() / folder, r / folder);
        fs::copy_file(fuzz::dataDir() / "deployment.json", r / "deployment.json", fs::copy_options::overwrite_existing);
        std::FILE* f = std::fopen((r / "build.json").c_str(), "w");
        std::fputs(R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}, {"name": "Other", "file": "scenes/main.json"}]})", f);
        std::fclose(f);
        return r;
    }();
    fuzz::writeScratch("data/scenes/main.json", data, size);
    RunOptions options;
    options.headless = true;  // never opens a web address for real
    options.dataDir = root.string();
    options.frames = 30;
    Application app(options);
    app.typeRegistrations.push_back(registerPlatformTypes);
    app.typeRegistrations.push_back(registerGameTypes);
    app.typeRegistrations.push_back(registerDemoTypes);
    std::string error;
    if (app.setup(error)) app.runHeadless();
    return 0;
}
