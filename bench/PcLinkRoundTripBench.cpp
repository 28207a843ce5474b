// Sequential round trips over the PC link's real ports, of texts the parser
// answers itself: "VE" without "$" over the USB port (TCP), "$VE 12" over
// the pseudo-terminal. The PC waits for each answer before it sends the
// next. A pseudo-terminal has no baud limit: on a wire at 115,200 baud the
// 7-byte request and the 14-byte answer alone take 1.8 ms, some 550 round
// trips a second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "pclink/PcCommsModule.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "support/PcClient.h"
#include "LatencyCounters.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Link {
    Link() { platform::setDebugToStderr(false); }
    platform::FakeBoard board;
    PcCommsModule module{platform::PcLinkOptions{"", 0}};
    PcCommsModule::Endpoints ports = module.endpoints();
};

void BM_UsbRoundTrip(benchmark::State& state) {
    Link link;
    lpmtest::PcUsbClient pc(link.ports.usbPort);
    if (!pc.request("$1")) state.SkipWithError("no USB link");
    std::vector<double> micros;
    micros.reserve(200000);
    for (auto _ : state) {
        const auto start = Clock::now();
        auto answer = pc.answer(pc.send("VE\r"));
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (!answer || *answer != "?NO DOLLAR\n") state.SkipWithError("wrong answer");
    }
    reportLatency(state, micros);
}

void BM_Rs232RoundTrip(benchmark::State& state) {
    Link link;
    lpmtest::PcRs232Client pc(link.ports.rs232Path);
    std::vector<double> micros;
    micros.reserve(200000);
    for (auto _ : state) {
        const auto start = Clock::now();
        pc.write("$VE 12\r");
        auto answer = pc.readLine();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (!answer || *answer != "?PARAM ERROR\r\n") state.SkipWithError("wrong answer");
    }
    reportLatency(state, micros);
}

}  // namespace

BENCHMARK(BM_UsbRoundTrip)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Rs232RoundTrip)->MinTime(2.0)->UseRealTime();
