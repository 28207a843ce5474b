// Parsing of the module's most frequent replies: the range list, the head
// information and the measuring modes.

#include <benchmark/benchmark.h>

#include <string>

#include "sensor/DeviceCommands.h"

namespace {

// Word supplies both the Result type and the static parse(), so one loop serves all four replies.
// The reply text is built once by the caller, outside the timed loop.
template <typename Word>
void parseReply(benchmark::State& state, const std::string& reply) {
    // One result serves all iterations, so a parse after the first starts from the previous
    // contents, not a fresh object.
    typename Word::Result result;
    for (auto _ : state) {
        bool ok = Word::parse(reply, result);
        // Without these uses the compiler could drop the parse.
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ParseAr(benchmark::State& state) {
    parseReply<DeviceCommand::Ar>(state, "*-1 AUTO 30W 3W 300mW 30mW\n");
}
void BM_ParseArDbm(benchmark::State& state) {
    parseReply<DeviceCommand::Ar>(state, "*-2 dBm AUTO 3mW 300uW 30uW 3uW\n");
}
void BM_ParseHi(benchmark::State& state) { parseReply<DeviceCommand::Hi>(state, "*TH 987654 3A-P         3\n"); }
void BM_ParseMm(benchmark::State& state) { parseReply<DeviceCommand::Mm>(state, "*2 2 3\n"); }

}  // namespace

BENCHMARK(BM_ParseAr);
BENCHMARK(BM_ParseArDbm);
BENCHMARK(BM_ParseHi);
BENCHMARK(BM_ParseMm);
