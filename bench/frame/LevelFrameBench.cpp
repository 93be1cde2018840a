// bench/frame/LevelFrameBench.cpp — the whole frame of a level full of zombies, the same work written
// by hand as the limit of what the engine could do with its libraries, scene loads and teardown.
//
// BM_LevelFrame/zombies:N/colliders:C — N shipped "Zombie" templates (pursuit, navigation agent,
//   health, animator, audio source; with C their body capsule and head sphere colliders) hunting a
//   player who walks a circle of radius 30 at 3 m/s on the 200 x 200 chase level of
//   bench/navigation (its floor and boxes are static colliders the mesh is built from). The world
//   runs the systems a level has: physics (the player casts one aim ray 50 m along his heading from
//   eye height 1.6 per physics step, as the peer's bodies mode does), navigation, animation,
//   routines, audio, rendering (headless: nothing drawn) and the interface (a canvas whose label
//   shows the strikes taken). Frames 0..59 warm up, the next ZS_BENCH_FRAMES (600) are timed one
//   by one. Counters: p50_ms, p95_ms, mean_ms, max_ms, allocs_per_frame (heap allocations per warm
//   frame), heap_kb_per_zombie (live heap growth from the zombies' arrival to the end of the warm-up,
//   over N), strikes_per_s,
//   aim_hits (rays that struck a zombie; head_hits of them in the head).
// BM_Limit/zombies:N — the same pursuit written as a loop over plain arrays (no objects,
//   components, messages or routines): the same crowd (NavCrowd on the same mesh, corridors cut as
//   the engine cuts them) and a Bullet world with one kinematic compound (capsule + sphere) per
//   zombie, moved only when it moved, the same aim ray. The best the engine could do with these
//   libraries.
// BM_SceneLoad/scene — loading Demogame or CityScene until ready to play (objects, awake, start
//   queued, navigation mesh), a fresh world each time; cache:0 with an empty cache folder,
//   cache:1 with the mesh baked by an earlier load.
// BM_Teardown/objects:10000 — destroying a scene of 10,000 objects (roots with children).
//
// One core: nothing here starts threads except a navigation build of a large level.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "bench/navigation/ChaseLevel.h"
#include "bench/support/CountingNew.h"
#include "bench/support/FrameStats.h"
#include "bench/support/ZombieHorde.h"
#include "game/GameTypes.h"
#include "game/enemies/Chasing.h"
#include "game/services/HealthManager.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/BuildList.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiSystem.h"
#include "zsiege/demo/DemoComponents.h"

// ---- heap allocations, counted for the whole process (the benchmark reads differences) ----
namespace {

// Where the warm frames' allocations come from: with ZS_BENCH_ALLOC_TRACE=FILE the call stacks of
// the first kTraced allocations of the measured frames are kept (in place: taking them must not
// allocate) and written to FILE at exit as "module+offset" lines, one stack after another, for
// addr2line or gdb's "info symbol".
constexpr int kTraced = 256, kTraceDepth = 24;
struct AllocTrace {
    std::atomic<bool> armed{false};
    std::atomic<int> count{0};
    void* frames[kTraced][kTraceDepth];
    int depth[kTraced];
    std::size_t bytes[kTraced];
};
AllocTrace g_trace;
thread_local bool t_tracing = false;

void traceAllocation(std::size_t n) {
    if (!g_trace.armed.load(std::memory_order_relaxed) || t_tracing) return;
    const int i = g_trace.count.fetch_add(1, std::memory_order_relaxed);
    if (i >= kTraced) return;
    t_tracing = true;
    g_trace.depth[i] = backtrace(g_trace.frames[i], kTraceDepth);
    g_trace.bytes[i] = n;
    t_tracing = false;
}

void writeAllocTraces(const char* path) {
    FILE* f = std::fopen(path, "w");
    if (!f) return;
    const int n = std::min(g_trace.count.load(), kTraced);
    std::fprintf(f, "%d allocations in the measured frames, %d traced\n", g_trace.count.load(), n);
    for (int i = 0; i < n; ++i) {
        std::fprintf(f, "--- %zu bytes\n", g_trace.bytes[i]);
        for (int d = 2; d < g_trace.depth[i]; ++d) {  // past the hook and operator new
            Dl_info info{};
            if (dladdr(g_trace.frames[i][d], &info) && info.dli_fname)
                std::fprintf(f, "%s+0x%zx\n", info.dli_fname,
                             std::size_t(static_cast<char*>(g_trace.frames[i][d]) - static_cast<char*>(info.dli_fbase)));
        }
    }
    std::fclose(f);
}
}  // namespace

namespace {

constexpr int kWarmup = 60;

int measuredFrames() {
    if (const char* f = std::getenv("ZS_BENCH_FRAMES"); f && std::atoi(f) > 0) return std::atoi(f);
    return 600;
}

/// Threads the parallel parts of a frame may use (ZS_BENCH_THREADS; 1, the default, keeps the
/// whole frame on one core; 0 lets them take one per core).
int benchThreads() {
    if (const char* t = std::getenv("ZS_BENCH_THREADS"); t && std::atoi(t) >= 0) return std::atoi(t);
    return 1;
}

std::size_t liveHeap() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

const ChaseLevel& level() {
    static const ChaseLevel l;
    return l;
}

constexpr float kAimRange = 50.0f;
constexpr float kEyeHeight = 1.6f;

/// The player: walks the circle of radius 30 at 3 m/s, never dies, casts the aim ray each physics
/// step and shows the strikes it took on its label.
class LevelRunner : public Component {
public:
    static void describe(TypeBuilder<LevelRunner>& t) { t.name("LevelRunner"); }
    float angle = 0;
    long strikes = 0, aimHits = 0, headHits = 0;
    Ref<TextLabel> label;
    Ref<HealthManager> health;

protected:
    void update() override {
        angle += 3.0f / ChaseLevel::kCircleRadius * world().clock().deltaTime();
        transform().setPosition({ChaseLevel::kCircleRadius * std::cos(angle), 0.9f,
                                 ChaseLevel::kCircleRadius * std::sin(angle)});
        HealthManager* hm = health.get();
        if (hm && hm->health() < 1e5f) {
            ++strikes;
            hm->SetHealth(1e5f);
            // A label changes when what it shows changes, as a game's interface does.
            if (TextLabel* l = label.get()) l->text = "Strikes: " + std::to_string(strikes);
        }
    }
    void fixedUpdate() override {
        // Heading along the circle, counter-clockwise.
        const Vec3 eye{ChaseLevel::kCircleRadius * std::cos(angle), kEyeHeight,
                       ChaseLevel::kCircleRadius * std::sin(angle)};
        const Vec3 heading{-std::sin(angle), 0, std::cos(angle)};
        auto hit = world().system<PhysicsWorld>().raycast(eye + heading * 0.5f, heading, kAimRange);
        if (hit && hit->collider) {
            ++aimHits;
            if (hit->collider->kind() == ColliderKind::Sphere) ++headHits;
        }
    }
};

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerPlatformTypes(TypeRegistry::instance());
    registerGameTypes(TypeRegistry::instance());
    registerDemoTypes(TypeRegistry::instance());
    TypeRegistry::instance().add<LevelRunner>();
}

struct LevelScene {
    World world{20240601};
    Assets assets{{Application::defaultDataDir(), Application::defaultGeneratedDir()}};
    LevelRunner* runner = nullptr;
    std::size_t heapBeforeZombies = 0;  ///< live heap with the level, the player and the interface

    LevelScene(int count, bool colliders) {
        registerTypes();
        world.frameTime = 1.0f / 60.0f;
        world.system<PhysicsWorld>();
        world.system<RenderSystem>();
        world.system<UiSystem>();
        world.system<AudioSystem>();
        buildChaseLevel(world, level());
        world.system<NavMesh>().crowdThreads = benchThreads();
        // The split updates (pursuers) and the colliders' poses take the same number of threads.
        world.updateThreads = benchThreads();

        std::string error;
        auto zombie = assets.load<Template>("templates/zombie.json", error);
        if (!zombie) throw std::runtime_error(error);
        SceneObject& player = world.create("Player");
        player.tag = "Player";
        auto& hm = player.add<HealthManager>();
        hm.SetHealth(1e5f);
        runner = &player.add<LevelRunner>();
        runner->health = hm;
        SceneObject& hud = world.create("HUD");
        hud.add<Canvas>();
        SceneObject& text = world.create("Strikes", &hud);
        runner->label = text.add<TextLabel>();
        runner->label->text = "Strikes: 0";

        heapBeforeZombies = liveHeap();
        spawnZombieHorde(world, *zombie, level(), count, colliders, player);
    }
};

/// The measured frames, apart so that a profiler can count them alone
/// (valgrind --tool=callgrind --toggle-collect='*measure*').
[[gnu::noinline]] void measure(World& world, int frames, std::vector<double>& times) {
    for (int f = 0; f < frames; ++f) {
        const auto t0 = std::chrono::steady_clock::now();
        world.step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
}

void BM_LevelFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool colliders = state.range(1) != 0;
    const int frames = measuredFrames();
    std::vector<double> times;
    times.reserve(std::size_t(frames));
    long strikes = 0, allocs = 0, aimHits = 0, headHits = 0;
    double heapPerZombie = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<LevelScene>(count, colliders);
        for (int f = 0; f < kWarmup; ++f) scene->world.step();
        heapPerZombie = (double(liveHeap()) - double(scene->heapBeforeZombies)) / double(count);
        const long strikesBefore = scene->runner->strikes, hitsBefore = scene->runner->aimHits,
                   headBefore = scene->runner->headHits;
        const long allocsBefore = counting_new::allocations.load();
        const char* tracePath = std::getenv("ZS_BENCH_ALLOC_TRACE");
        if (tracePath) {
            void* warm[4];
            backtrace(warm, 4);  // its first call loads the unwinder, which allocates
            counting_new::hook = traceAllocation;
            g_trace.armed = true;
        }
        state.ResumeTiming();
        measure(scene->world, frames, times);
        state.PauseTiming();
        if (tracePath) {
            g_trace.armed = false;
            writeAllocTraces(tracePath);
        }
        allocs += counting_new::allocations.load() - allocsBefore;
        strikes += scene->runner->strikes - strikesBefore;
        aimHits += scene->runner->aimHits - hitsBefore;
        headHits += scene->runner->headHits - headBefore;
        if (scene->world.system<NavMesh>().agentCount() != count) state.SkipWithError("zombies missing from the crowd");
        scene.reset();
        state.ResumeTiming();
    }
    reportFrameTimes(state, times);
    state.counters["allocs_per_frame"] = double(allocs) / double(times.size());
    state.counters["heap_kb_per_zombie"] = heapPerZombie / 1024.0;
    state.counters["strikes_per_s"] = double(strikes) / (double(times.size()) / 60.0);
    state.counters["aim_hits"] = double(aimHits);
    state.counters["head_hits"] = double(headHits);
}

// ---------------------------------------------------------------------------------------------
// The limit: plain arrays, the same crowd and a bare Bullet world.

/// The engine's corridor rules (platform/navigation/NavMeshAgents.cpp), repeated here.
constexpr int kCorridorPolys = 4;
constexpr float kCorridorRenew = 3.0f;
constexpr float kIncrementalRange = 1.0f;
constexpr float kFullReplanSeconds = 1.0f;
constexpr float kNearRange = 20.0f;
constexpr float kStrikeRange = 2.0f, kStrikeCone = 60.0f, kRecovery = 1.4f;

// Filter groups: only the aim ray meets anything; level and zombies make no pairs.
constexpr int kStaticGroup = 1, kZombieGroup = 2, kRayGroup = 4;

struct LimitScene {
    // navigation
    NavMeshBuilder::MeshPtr mesh;
    dtNavMeshQuery* query = nullptr;
    std::unique_ptr<NavCrowd> crowd;
    dtQueryFilter filter;
    // physics
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    btCapsuleShape capsule{0.35f, 0.7f};
    btSphereShape head{0.2f};
    std::vector<std::unique_ptr<btCompoundShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> bodies;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btBoxShape>> staticShapes;
    // the zombies, one entry per array
    int n = 0;
    std::vector<int> agent;
    std::vector<float> yaw, refreshLeft, recoverLeft, sinceFull;
    std::vector<float> requested;  // x, y, z
    std::vector<unsigned char> shortened;
    std::vector<float> lastX, lastZ, lastYaw;
    std::vector<dtPolyRef> path = std::vector<dtPolyRef>(NavCrowd::kMaxPath);
    std::vector<float> points = std::vector<float>(NavCrowd::kMaxPath * 6);
    std::vector<dtPolyRef> entered = std::vector<dtPolyRef>(NavCrowd::kMaxPath * 2);
    // the player
    float angle = 0, physicsTime = 0;
    long aimHits = 0, strikes = 0;

    explicit LimitScene(int count) : n(count) {
        NavMeshBuilder builder;
        std::string error;
        builder.addTriangles(level().vertices, level().indices, error);
        NavMeshBuilder::Stats stats;
        NavMeshBuildSettings settings;
        mesh = builder.build(settings, stats, error, 1);
        query = dtAllocNavMeshQuery();
        query->init(mesh.get(), 8192);
        int capacity = 256;
        while (capacity < count) capacity *= 2;
        crowd = NavCrowd::create(*mesh, 0.5f * 4.0f * settings.agentRadius, capacity);
        // As the engine's world: boxes grown ahead of motion; the step refreshes the boxes.
        dynamics.setForceUpdateAllAabbs(false);
        broadphase.setVelocityPrediction(0.5f);
        auto addStatic = [&](Vec3 lo, Vec3 hi) {
            staticShapes.push_back(std::make_unique<btBoxShape>(btVector3((hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2)));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(staticShapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                             btVector3((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2)));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            dynamics.addCollisionObject(o.get(), kStaticGroup, kRayGroup);  // no pairs with the zombies
            statics.push_back(std::move(o));
        };
        addStatic({-ChaseLevel::kHalfSize, -1.0f, -ChaseLevel::kHalfSize}, {ChaseLevel::kHalfSize, 0.0f, ChaseLevel::kHalfSize});
        for (const auto& b : level().boxes) addStatic(b.min, b.max);

        agent.resize(std::size_t(n));
        yaw.resize(std::size_t(n));
        refreshLeft.assign(std::size_t(n), 0.0f);
        recoverLeft.assign(std::size_t(n), 0.0f);
        sinceFull.assign(std::size_t(n), 0.0f);
        requested.assign(std::size_t(n) * 3, 1e9f);
        shortened.assign(std::size_t(n), 0);
        lastX.assign(std::size_t(n), 1e9f);
        lastZ.assign(std::size_t(n), 1e9f);
        lastYaw.assign(std::size_t(n), 1e9f);
        Random random(7);
        const float ext[3] = {0.8f, 1.8f, 0.8f};
        for (int i = 0; i < n; ++i) {
            Vec3 p;
            do {
                p = {random.range(-ChaseLevel::kHalfSize + 2, ChaseLevel::kHalfSize - 2), 0.9f,
                     random.range(-ChaseLevel::kHalfSize + 2, ChaseLevel::kHalfSize - 2)};
            } while (level().blocked(p.x, p.z, 1.0f));
            yaw[std::size_t(i)] = random.range(0.0f, 360.0f);
            const float at[3] = {p.x, 0.0f, p.z};
            dtPolyRef ref = 0;
            float nearest[3];
            query->findNearestPoly(at, ext, &filter, &ref, nearest);
            dtCrowdAgentParams params{};
            params.radius = 0.4f;
            params.height = 1.8f;
            params.maxAcceleration = 8.0f;
            params.maxSpeed = 1.5f;
            params.collisionQueryRange = std::max(0.4f * 4.0f, 0.4f + 1.5f);
            params.pathOptimizationRange = 0.4f * 30.0f;
            params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
            agent[std::size_t(i)] = crowd->add(nearest, params);
            auto shape = std::make_unique<btCompoundShape>(false, 2);
            shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.2f, 0)), &capsule);
            shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.72f, 0)), &head);
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape.get());
            o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            o->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), yaw[std::size_t(i)] * float(M_PI) / 180),
                                             btVector3(p.x, p.y, p.z)));
            dynamics.addCollisionObject(o.get(), kZombieGroup, kRayGroup);  // zombies pair with nothing
            shapes.push_back(std::move(shape));
            bodies.push_back(std::move(o));
        }
    }
    ~LimitScene() {
        for (auto& o : bodies) dynamics.removeCollisionObject(o.get());
        for (auto& o : statics) dynamics.removeCollisionObject(o.get());
        crowd.reset();
        dtFreeNavMeshQuery(query);
    }

    static float refreshPeriod(float d) { return d <= 40 ? 2 : d <= 60 ? 3 : d <= 80 ? 4 : 5; }

    /// A full plan for zombie i to `end`, cut to the engine's corridor length.
    void plan(int i, dtPolyRef endRef, const float* end) {
        const dtCrowdAgent& ag = crowd->agent(agent[std::size_t(i)]);
        int count = 0;
        query->findPath(ag.corridor.getFirstPoly(), endRef, ag.npos, end, &filter, path.data(), &count,
                        NavCrowd::kMaxPath - 1);
        if (count == 0) return;
        float corridorEnd[3];
        dtVcopy(corridorEnd, end);
        if (path[std::size_t(count - 1)] != endRef) query->closestPointOnPoly(path[std::size_t(count - 1)], end, corridorEnd, nullptr);
        shortened[std::size_t(i)] = 0;
        if (count > kCorridorPolys) {
            int pointCount = 0;
            query->findStraightPath(ag.npos, corridorEnd, path.data(), count, points.data(), nullptr, entered.data(),
                                    &pointCount, int(entered.size()), DT_STRAIGHTPATH_ALL_CROSSINGS);
            const float reach = 2.0f * kCorridorRenew;
            int polygon = 0;
            for (int k = 0; k < pointCount; ++k) {
                while (polygon < count && path[std::size_t(polygon)] != entered[std::size_t(k)]) ++polygon;
                if (polygon >= count) break;
                if (polygon >= kCorridorPolys && dtVdist2DSqr(ag.npos, &points[std::size_t(k) * 3]) >= reach * reach) {
                    dtVcopy(corridorEnd, &points[std::size_t(k) * 3]);
                    count = polygon;
                    shortened[std::size_t(i)] = 1;
                    break;
                }
            }
        }
        crowd->setPath(agent[std::size_t(i)], path[std::size_t(count - 1)], corridorEnd, path.data(), count, corridorEnd, false);
        dtVcopy(&requested[std::size_t(i) * 3], end);
        sinceFull[std::size_t(i)] = 0;
    }

    void destination(int i, const float* target) {
        const float ext[3] = {2.0f, 4.0f, 2.0f};
        dtPolyRef endRef = 0;
        float end[3];
        if (dtStatusFailed(query->findNearestPoly(target, ext, &filter, &endRef, end)) || !endRef) return;
        const int a = agent[std::size_t(i)];
        const bool incremental = sinceFull[std::size_t(i)] < kFullReplanSeconds &&
                                 dtVdist(end, &requested[std::size_t(i) * 3]) < kIncrementalRange;
        if (incremental && shortened[std::size_t(i)]) return dtVcopy(&requested[std::size_t(i) * 3], end);
        if (incremental && crowd->moveTarget(a, end, *query)) return dtVcopy(&requested[std::size_t(i) * 3], end);
        plan(i, endRef, end);
    }

    void frame(float dt) {
        angle += 3.0f / ChaseLevel::kCircleRadius * dt;
        const float px = ChaseLevel::kCircleRadius * std::cos(angle), pz = ChaseLevel::kCircleRadius * std::sin(angle);
        const float target[3] = {px, 0.9f, pz};
        for (int i = 0; i < n; ++i) {
            const std::size_t k = std::size_t(i);
            const dtCrowdAgent& ag = crowd->agent(agent[k]);
            sinceFull[k] += dt;
            const float dx = px - ag.npos[0], dz = pz - ag.npos[2];
            const float d = std::sqrt(dx * dx + ag.npos[1] * ag.npos[1] + dz * dz);
            if (recoverLeft[k] > 0) {
                recoverLeft[k] -= dt;
                if (recoverLeft[k] <= 0) crowd->editableAgent(agent[k]).params.maxSpeed = 1.5f;
                continue;
            }
            refreshLeft[k] -= dt;
            if (d <= kNearRange) {
                refreshLeft[k] = 0;
                destination(i, target);
            } else if (refreshLeft[k] <= 0) {
                destination(i, target);
                refreshLeft[k] = refreshPeriod(d);
            }
            if (shortened[k] && (ag.corridor.getPathCount() <= 1 ||
                                 dtVdist2DSqr(ag.npos, ag.corridor.getTarget()) < kCorridorRenew * kCorridorRenew)) {
                const float ext[3] = {2.0f, 4.0f, 2.0f};
                dtPolyRef endRef = 0;
                float end[3];
                if (dtStatusSucceed(query->findNearestPoly(&requested[k * 3], ext, &filter, &endRef, end)) && endRef)
                    plan(i, endRef, end);
            }
            const float rad = yaw[k] * float(M_PI) / 180;
            const float fx = std::sin(rad), fz = std::cos(rad);
            const float cosA = (dx * fx + dz * fz) / std::max(std::sqrt(dx * dx + dz * dz), 1e-6f);
            if (d <= kStrikeRange && cosA >= std::cos(kStrikeCone * float(M_PI) / 180)) {
                recoverLeft[k] = kRecovery;
                ++strikes;
                crowd->editableAgent(agent[k]).params.maxSpeed = 0;
            }
        }
        // Avoidance only with neighbours around, as the engine's agents do: planned every other
        // step, at the lowest quality with two neighbours or more.
        for (int i = 0; i < n; ++i) {
            dtCrowdAgent& ag = crowd->editableAgent(agent[std::size_t(i)]);
            const bool avoid = ag.nneis > 0;
            if (avoid != bool(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE))
                ag.params.updateFlags ^= DT_CROWD_OBSTACLE_AVOIDANCE;
            ag.params.updateFlags |= NavCrowd::kAvoidEveryOtherStep;
            ag.params.obstacleAvoidanceType = ag.nneis >= 2 ? 0 : 1;  // 1: "Medium", the template's
        }
        crowd->update(dt, benchThreads() > 0 ? benchThreads() : int(std::min(8u, std::max(1u, std::thread::hardware_concurrency()))));
        for (int i = 0; i < n; ++i) {
            const std::size_t k = std::size_t(i);
            const dtCrowdAgent& ag = crowd->agent(agent[k]);
            if (ag.vel[0] * ag.vel[0] + ag.vel[2] * ag.vel[2] > 1e-6f) {
                float want = std::atan2(ag.vel[0], ag.vel[2]) * 180 / float(M_PI);
                float delta = std::remainder(want - yaw[k], 360.0f);
                const float step = 200.0f * dt;
                yaw[k] += std::clamp(delta, -step, step);
            }
            if (ag.npos[0] == lastX[k] && ag.npos[2] == lastZ[k] && yaw[k] == lastYaw[k]) continue;
            lastX[k] = ag.npos[0], lastZ[k] = ag.npos[2], lastYaw[k] = yaw[k];
            btCollisionObject& o = *bodies[k];
            o.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), yaw[k] * float(M_PI) / 180),
                                            btVector3(ag.npos[0], ag.npos[1] + 0.9f, ag.npos[2])));
        }
        physicsTime += dt;
        while (physicsTime >= 0.02f) {
            physicsTime -= 0.02f;
            dynamics.stepSimulation(0.02f, 0);  // refreshes the moved objects' boxes
            const btVector3 eye(px, kEyeHeight, pz), heading(-std::sin(angle), 0, std::cos(angle));
            btCollisionWorld::ClosestRayResultCallback ray(eye + heading * 0.5f, eye + heading * (0.5f + kAimRange));
            ray.m_collisionFilterGroup = kRayGroup;
            ray.m_collisionFilterMask = kStaticGroup | kZombieGroup;
            dynamics.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
            if (ray.hasHit() && ray.m_collisionObject->getCollisionShape()->isCompound()) ++aimHits;
        }
    }
};

[[gnu::noinline]] void measureLimit(LimitScene& s, int frames, std::vector<double>& times) {
    for (int f = 0; f < frames; ++f) {
        const auto t0 = std::chrono::steady_clock::now();
        s.frame(1.0f / 60.0f);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
}

void BM_Limit(benchmark::State& state) {
    const int count = int(state.range(0));
    const int frames = measuredFrames();
    std::vector<double> times;
    long strikes = 0, hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<LimitScene>(count);
        for (int f = 0; f < kWarmup; ++f) s->frame(1.0f / 60.0f);
        const long st = s->strikes, h = s->aimHits;
        state.ResumeTiming();
        measureLimit(*s, frames, times);
        state.PauseTiming();
        strikes += s->strikes - st;
        hits += s->aimHits - h;
        s.reset();
        state.ResumeTiming();
    }
    reportFrameTimes(state, times);
    state.counters["strikes_per_s"] = double(strikes) / (double(times.size()) / 60.0);
    state.counters["aim_hits"] = double(hits);
}

// ---------------------------------------------------------------------------------------------
// Scene load and teardown

/// Loads a scene of the build list into a fresh world until it is ready to play.
void BM_SceneLoad(benchmark::State& state, const char* scene) {
    registerTypes();
    const bool warmCache = state.range(0) != 0;
    const std::filesystem::path cache = std::filesystem::temp_directory_path() / "zsiege-bench-cache";
    Assets assets{{Application::defaultDataDir(), Application::defaultGeneratedDir()}};
    std::string error;
    auto list = BuildList::load(assets, "build.json", error);
    if (!list) return state.SkipWithError(error.c_str());
    const int index = list->indexOf(scene);
    const int quiet = Log::addSink([](LogLevel, std::string_view) {});
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(cache);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        auto world = std::make_unique<World>(7);
        world->system<PhysicsWorld>();
        world->system<NavMesh>();
        world->system<RenderSystem>();
        world->system<UiSystem>();
        auto& scenes = world->system<SceneManager>();
        scenes.setup(*list, assets);
        if (warmCache && !scenes.loadNow(index, error)) return state.SkipWithError(error.c_str());
        if (warmCache) world->destroyAll();
        const auto t0 = std::chrono::steady_clock::now();
        state.ResumeTiming();
        if (!scenes.loadNow(index, error)) return state.SkipWithError(error.c_str());
        state.PauseTiming();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.counters["polygons"] = world->system<NavMesh>().stats().polygons;
        world.reset();
        state.ResumeTiming();
    }
    Log::removeSink(quiet);
    std::filesystem::remove_all(cache);
    reportFrameTimes(state, times);
}

/// 10,000 objects: 2,500 roots with three children each, every object with one extra component.
void BM_Teardown(benchmark::State& state) {
    registerTypes();
    const int count = int(state.range(0));
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        World world(1);
        for (int i = 0; i < count / 4; ++i) {
            SceneObject& root = world.create("Root");
            root.add<SphereCollider>();
            for (int k = 0; k < 3; ++k) world.create("Part", &root).add<TextLabel>();
        }
        const auto t0 = std::chrono::steady_clock::now();
        state.ResumeTiming();
        world.destroyAll();
        state.PauseTiming();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.ResumeTiming();
    }
    reportFrameTimes(state, times);
}

}  // namespace

// One iteration = the measured frames of one fresh level. The sizes run from a street's worth of
// zombies to a horde (4,000 and 10,000 show whether the frame still grows linearly once the
// zombies' data no longer fits the cache).
#define ZS_HORDE_SIZES {250, 500, 1000, 2000, 4000, 10000}
BENCHMARK(BM_LevelFrame)
    ->ArgsProduct({ZS_HORDE_SIZES, {0, 1}})
    ->ArgNames({"zombies", "colliders"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Limit)->ArgsProduct({ZS_HORDE_SIZES})->ArgNames({"zombies"})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneLoad, Demogame, "Demogame")->ArgNames({"cache"})->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneLoad, CityScene, "CityScene")->ArgNames({"cache"})->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Teardown)->ArgNames({"objects"})->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
