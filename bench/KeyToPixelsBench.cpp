// A key press to the repainted screen, in the whole program: a PC presses
// the key with "$SK" over USB, and the time runs until the paint that shows
// what the key changed is on the screen ("Painted: ..." after the texts it
// drew, with --trace-paint and --trace-text). Paints that follow within
// 2 ms belong to the same repaint. The PC link's own hops are inside the
// figure; a keypad's key would come without them.
//   - on the reading screen while the thermopile streams: the fourth soft
//     key turns the soft-key bar to its second page, the first soft key
//     back to the first;
//   - on the main menu: Down and Up move the selection and its help text.
// Targets: median under 2 ms, 99th percentile under 10 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "BenchProgram.h"
#include "LatencyCounters.h"
#include "support/PcClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Press {
    int key;
    std::string shows;  // the start of a text the repaint draws
};

bool painted(const std::string& line) { return line.rfind("Painted: ", 0) == 0; }

// Presses the key and waits for its repaint: the time from the press to the
// last paint of it, or nothing when the text did not come in time.
std::optional<double> pressAndWait(BenchProgram& lpm, lpmtest::PcUsbClient& pc, const Press& press,
                                   std::chrono::milliseconds timeout = 5s) {
    std::size_t from = lpm.lineCount();
    const std::string text = "Drawn text: " + press.shows;
    const auto start = Clock::now();
    const std::uint32_t id = pc.send("$SK " + std::to_string(press.key) + "\r");
    std::optional<double> time;
    if (lpm.waitForLine([&](const std::string& l) { return l.rfind(text, 0) == 0; }, from, timeout)) {
        if (auto paint = lpm.waitForLine(painted, from, 5s)) {
            auto last = paint->at;
            while (auto next = lpm.waitForLine(painted, from, 2ms)) {
                if (next->at - last > 2ms) break;
                last = next->at;
            }
            time = std::chrono::duration<double, std::micro>(last - start).count();
        }
    }
    pc.answer(id, 5s);
    return time;
}

void keysToPixels(benchmark::State& state, bool toMainMenu, const std::vector<Press>& presses) {
    BenchProgram lpm({"--head", "thermopile", "--trace-text", "--trace-paint"}, BenchProgram::Options{false, {}});
    if (!lpm.links()) return state.SkipWithError("the program did not start");
    lpmtest::PcUsbClient pc(lpm.links()->usbPort);
    // The first reading on the screen: the start is over.
    std::size_t from = 0;
    if (!lpm.waitForLine(drawsReading, from, 20s)) return state.SkipWithError("no reading on the screen");
    if (toMainMenu) {
        // The fourth soft key turns the pages of the soft-key bar until
        // "Menu" is on it, in the second place.
        bool menu = false;
        for (int page = 0; page < 8 && !menu; ++page) menu = pressAndWait(lpm, pc, {3, "Menu"}, 1s).has_value();
        if (!menu || !pressAndWait(lpm, pc, {1, "Main Menu"}))
            return state.SkipWithError("the main menu was not reached");
    }
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto time = pressAndWait(lpm, pc, presses[i++ % presses.size()]);
        if (!time) {
            std::fprintf(stderr, "key %zu was not repainted; the last lines:\n", i - 1);
            for (std::size_t l = lpm.lineCount() > 60 ? lpm.lineCount() - 60 : 0; l < lpm.lineCount(); ++l)
                std::fprintf(stderr, "  %s\n", lpm.text(l).c_str());
            state.SkipWithError("a key was not repainted");
            break;
        }
        micros.push_back(*time);
    }
    reportLatency(state, micros);
}

void BM_KeyToPixelsReadingScreen(benchmark::State& state) {
    keysToPixels(state, false, {{3, "Range"}, {0, "Zoom"}});
}

void BM_KeyToPixelsMainMenu(benchmark::State& state) {
    keysToPixels(state, true, {{7, "Define and apply"}, {6, "Configure sensor"}});
}

}  // namespace

BENCHMARK(BM_KeyToPixelsReadingScreen)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToPixelsMainMenu)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
