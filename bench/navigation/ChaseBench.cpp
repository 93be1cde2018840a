// bench/navigation/ChaseBench.cpp — the pursuers' frame: N navigation agents chasing a target that
// walks a circle, on the 200 x 200 chase level; and the navigation mesh build of that level.
//
// Each agent carries a simplified copy of the game's pursuer, run from its update hook:
//   - within 20 m of the target it sets its destination to the target every frame (and drops a
//     waiting slow refresh);
//   - farther away, when no slow refresh is waiting, it sets its destination to the target now and
//     waits 2, 3, 4 or 5 s (distance up to 40, 60, 80 or beyond) before the next one;
//   - when its path is not pending, the target within 2 m and within 60 degrees of its facing,
//     it strikes: speed 0 for a 1.4 s recovery (no steering meanwhile), then its speed back.
// The target walks a circle of radius 30 round the middle at 3 m/s. Agents start on free ground
// (1 m clear of the boxes) from a fixed seed, walk at 1.5 m/s and turn at 200 degrees/s. Every agent starts at frame 0, so the slow refreshes come in bursts
// (frames 120, 180, 240, 300, ...), as in the Godot peer of this workload.
//
// A measured frame is one world.step() at 1/60 s: every component's update (the pursuers and the
// target), then the navigation phase (paths asked for, crowd step, transforms written), and the
// rest of the engine frame. Frames 0..59 are warm-up (frame 0 holds every agent's first path); the
// next 300 are timed one by one. Counters: p50_ms, p95_ms, max_ms and mean_ms of those frames,
// nav_p50_ms (the navigation phase alone: paths, crowd step, transforms), requests
// (setDestination calls) and hits per measured frame. One core: nothing here uses threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/navigation/ChaseLevel.h"
#include "bench/support/FrameStats.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavigationTypes.h"

namespace {

struct ChaseCounters {
    long requests = 0;
    long hits = 0;
};

/// Walks the circle of radius 30 round the middle at 3 m/s.
class CircleWalker : public Component {
public:
    static void describe(TypeBuilder<CircleWalker>& t) { t.name("CircleWalker"); }
    float angle = 0;

protected:
    void update() override {
        angle += 3.0f / ChaseLevel::kCircleRadius * world().clock().deltaTime();
        transform().setPosition(
            {ChaseLevel::kCircleRadius * std::cos(angle), 0, ChaseLevel::kCircleRadius * std::sin(angle)});
    }
};

/// The pursuer's steering and strike rules (see the file comment).
class BenchPursuer : public Component {
public:
    static void describe(TypeBuilder<BenchPursuer>& t) { t.name("BenchPursuer"); }
    Ref<SceneObject> target;
    Ref<NavAgent> agent;
    ChaseCounters* counters = nullptr;

protected:
    void update() override {
        const float dt = world().clock().deltaTime();
        NavAgent& nav = *agent;
        if (attacking) {
            recovery -= dt;
            if (recovery <= 0) {
                attacking = false;
                nav.speed = speedBeforeStrike;
            }
        }
        if (slowWait >= 0) {
            slowWait -= dt;
            if (slowWait <= 0) slowWait = -1;
        }
        const Vec3 goal = target->transform().position();
        const Vec3 self = transform().position();
        const float d = distance(goal, self);
        if (!attacking) {
            if (d <= 20) {
                slowWait = -1;
                nav.setDestination(goal);
                ++counters->requests;
            } else if (slowWait < 0) {
                slowWait = d <= 40 ? 2.0f : d <= 60 ? 3.0f : d <= 80 ? 4.0f : 5.0f;
                nav.setDestination(goal);
                ++counters->requests;
            }
        }
        if (!nav.pathPending() && !attacking && d <= 2 && angle(goal - self, transform().forward()) <= 60) {
            attacking = true;
            recovery = 1.4f;
            speedBeforeStrike = nav.speed;
            nav.speed = 0;
            ++counters->hits;
        }
    }

private:
    float slowWait = -1;  ///< seconds until the next slow refresh may start; -1 when none waits
    bool attacking = false;
    float recovery = 0;
    float speedBeforeStrike = 0;
};

/// Notes the time at the start and at the end of the frame's navigation phase (it runs its
/// navigate before and after every other system, by order).
class PhaseClock : public WorldSystem {
public:
    PhaseClock(World& w, SystemOrder order, std::chrono::steady_clock::time_point* stamp)
        : WorldSystem(w), m_order(order), m_stamp(stamp) {}
    SystemOrder order() const override { return m_order; }
    void navigate(float) override { *m_stamp = std::chrono::steady_clock::now(); }

private:
    SystemOrder m_order;
    std::chrono::steady_clock::time_point* m_stamp;
};
struct NavigationStart : PhaseClock {
    explicit NavigationStart(World& w) : PhaseClock(w, SystemOrder::Earliest, &stamp) {}
    std::chrono::steady_clock::time_point stamp;
};
struct NavigationEnd : PhaseClock {
    explicit NavigationEnd(World& w) : PhaseClock(w, SystemOrder::Latest, &stamp) {}
    std::chrono::steady_clock::time_point stamp;
};

struct ChaseScene {
    World world{20240601};
    ChaseCounters counters;
    std::vector<Ref<NavAgent>> agents;

    ChaseScene(const ChaseLevel& level, int count, ObstacleAvoidance avoidance) {
        registerNavigationTypes(TypeRegistry::instance());
        world.frameTime = 1.0f / 60.0f;
        world.system<NavigationStart>();
        world.system<NavigationEnd>();
        world.system<NavMesh>().build(level.vertices, level.indices, {});
        SceneObject& player = world.create("Player");
        player.add<CircleWalker>();
        player.transform().setPosition({ChaseLevel::kCircleRadius, 0, 0});
        Random random(7);
        for (int i = 0; i < count; ++i) {
            Vec3 p;
            do {
                p = {random.range(-ChaseLevel::kHalfSize + 2, ChaseLevel::kHalfSize - 2), 0,
                     random.range(-ChaseLevel::kHalfSize + 2, ChaseLevel::kHalfSize - 2)};
            } while (level.blocked(p.x, p.z, 1.0f));
            SceneObject& o = world.create("Zombie");
            o.transform().setPosition(p);
            o.transform().setRotation(Quat::euler(0, random.range(0.0f, 360.0f), 0));
            NavAgent& a = o.add<NavAgent>();
            a.speed = 1.5f;
            a.angularSpeed = 200.0f;
            a.obstacleAvoidance = avoidance;
            auto& pursuer = o.add<BenchPursuer>();
            pursuer.target = Ref<SceneObject>(player);
            pursuer.agent = Ref<NavAgent>(a);
            pursuer.counters = &counters;
            agents.emplace_back(a);
        }
    }
};

const ChaseLevel& level() {
    static const ChaseLevel l;
    return l;
}

void BM_ChaseFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    const auto avoidance = ObstacleAvoidance(state.range(1));
    constexpr int kWarmup = 60, kMeasured = 300;
    std::vector<double> frames, navigation;
    ChaseCounters measured;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<ChaseScene>(level(), count, avoidance);
        for (int f = 0; f < kWarmup; ++f) scene->world.step();
        const ChaseCounters before = scene->counters;
        state.ResumeTiming();
        for (int f = 0; f < kMeasured; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            scene->world.step();
            frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            navigation.push_back(std::chrono::duration<double, std::milli>(scene->world.system<NavigationEnd>().stamp -
                                                                           scene->world.system<NavigationStart>().stamp)
                                     .count());
        }
        state.PauseTiming();
        measured.requests += scene->counters.requests - before.requests;
        measured.hits += scene->counters.hits - before.hits;
        if (scene->world.system<NavMesh>().agentCount() != count) state.SkipWithError("agents missing from the crowd");
        scene.reset();
        state.ResumeTiming();
    }
    reportFrameTimes(state, frames);
    std::sort(navigation.begin(), navigation.end());
    state.counters["nav_p50_ms"] = navigation[navigation.size() / 2];
    state.counters["requests_per_frame"] = double(measured.requests) / double(frames.size());
    state.counters["hits_per_frame"] = double(measured.hits) / double(frames.size());
}

void BM_NavMeshBuild(benchmark::State& state) {
    NavMeshBuilder builder;
    std::string error;
    builder.addTriangles(level().vertices, level().indices, error);
    NavMeshBuilder::Stats stats;
    for (auto _ : state) {
        auto mesh = builder.build({}, stats, error, int(state.range(0)));
        benchmark::DoNotOptimize(mesh.get());
        if (!mesh) state.SkipWithError(error.c_str());
    }
    state.counters["polygons"] = stats.polygons;
    state.counters["tiles"] = stats.tiles;
}

}  // namespace

// Args: agents, obstacle avoidance (0 None, 1 Low: NavAgent's default, 2 Medium). One iteration is
// one fresh scene and its 300 measured frames.
BENCHMARK(BM_ChaseFrame)
    ->ArgsProduct({{2000}, {0, 1, 2}})
    ->ArgNames({"agents", "avoidance"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChaseFrame)
    ->ArgsProduct({{250, 500, 1000}, {1}})
    ->ArgNames({"agents", "avoidance"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Arg: build threads (1: one core; 0: one per core, at most 8).
BENCHMARK(BM_NavMeshBuild)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
