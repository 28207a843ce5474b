// The PC link of the whole program, as a PC sees it: the real lpm, headless
// on the simulated module, driven over its TCP ports by our PC client.
//   - $HP round trips: the PC thread, the parser, the command manager on the
//     Brain thread and back (target: 10,000 a second, p99 under 1 ms);
//   - $AZ$VE round trips: the text passed through to the simulated module
//     and its answer back to the request (target: 2,000 a second);
//   - a whole screen capture, $DI0, every slice and $DI-1 (target: 50 ms);
//   - streaming at 10,000 lines a second to the USB stream port: every
//     line arrives, in order (their time stamps step by 100 us), and the
//     process stays under 15 % of one core.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/PcClient.h"
#include "BenchProgram.h"
#include "LatencyCounters.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Sequential requests of one command; each waits for its answer.
void roundTrips(benchmark::State& state, const std::vector<std::string>& args, const std::string& command,
                const std::string& expectedStart) {
    BenchProgram lpm(args);
    if (!lpm.links()) return state.SkipWithError("the program did not start");
    lpmtest::PcUsbClient pc(lpm.links()->usbPort);
    // Past the start-up dialogue with the module.
    const auto ready = Clock::now() + 20s;
    while (Clock::now() < ready && pc.request(command).value_or("").rfind(expectedStart, 0) != 0)
        std::this_thread::sleep_for(100ms);
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto answer = pc.answer(pc.send(command + "\r"));
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (!answer || answer->rfind(expectedStart, 0) != 0) {
            state.SkipWithError(("answer: " + answer.value_or("none")).c_str());
            break;
        }
    }
    reportLatency(state, micros);
}

void BM_HpRoundTrip(benchmark::State& state) { roundTrips(state, {"--head", "none"}, "$HP", "*"); }

void BM_ForwardedModuleWord(benchmark::State& state) {
    roundTrips(state, {"--head", "photodiode"}, "$AZ$VE", "*");
}

// The reading screen, so that the picture has text and a bar to compress.
void BM_WholeCapture(benchmark::State& state) {
    BenchProgram lpm({"--head", "photodiode", "--laser", "0.0012"});
    if (!lpm.links()) return state.SkipWithError("the program did not start");
    lpmtest::PcUsbClient pc(lpm.links()->usbPort);
    const auto ready = Clock::now() + 20s;
    while (Clock::now() < ready && pc.request("$HI").value_or("").rfind("*", 0) != 0)
        std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(2s);
    std::vector<double> micros;
    std::uint32_t slices = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::string error;
        const auto capture = lpmtest::fetchCapture(pc, &error);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (!capture) {
            state.SkipWithError(error.c_str());
            break;
        }
        slices = capture->slices;
    }
    state.counters["slices"] = slices;
    state.counters["bytes"] = slices * 500.0;
    reportLatency(state, micros);
}

// The simulated module writes its lines in batches, each batch with the time
// stamp of its millisecond ("*1.2E-03 T 3A98", microseconds mod 2^24): so
// between the first and the last batch seen, rate x time lines are due.
void BM_StreamToUsb(benchmark::State& state) {
    constexpr std::uint32_t rate = 10000;
    BenchProgram lpm({"--head", "photodiode", "--laser", "0.0012", "--stream-rate", std::to_string(rate)});
    if (!lpm.links()) return state.SkipWithError("the program did not start");
    lpmtest::PcUsbClient pc(lpm.links()->usbPort, lpm.links()->streamPort);
    const auto ready = Clock::now() + 20s;
    while (Clock::now() < ready && pc.request("$HI").value_or("").rfind("*", 0) != 0)
        std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(1s);
    if (pc.request("$CS2").value_or("") != "* STARTED") return state.SkipWithError("no stream");
    std::uint64_t lines = 0, linesBeforeLastBatch = 0, backwards = 0, malformed = 0;
    long long firstStamp = -1, stamp = 0;  // unwrapped
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        std::string pending;
        long long last = -1;
        const double cpu0 = lpm.cpuSeconds();
        const auto start = Clock::now();
        while (Clock::now() - start < 10s) {
            pending += pc.readStream(1, 200ms);
            std::size_t at = 0;
            for (std::size_t end; (end = pending.find('\n', at)) != std::string::npos; at = end + 1) {
                const std::size_t t = pending.find(" T ", at);
                if (t == std::string::npos || t > end) {
                    ++malformed;
                    continue;
                }
                const long long raw = std::strtoll(pending.c_str() + t + 3, nullptr, 16);
                if (last >= 0) {
                    const long long step = (raw - last) & 0xFFFFFF;
                    if (step >= 0x800000) ++backwards;
                    else if (step > 0) linesBeforeLastBatch = lines;
                    stamp += step < 0x800000 ? step : 0;
                } else {
                    firstStamp = stamp;
                }
                last = raw;
                ++lines;
            }
            pending.erase(0, at);
        }
        wall = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = lpm.cpuSeconds() - cpu0;
    }
    pc.request("$CS1");
    const double due = static_cast<double>(stamp - firstStamp) * rate / 1e6;
    state.counters["lines_per_s"] = static_cast<double>(lines) / wall;
    state.counters["lines_lost"] = due - static_cast<double>(linesBeforeLastBatch);
    state.counters["lines_backwards"] = static_cast<double>(backwards);
    state.counters["lines_malformed"] = static_cast<double>(malformed);
    state.counters["cpu_percent"] = cpu / wall * 100;
}

}  // namespace

// Real time: the client waits on the program, so its own processor time says nothing.
BENCHMARK(BM_HpRoundTrip)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ForwardedModuleWord)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeCapture)->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamToUsb)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
