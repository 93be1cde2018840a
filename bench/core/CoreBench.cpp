// bench/core — the cost of the engine's per-frame machinery, side by side with plain code.
//   Dispatch:   update() on 10,000 components through the frame vs. a plain loop over the same objects.
//   Routines:   100,000 routines sleeping on timers: a frame when none wakes, and when 1 % wake.
//   Instantiate: copying a 20-object template into the world.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/scene/Template.h"

namespace {

class Counter : public Component {
public:
    int value = 0;
    static void describe(TypeBuilder<Counter>& t) { t.name("BenchCounter").field("value", &Counter::value); }
    void tick() { value += 1; }

protected:
    void update() override { tick(); }
};

class Sleeper : public Component {
public:
    int wakes = 0;
    Routine sleep(float seconds) {
        for (;;) {
            co_await waitSeconds(seconds);
            ++wakes;
        }
    }
};

constexpr int kComponents = 10000;

void BM_UpdateDispatch(benchmark::State& state) {
    World w;
    for (int i = 0; i < kComponents; ++i) w.create("O").add<Counter>();
    w.step();
    for (auto _ : state) w.step(0.0f);  // no physics step, no time: update dispatch dominates
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_UpdateDispatch)->Unit(benchmark::kMicrosecond);

void BM_PlainLoop(benchmark::State& state) {
    // The same objects and components, called directly: the baseline the dispatch is compared with.
    World w;
    std::vector<Counter*> counters;
    for (int i = 0; i < kComponents; ++i) counters.push_back(&w.create("O").add<Counter>());
    for (auto _ : state) {
        for (Counter* c : counters)
            if (c->isActiveAndEnabled()) c->tick();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

void BM_SleepingRoutines(benchmark::State& state) {
    // 100,000 routines; state.range(0) per mille of them wake each frame.
    const int n = 100000;
    const int wakePerMille = int(state.range(0));
    World w;
    std::vector<Sleeper*> sleepers;
    for (int i = 0; i < 100; ++i) sleepers.push_back(&w.create("S").add<Sleeper>());
    const float frame = 1.0f / 60.0f;
    for (int i = 0; i < n; ++i) {
        // Those that wake do so every frame; the rest sleep for far longer than the run.
        const bool waker = wakePerMille > 0 && (i % (1000 / wakePerMille)) == 0;
        Sleeper* s = sleepers[std::size_t(i) % sleepers.size()];
        s->startRoutine(s->sleep(waker ? frame * 0.5f : 1.0e6f));
    }
    w.step(frame);
    for (auto _ : state) w.step(frame);
    state.counters["routines"] = double(w.scheduler().count());
}
BENCHMARK(BM_SleepingRoutines)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_InstantiateTemplate(benchmark::State& state) {
    TypeRegistry::instance().add<Counter>();
    registerCoreTypes(TypeRegistry::instance());
    nlohmann::json root = {{"name", "Root"}, {"components", nlohmann::json::array({{{"type", "BenchCounter"}}})}};
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < 19; ++i)
        children.push_back({{"name", "Part" + std::to_string(i)},
                            {"position", {i, 0, 0}},
                            {"components", nlohmann::json::array({{{"type", "BenchCounter"}, {"value", i}}})}});
    root["children"] = children;
    Assets assets;
    std::string error;
    auto tpl = Template::fromJson(assets, root, "bench.json", error);
    if (!tpl) {
        state.SkipWithError(error.c_str());
        return;
    }
    World w;
    for (auto _ : state) {
        SceneObject& o = w.instantiate(*tpl, {0, 0, 0}, Quat::identity());
        benchmark::DoNotOptimize(&o);
        state.PauseTiming();
        w.destroy(o);
        w.step(0.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
