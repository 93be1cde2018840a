// fuzz/fuzz_inputscript.cpp — an input script (--input): read from a file, then replayed into an
// Input frame by frame for up to ten simulated seconds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/app/InputScript.h"
#include "platform/input/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    const auto file = fuzz::writeScratch("input.json", data, size);
    std::string error;
    auto script = InputScript::load(file.string(), error);
    if (!script) return 0;
    Input input;
    for (int frame = 0; frame < 600 && !script->finished(); ++frame) {
        script->apply(frame / 60.0, input);
        input.beginFrame();
        (void)input.getButtonDown("Shoot");
        (void)input.getAxis("Horizontal");
        (void)input.anyKeyDown();
        input.endFrame();
    }
    return 0;
}
