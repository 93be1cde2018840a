// fuzz/fuzz_animator.cpp — an animator controller: read, then driven on an object for a second.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/World.h"
#include "platform/scene/JsonFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    std::string error;
    auto json = parseJsonText(std::string(reinterpret_cast<const char*>(data), size), "animator.json", error);
    if (!json) return 0;
    auto controller = AnimatorController::fromJson(*json, "animator.json", error);
    if (!controller) return 0;
    World world(1);
    auto& object = world.create("Animated");
    auto& animator = object.add<Animator>();
    animator.controller = controller;
    for (int frame = 0; frame < 60; ++frame) {
        // Every trigger and bool once, so the transitions they guard are taken too.
        if (frame == 10)
            for (const auto& p : controller->parameters) {
                if (p.type == AnimatorParameterType::Trigger) animator.setTrigger(p.name);
                if (p.type == AnimatorParameterType::Bool) animator.setBool(p.name, true);
                if (p.type == AnimatorParameterType::Float) animator.setFloat(p.name, 1.0f);
            }
        world.step(world.frameTime);
    }
    return 0;
}
