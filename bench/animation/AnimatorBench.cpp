// bench/animation — 2,000 animators advancing per frame: the animate phase alone, and a whole frame
// of a world holding them. Each animator walks a looping clip with two footstep events per pass
// (handled by a component beside it) and has its speed parameter set every frame, as a zombie's is.
// Run: bench_animation --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace {

class Footsteps : public Component {
public:
    int steps = 0;
    static void describe(TypeBuilder<Footsteps>& t) { t.name("BenchFootsteps").handler("OnStep", &Footsteps::OnStep); }
    void OnStep() { ++steps; }
};

class Walker : public Component {
public:
    Ref<Animator> animator;
    float speed = 3.5f;
    static void describe(TypeBuilder<Walker>& t) { t.name("BenchWalker"); }
    void update() override { animator->setFloat("SpeedMultiplier", speed); }
};

const char* kController = R"({
  "parameters": [{"name": "SpeedMultiplier", "type": "float"}, {"name": "Attack", "type": "trigger"},
                 {"name": "Dead", "type": "trigger"}],
  "states": [
    {"name": "Idle", "length": 2.0, "loop": true},
    {"name": "Walk", "length": 1.2, "loop": true, "speed": 0.35, "speedParameter": "SpeedMultiplier",
     "events": [{"name": "OnStep", "time": 0.3}, {"name": "OnStep", "time": 0.9}]},
    {"name": "Attack", "length": 1.2},
    {"name": "Dead", "length": 2.0}
  ],
  "transitions": [
    {"from": "*", "to": "Dead", "conditions": [{"parameter": "Dead"}], "duration": 0.15},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "SpeedMultiplier", "greater": 0.1}], "duration": 0.2},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "SpeedMultiplier", "less": 0.1}], "duration": 0.2},
    {"from": "Walk", "to": "Attack", "conditions": [{"parameter": "Attack"}], "duration": 0.1},
    {"from": "Attack", "to": "Idle", "exitTime": 1.0, "duration": 0.2}
  ]
})";

constexpr int kAnimators = 2000;

std::unique_ptr<World> makeWorld() {
    auto& r = TypeRegistry::instance();
    registerCoreTypes(r);
    registerAnimationTypes(r);
    r.add<Footsteps>().add<Walker>();
    std::string error;
    auto controller = AnimatorController::fromJson(nlohmann::json::parse(kController), "bench/zombie.json", error);
    auto w = std::make_unique<World>(7);
    for (int i = 0; i < kAnimators; ++i) {
        auto& o = w->create("Zombie");
        auto& a = o.add<Animator>();
        a.controller = controller;
        o.add<Footsteps>();
        auto& walker = o.add<Walker>();
        walker.animator = a;
        walker.speed = 1.0f + float(i % 7) * 0.5f;  // spread the passes so events fall on every frame
    }
    for (int i = 0; i < 60; ++i) w->step(1.0f / 60.0f);  // all started and walking
    return w;
}

void BM_AnimatePhase2000(benchmark::State& state) {
    auto w = makeWorld();
    auto& system = w->system<AnimationSystem>();
    for (auto _ : state) system.animate(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * kAnimators);
    state.counters["animators"] = double(system.animatorCount());
}
BENCHMARK(BM_AnimatePhase2000)->Unit(benchmark::kMicrosecond);

void BM_WorldFrame2000(benchmark::State& state) {
    auto w = makeWorld();
    for (auto _ : state) w->step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * kAnimators);
}
BENCHMARK(BM_WorldFrame2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
