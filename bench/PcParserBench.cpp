// The PC command parser with its parameter rules: lines a second on one
// core, for the words a PC program sends most and for the heaviest rules.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "pclink/PcCommands.h"
#include "platform/Debug.h"

namespace {

void parseLines(benchmark::State& state, const std::vector<std::string>& lines) {
    platform::setDebugToStderr(false);
    std::size_t i = 0;
    for (auto _ : state) {
        PcCommands::Parsed parsed = PcCommands::parse(lines[i]);
        benchmark::DoNotOptimize(parsed);
        if (++i == lines.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ParseTypicalLines(benchmark::State& state) {
    parseLines(state, {"$VE\r", "$CS2\r", "$HP\r", "$AR\r\n", "$MM 2\r", "$QT\r", "$KF3\r", "$BS\r", "VE\r", "$VE 12\r"});
}
void BM_ParseNoDollar(benchmark::State& state) { parseLines(state, {"VE\r"}); }
void BM_ParseWk(benchmark::State& state) { parseLines(state, {"$WK 0010 8 1 2 3 4 5 6 7 8 0036\r"}); }
void BM_ParseCd(benchmark::State& state) { parseLines(state, {"$CD 02/29/2024\r"}); }
void BM_ParseForwardedWord(benchmark::State& state) { parseLines(state, {"$WL 1064 12\r\n"}); }

}  // namespace

BENCHMARK(BM_ParseTypicalLines);
BENCHMARK(BM_ParseNoDollar);
BENCHMARK(BM_ParseWk);
BENCHMARK(BM_ParseCd);
BENCHMARK(BM_ParseForwardedWord);
