// fuzz/fuzz_scene.cpp — a scene file: parsed, staged, made live (awake and onEnable run), dropped.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/World.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    std::string error;
    auto json = parseJsonText(std::string(reinterpret_cast<const char*>(data), size), "scene.json", error);
    if (!json) return 0;
    World world(1);
    SceneLoader loader(fuzz::assets());
    if (loader.stageScene(world, *json, "scene.json", error)) world.commitStaged();
    return 0;
}
