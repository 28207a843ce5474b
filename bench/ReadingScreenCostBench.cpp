// What each reading screen costs the whole program while the simulated
// module streams at 10 and at 10,000 lines a second: the processor time of
// the process over a window of 5 s (as a share of one core), its resident
// size at the end of the window and its peak so far. Each run is a new
// instrument whose stored screen (and, for the tracking and the photodiode's
// summing modes, the mode a PC chooses with "$MM") shows that screen; what
// the screen draws (with --trace-text) says it is there and keeps moving.
// Target: under 30 MB on every screen.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "BenchProgram.h"
#include "support/PcClient.h"

namespace {

using namespace std::chrono_literals;

struct ReadingScreen {
    const char* name;
    const char* head;
    std::uint16_t stored;          // EEPROM word 54 (measurement screen)
    std::uint16_t storedPosition;  // EEPROM word 120 (tracking screen)
    int mode;                      // chosen with "$MM", or 0
    const char* shows;             // a text the screen draws
};

constexpr ReadingScreen screens[] = {
    {"BarChart", "thermopile", 0, 5, 0, "Graph"},
    {"Needle", "thermopile", 1, 5, 0, "Persist"},
    {"LineGraph", "thermopile", 2, 5, 0, "20 Sec"},
    {"Numeric", "thermopile", 3, 5, 0, "Max:"},
    {"PassFail", "thermopile", 4, 5, 0, "Upper Limit:"},
    {"Position", "thermopile-position", 0, 5, 5, "Size:"},
    {"Stability", "thermopile-position", 0, 6, 5, "Points:"},
    {"AbsolutePosition", "thermopile-position", 0, 10, 5, "Zoom x1"},  // Position has no zoom key
    {"Exposure", "photodiode", 0, 5, 4, "Stop:"},
    {"Dosage", "photodiode", 0, 5, 10, "J/cm\xC2\xB2"},
};

// A new instrument of the full feature set (word 8) with the stored screens.
std::string eeprom(const ReadingScreen& screen) {
    std::string bytes(2048, '\xFF');
    auto word = [&](std::size_t at, std::uint16_t value) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>(value >> 8);
    };
    word(8, 2);
    word(54, screen.stored);
    word(120, screen.storedPosition);
    return bytes;
}

void BM_ReadingScreenCost(benchmark::State& state) {
    const ReadingScreen& screen = screens[state.range(0)];
    const int rate = static_cast<int>(state.range(1));
    state.SetLabel(std::string(screen.name) + " at " + std::to_string(rate) + " lines/s");
    BenchProgram lpm({"--head", screen.head, "--stream-rate", std::to_string(rate), "--trace-text"},
                     BenchProgram::Options{false, {{"eeprom.bin", eeprom(screen)}}});
    if (!lpm.links()) return state.SkipWithError("the program did not start");
    std::size_t from = 0;
    if (!lpm.waitForLine(drawsReading, from, 20s)) return state.SkipWithError("no reading on the screen");
    // The stored screen may have drawn its text before the first reading.
    from = 0;
    if (screen.mode) {
        from = lpm.lineCount();
        lpmtest::PcUsbClient pc(lpm.links()->usbPort);
        if (!pc.request("$MM " + std::to_string(screen.mode)).has_value())
            return state.SkipWithError("no answer to $MM");
    }
    const std::string shows = std::string("Drawn text: ") + screen.shows;
    if (!lpm.waitForLine([&](const std::string& l) { return l == shows; }, from, 20s))
        return state.SkipWithError("the screen did not show");
    // Past the first repaints and the module's range search.
    std::this_thread::sleep_for(2s);
    double cpu = 0, wall = 0;
    std::size_t drawn = 0;
    for (auto _ : state) {
        const std::size_t lines0 = lpm.lineCount();
        const double cpu0 = lpm.cpuSeconds();
        const auto start = BenchProgram::Clock::now();
        std::this_thread::sleep_for(5s);
        cpu += lpm.cpuSeconds() - cpu0;
        wall += std::chrono::duration<double>(BenchProgram::Clock::now() - start).count();
        for (std::size_t i = lines0; i < lpm.lineCount(); ++i) drawn += lpm.text(i).rfind("Drawn text: ", 0) == 0;
    }
    if (drawn == 0) return state.SkipWithError("the screen stood still");
    state.counters["cpu_pct"] = cpu / wall * 100;
    state.counters["rss_mb"] = lpm.residentMb();
    state.counters["peak_rss_mb"] = lpm.peakResidentMb();
    state.counters["texts_per_s"] = static_cast<double>(drawn) / wall;
}

void everyScreen(benchmark::internal::Benchmark* b) {
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(std::size(screens)); ++i)
        for (std::int64_t rate : {10, 10000}) b->Args({i, rate});
}

}  // namespace

// Real time: the window is the program's, not this process's.
BENCHMARK(BM_ReadingScreenCost)->Apply(everyScreen)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
