/*
 * Times navigation mesh builds of the chase level at four tile size settings, feeding the
 * triangles in once, before timing starts.
 */
#include <benchmark/benchmark.h>
#include <cstdio>
#include "bench/navigation/ChaseLevel.h"
#include "platform/navigation/NavMeshBuilder.h"
static void BM_Build(benchmark::State& state) {
    ChaseLevel level;
    NavMeshBuilder b; std::string err;
    b.addTriangles(level.vertices, level.indices, err);
    NavMeshBuildSettings s; s.tileSize = int(state.range(0));
    NavMeshBuilder::Stats st;
    // The mesh goes out of scope inside the loop body, so letting go of it counts towards the
    // measured time.
    for (auto _ : state) { auto m = b.build(s, st, err); benchmark::DoNotOptimize(m.get()); }
    state.counters["polys"] = st.polygons; state.counters["tiles"] = st.tiles;
    if (!err.empty()) std::printf("%s\n", err.c_str());
}
BENCHMARK(BM_Build)->Arg(0)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
