// fuzz/fuzz_buildlist.cpp — the build list, read as the application reads it: from a data folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/scene/BuildList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    fuzz::writeScratch("build.json", data, size);
    static Assets assets;
    assets.setRoots({fuzz::scratch()});
    std::string error;
    if (auto list = BuildList::load(assets, "build.json", error)) {
        for (int i = -1; i <= int(list->scenes().size()); ++i) (void)list->at(i);
        (void)list->at(list->startIndex());
    }
    return 0;
}
