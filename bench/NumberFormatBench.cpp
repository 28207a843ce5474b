// The display formatter against the C library's scientific conversion of the
// same values: every reading on a screen, in a log line and in a PC reply
// goes through formatValue, so it must cost no more than "%.3e".

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "core/NumberFormat.h"

namespace {

// Readings as a meter sees them: mantissas over every decade from fW to kW,
// each with its own display exponent.
const std::vector<std::pair<double, int>>& readings() {
    static const std::vector<std::pair<double, int>> values = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> mantissa(1.0, 9.999);
        std::uniform_int_distribution<int> decade(-15, 4);
        std::vector<std::pair<double, int>> v;
        for (int i = 0; i < 4096; ++i) {
            const int e = decade(random);
            const double value = (i % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, e);
            v.emplace_back(value, NumberFormat::decompose(value).exponent);
        }
        return v;
    }();
    return values;
}

void BM_FormatValue(benchmark::State& state) {
    const auto& values = readings();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [value, exponent] = values[i++ & 4095];
        benchmark::DoNotOptimize(NumberFormat::formatValue(value, exponent, L"W"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatValue);

void BM_SnprintfScientific(benchmark::State& state) {
    const auto& values = readings();
    std::size_t i = 0;
    char buffer[32];
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.3e", values[i++ & 4095].first));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfScientific);

// Both over the same values in one run; the counter is snprintf's time over
// formatValue's (at least 1 means formatValue is as fast or faster).
void BM_FormatValueAgainstSnprintf(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto& values = readings();
    Clock::duration ours{}, theirs{};
    char buffer[32];
    for (auto _ : state) {
        auto start = Clock::now();
        for (const auto& [value, exponent] : values)
            benchmark::DoNotOptimize(NumberFormat::formatValue(value, exponent, L"W"));
        auto middle = Clock::now();
        for (const auto& [value, exponent] : values) {
            benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.3e", value));
            benchmark::ClobberMemory();
        }
        auto end = Clock::now();
        ours += middle - start;
        theirs += end - middle;
    }
    state.counters["snprintf_over_formatValue"] =
        std::chrono::duration<double>(theirs).count() / std::chrono::duration<double>(ours).count();
}
BENCHMARK(BM_FormatValueAgainstSnprintf)->Unit(benchmark::kMicrosecond);

}  // namespace
