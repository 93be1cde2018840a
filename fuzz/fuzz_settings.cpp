// fuzz/fuzz_settings.cpp — the stored settings file: read (a damaged file reads as defaults), each
// kind of value asked for, changed and written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/app/StoredSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    const auto file = fuzz::writeScratch("settings.json", data, size);
    StoredSettings settings(file);
    (void)settings.getInt("quickSaveSlot", 0);
    (void)settings.getFloat("volume", 1.0f);
    (void)settings.getString("name", "");
    (void)settings.hasKey("quickSaveSlot");
    settings.setInt("quickSaveSlot", settings.getInt("quickSaveSlot", 0) + 1);
    settings.save();
    StoredSettings again(file);
    (void)again.getInt("quickSaveSlot", 0);
    return 0;
}
