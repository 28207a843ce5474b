// The whole program's start: from the fork that runs it to the first
// reading drawn on the screen (a number with decimals, from --trace-text), on a new instrument with the default thermopile, its
// stored reading screen the bar graph. Each iteration is one start in a
// fresh data folder. Target: under 0.7 s.

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "BenchProgram.h"
#include "LatencyCounters.h"

namespace {

using namespace std::chrono_literals;

void BM_StartToFirstReading(benchmark::State& state) {
    std::vector<double> micros;
    for (auto _ : state) {
        BenchProgram lpm({"--head", "thermopile", "--trace-text"}, BenchProgram::Options{false, {}});
        std::size_t from = 0;
        const auto reading = lpm.waitForLine(drawsReading, from, 20s);
        if (!reading) {
            state.SkipWithError("no reading on the screen");
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(reading->at - lpm.started()).count());
        state.PauseTiming();
        lpm.stop(SIGTERM);
        state.ResumeTiming();
    }
    reportLatency(state, micros);
}

}  // namespace

BENCHMARK(BM_StartToFirstReading)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
