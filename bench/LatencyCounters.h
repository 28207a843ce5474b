#pragma once
// Latency counters of the round-trip benchmarks: the median, the 99th
// percentile and the worst of the timed requests, in microseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

inline void reportLatency(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
    state.SetItemsProcessed(static_cast<std::int64_t>(micros.size()));
}
