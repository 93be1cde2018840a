// fuzz/fuzz_template.cpp — a template file: read, then copied into a world that plays two frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/World.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/Template.h"

// Takes the input through JSON text, template and a live copy, and stops quietly at the first
// stage that refuses it. The world is local, so the objects of one input never meet those of the
// next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    std::string error;
    auto json = parseJsonText(std::string(reinterpret_cast<const char*>(data), size), "template.json", error);
    if (!json) return 0;
    auto tpl = Template::fromJson(fuzz::assets(), *json, "template.json", error);
    if (!tpl) return 0;
    World world(1);
    world.instantiate(*tpl, {0, 1, 0}, Quat{});
    world.step(world.frameTime);
    world.step(world.frameTime);
    return 0;
}
