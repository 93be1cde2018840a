// bench/window/WindowFrameBench.cpp — the windowed frame at 1280 × 720: Demogame with 100 zombies,
// drawn by Mesa's software OpenGL (llvmpipe) through SDL's offscreen driver, with the game's HUD.
//
// The player stands at the spawn point; 100 copies (or none, the level alone) of the "Zombie" template stand in a block 6 to
// 24 metres in front of him (all in view) and walk at him. A measured frame is one host frame:
// events and the world's step (simulation), the 3D renderer (scene) and the interface drawer
// (interface), each waited for with glFinish so the split is honest; no swap, no vsync. The
// on-screen touch controls are hidden, as on a desktop started without --touch. Frames
// 0..119 are warm-up (the countdown's first seconds, shader compiles); the next 300 are timed.
// Counters: p50/p95 of the whole frame and of each part (sim, scene, ui; the scene split into the
// CPU time of the poses, anim, and the rest, draw), draw calls (the scene's and, apart, the shadow
// casters'), triangles of the models (in the view and, apart, in the shadow map), shadow passes
// (cascades drawn), mesh instances per frame, and the rasteriser threads Mesa used (LP_NUM_THREADS, or llvmpipe's default of one per core).
// Zombies that reach the player strike him; his health is not what is measured, so it may run out
// and the dead screen fades in late in the run.
//
// WindowFrame_Horde is the model pass alone at scale: 100 or 1,000 animated figures (an Animator
// walking and a ModelRenderer each, no game rules) in a block in front of the player, 1.5 m apart,
// so the far ones take the coarser levels of detail and the slower pose updates. The figures are
// the generated zombies (models/zombie_a..d.glb) when the build has them, else the test figure
// of tests/platform/render/TestFigure.h (the label says which). Counters add the CPU time of the
// poses (anim), the scene's drawing without it (draw), model instances, triangles and draw calls.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/FrameStats.h"
#include "game/GameTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/app/WindowHost.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/ModelRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Template.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/render/TestFigure.h"

namespace {

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

int mesaThreads() {
    if (const char* n = std::getenv("LP_NUM_THREADS"); n && *n) return std::atoi(n);
    return int(std::thread::hardware_concurrency());
}

/// Times 300 frames of `host` and reports them.
void measure(benchmark::State& state, WindowHost& host, const std::string& label) {
    std::vector<double> total, sim, scene, ui, anim, draw;
    double calls = 0, instances = 0, models = 0, triangles = 0, shadowCalls = 0, shadowPasses = 0, shadowTriangles = 0;
    for (auto _ : state) {
        for (int i = 0; i < 300; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            host.frame();
            const auto t1 = std::chrono::steady_clock::now();
            total.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            const FrameTimes& f = host.lastFrameTimes();
            const RenderStats& r = host.renderer().stats();
            sim.push_back(f.simulation);
            scene.push_back(f.scene);
            ui.push_back(f.interface);
            anim.push_back(r.animationMs);
            draw.push_back(f.scene - r.animationMs);
            calls += r.drawCalls;
            instances += r.instances;
            models += r.models;
            triangles += double(r.triangles);
            shadowCalls += r.shadowDrawCalls;
            shadowTriangles += double(r.shadowTriangles);
            shadowPasses += r.shadowPasses;
        }
    }
    reportFrameTimes(state, total);
    const double n = double(total.size());
    state.counters["sim_p50_ms"] = percentile(sim, 0.5);
    state.counters["sim_p95_ms"] = percentile(sim, 0.95);
    state.counters["scene_p50_ms"] = percentile(scene, 0.5);
    state.counters["scene_p95_ms"] = percentile(scene, 0.95);
    state.counters["anim_p50_ms"] = percentile(anim, 0.5);
    state.counters["anim_p95_ms"] = percentile(anim, 0.95);
    state.counters["draw_p50_ms"] = percentile(draw, 0.5);
    state.counters["draw_p95_ms"] = percentile(draw, 0.95);
    state.counters["ui_p50_ms"] = percentile(ui, 0.5);
    state.counters["ui_p95_ms"] = percentile(ui, 0.95);
    state.counters["draw_calls"] = calls / n;
    state.counters["instances"] = instances / n;
    state.counters["models"] = models / n;
    state.counters["triangles"] = triangles / n;
    state.counters["shadow_draw_calls"] = shadowCalls / n;
    state.counters["shadow_passes"] = shadowPasses / n;
    state.counters["shadow_triangles"] = shadowTriangles / n;
    state.counters["mesa_threads"] = mesaThreads();
    state.SetLabel(label);
}

/// ZS_BENCH_SCREENSHOT=prefix keeps a picture of the frame before the measured ones, to look at,
/// as prefix-`what`.png.
void keepPicture(benchmark::State& state, WindowHost& host, const std::string& what) {
    const char* shot = std::getenv("ZS_BENCH_SCREENSHOT");
    if (!shot || !*shot) return;
    host.frame();
    std::string why;
    if (!writePng(fmt::format("{}-{}.png", shot, what), 1280, 720, host.capture(), why)) state.SkipWithError(why.c_str());
}

/// Demogame at seed 7 in an offscreen 1280 × 720 window of fixed 1/60 s frames, timed honestly
/// (the host waits for the GPU after the scene and after the interface).
struct MeasuredDemogame {
    static RunOptions options() {
        RunOptions o;
        o.scene = "Demogame";
        o.seed = 7;
        return o;
    }
    static WindowOptions window(int graphics) {
        WindowOptions w;
        w.width = 1280;
        w.height = 720;
        w.offscreen = true;
        w.vsync = false;
        w.measure = true;
        w.fixedFrameSeconds = 1.0f / 60.0f;
        // 3: high with ambient occlusion forced on (the software rasteriser leaves it off at high).
        w.graphics = std::min(graphics, 2);
        w.ambientOcclusion = graphics == 3 ? 1 : -1;
        return w;
    }
    /// `graphics`: 0 low, 1 medium, 2 high, 3 high with ambient occlusion; −1 the stored option.
    explicit MeasuredDemogame(int graphics = -1) : app(options()), host(app, window(graphics)) {
        app.typeRegistrations.push_back(registerPlatformTypes);
        app.typeRegistrations.push_back(registerGameTypes);
    }
    /// Sets the game up and opens the window; false (the benchmark skipped with why) when it cannot.
    bool open(benchmark::State& state) {
        std::string error;
        if (app.setup(error) && host.open(error)) {
            // A desktop player, as the program starts one without --touch: no on-screen controls.
            app.world().system<UiSystem>().setTouchControlsShown(false);
            return true;
        }
        state.SkipWithError(error.c_str());
        return false;
    }
    Application app;
    WindowHost host;
};

// Demogame after half a second, with `zombies` of the game's template standing in rows 6-24 m in
// front of the player and facing him, then settled for a second and a half; false (the case
// skipped) when the level or the template cannot be had.
bool standZombies(benchmark::State& state, MeasuredDemogame& run, int zombies) {
    if (!run.open(state)) return false;
    std::string error;
    World& world = run.app.world();
    for (int i = 0; i < 30; ++i) run.host.frame();
    auto tpl = run.app.assets().load<Template>("templates/zombie.json", error);
    Camera* eye = Camera::main(world);
    if (!tpl || !eye) {
        state.SkipWithError(tpl ? "no main camera" : error.c_str());
        return false;
    }
    const Vec3 at = eye->transform().position();
    for (int i = 0; i < zombies; ++i) {
        const Vec3 p{at.x - 9.0f + 2.0f * float(i % 10), 0.9f, at.z + 6.0f + 2.0f * float(i / 10)};
        world.instantiate(*tpl, p, Quat::euler({0, 180, 0}));
    }
    for (int i = 0; i < 90; ++i) run.host.frame();
    return true;
}

void WindowFrame_Demogame(benchmark::State& state) {
    MeasuredDemogame run;
    if (!standZombies(state, run, int(state.range(0)))) return;
    keepPicture(state, run.host, fmt::format("demogame{}", state.range(0)));
    measure(state, run.host, run.host.renderer().deviceName());
}
// The empty level beside the full one: what the hundred zombies add.
BENCHMARK(WindowFrame_Demogame)->ArgName("zombies")->Arg(0)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void WindowFrame_Horde(benchmark::State& state) {
    MeasuredDemogame run;
    if (!run.open(state)) return;
    Application& app = run.app;
    WindowHost& host = run.host;
    std::string error;
    // The generated zombies when there are, else the test figure written beside the build.
    std::vector<std::string> files;
    for (const char* v : {"models/zombie_a.glb", "models/zombie_b.glb", "models/zombie_c.glb", "models/zombie_d.glb"}) {
        std::string missing;
        if (!app.assets().resolve(v, missing).empty()) files.push_back(v);
    }
    std::string label = "generated zombies";
    if (files.empty()) {
        const auto dir = std::filesystem::temp_directory_path() / "zs_bench_window";
        testfigure::write(dir / "models/bench_figure.glb", 2);
        auto roots = app.assets().roots();
        roots.push_back(dir);
        app.assets().setRoots(roots);
        files.push_back("models/bench_figure.glb");
        label = "test figure";
    }
    auto controller = app.assets().load<AnimatorController>("animators/zombie.json", error);
    World& world = app.world();
    for (int i = 0; i < 30; ++i) host.frame();
    Camera* eye = Camera::main(world);
    if (!eye || !controller) {
        state.SkipWithError(eye ? error.c_str() : "no main camera");
        return;
    }
    const Vec3 at = eye->transform().position();
    const int count = int(state.range(0));
    const int columns = count >= 1000 ? 40 : 10;
    for (int i = 0; i < count; ++i) {
        SceneObject& fig = world.create("Figure" + std::to_string(i));
        const float x = at.x + 1.5f * (float(i % columns) - float(columns - 1) * 0.5f);
        fig.transform().setPosition({x, 0.0f, at.z + 6.0f + 1.5f * float(i / columns)});
        fig.transform().setRotation(Quat::euler({0, 180, 0}));
        Animator& a = fig.add<Animator>();
        a.controller = controller;
        a.setFloat("SpeedMultiplier", 1.0f + 0.25f * float(i % 3));
        ModelRenderer& m = fig.add<ModelRenderer>();
        m.model = files.front();
        m.variants = files.size() > 1 ? files : std::vector<std::string>{};
        m.animator = Ref<Animator>(a);
    }
    for (int i = 0; i < 60; ++i) host.frame();
    keepPicture(state, host, fmt::format("figures{}", count));
    measure(state, host, label + ", " + host.renderer().deviceName());
}
// The model pass at a hundred figures and at a thousand (coarser levels and slower poses far off).
BENCHMARK(WindowFrame_Horde)->ArgName("figures")->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame at each graphics quality (0 low, 1 medium, 2 high, 3 high with ambient
// occlusion on) with 100 zombies, with the same counters as the others.
void WindowFrame_Quality(benchmark::State& state) {
    MeasuredDemogame run(int(state.range(0)));
    if (!standZombies(state, run, 100)) return;
    keepPicture(state, run.host, fmt::format("quality{}", state.range(0)));
    static const char* const names[] = {"low", "medium", "high", "high with ambient occlusion"};
    measure(state, run.host, fmt::format("{}, {}", names[std::clamp(int(state.range(0)), 0, 3)], run.host.renderer().deviceName()));
}
BENCHMARK(WindowFrame_Quality)->ArgName("quality")->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
