// bench/support/FrameStats.h — frame-time percentiles for the benchmarks that time whole frames.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

/// Reports p50, p95, max and mean of per-frame times (milliseconds) as counters. p50 and p95 are
/// nearest-rank percentiles, as the peer benchmarks report them.
inline void reportFrameTimes(benchmark::State& state, const std::vector<double>& frames) {
    if (frames.empty()) return;
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    auto rank = [&](double q) { return sorted[std::min(sorted.size() - 1, std::size_t(q * double(sorted.size())))]; };
    double sum = 0;
    for (double f : frames) sum += f;
    state.counters["p50_ms"] = rank(0.5);
    state.counters["p95_ms"] = rank(0.95);
    state.counters["max_ms"] = sorted.back();
    state.counters["mean_ms"] = sum / double(frames.size());
}
