// bench/enemies/ChasingBench.cpp — the frame cost of a level full of wave zombies: N copies of the
// shipped "Zombie" template (Chasing, navigation agent, health, animator, audio; with or without
// their body and head colliders) hunting a player who walks a circle of radius 30 at 3 m/s on the
// 200 x 200 chase level of bench/navigation.
//
// The zombies are given what the wave spawner gives them (target, 1.5 m/s, 200 degrees/s) and all
// start on frame 0, so their slow destination refreshes come in bursts. The player's health is
// kept topped up so the strikes go on. A measured frame is one world.step() at 1/60 s: the
// pursuers' updates, routines, animation, the navigation phase (paths, crowd step, transforms),
// physics when colliders are on, and the rest of the engine frame. Frames 0..59 are warm-up; the
// next 600 are timed one by one. Counters: p50_ms (the median frame), p95_ms, mean_ms, max_ms,
// strikes_per_s. One core: nothing here uses threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/navigation/ChaseLevel.h"
#include "bench/support/FrameStats.h"
#include "bench/support/ZombieHorde.h"
#include "game/GameTypes.h"
#include "game/enemies/Chasing.h"
#include "game/services/HealthManager.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/core/Asset.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Template.h"

namespace {

/// Walks the circle of radius 30 round the middle at 3 m/s and never dies.
class CircleRunner : public Component {
public:
    static void describe(TypeBuilder<CircleRunner>& t) { t.name("CircleRunner"); }
    float angle = 0;
    long strikes = 0;

protected:
    void update() override {
        angle += 3.0f / ChaseLevel::kCircleRadius * world().clock().deltaTime();
        transform().setPosition({ChaseLevel::kCircleRadius * std::cos(angle), 0.9f,
                                 ChaseLevel::kCircleRadius * std::sin(angle)});
        auto* hm = object().getComponent<HealthManager>();
        if (hm->health() < 1e5f) {
            ++strikes;
            hm->SetHealth(1e5f);
        }
    }
};

const ChaseLevel& level() {
    static const ChaseLevel l;
    return l;
}

struct Horde {
    World world{20240601};
    Assets assets{{Application::defaultDataDir(), Application::defaultGeneratedDir()}};
    CircleRunner* runner = nullptr;

    Horde(int count, bool colliders) {
        registerPlatformTypes(TypeRegistry::instance());
        registerGameTypes(TypeRegistry::instance());
        TypeRegistry::instance().add<CircleRunner>();
        world.frameTime = 1.0f / 60.0f;
        world.system<NavMesh>().build(level().vertices, level().indices, {});
        std::string error;
        auto zombie = assets.load<Template>("templates/zombie.json", error);
        if (!zombie) throw std::runtime_error(error);
        SceneObject& player = world.create("Player");
        player.tag = "Player";
        player.add<HealthManager>().SetHealth(1e5f);
        runner = &player.add<CircleRunner>();
        spawnZombieHorde(world, *zombie, level(), count, colliders, player);
    }
};

void BM_HordeFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool colliders = state.range(1) != 0;
    constexpr int kWarmup = 60, kMeasured = 600;
    std::vector<double> frames;
    long strikes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto horde = std::make_unique<Horde>(count, colliders);
        for (int f = 0; f < kWarmup; ++f) horde->world.step();
        const long before = horde->runner->strikes;
        state.ResumeTiming();
        for (int f = 0; f < kMeasured; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            horde->world.step();
            frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        state.PauseTiming();
        strikes += horde->runner->strikes - before;
        if (horde->world.system<NavMesh>().agentCount() != count) state.SkipWithError("zombies missing from the crowd");
        horde.reset();
        state.ResumeTiming();
    }
    reportFrameTimes(state, frames);
    state.counters["strikes_per_s"] = double(strikes) / (double(frames.size()) / 60.0);
}

}  // namespace

// Args: zombies, colliders (0: pursuit only; 1: the template's body and head colliders too).
// One iteration = 600 measured frames.
BENCHMARK(BM_HordeFrame)
    ->ArgsProduct({{250, 500, 1000, 2000}, {0, 1}})
    ->ArgNames({"zombies", "colliders"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
