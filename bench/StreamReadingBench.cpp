// Stream lines of the module into readings, each reading through the math
// chain, as the Brain runs them: the manager's handling of one block of
// stream text, the line parse, and CalculationFunction::onSample.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/CalculationFunction.h"
#include "core/MessageQueue.h"
#include "sensor/AmManager.h"

namespace {

// The manager's transport, with nothing behind it.
class NoModule : public AmModulePort {
public:
    void sendMessage(std::unique_ptr<ToAmModule::Message>) override {}
    void sendAlertMessage(std::unique_ptr<ToAmModule::Message>) override {}
    std::unique_ptr<FromAmModule::Message> getMessage() override { return m_queue.read(); }
    platform::Handle fromModuleReadHandle() override { return m_queue.readHandle(); }

private:
    MessageQueue<FromAmModule::Message> m_queue;
};

// Every reading into the math chain.
class Chain : public AmManagerEventInterface {
public:
    Chain() {
        chain.setStatisticsOn(true);
        chain.setAverageIntervals(10);
    }
    void firmwareError() override {}
    void firmwareUpgradeStarted() override {}
    void settingsReloaded(bool, int) override {}
    void adValueReceived(const FromAmModule::AdResponse&) override {}
    void readingReceived(const AmExposureRecord& record) override { chain.onSample(record); }
    void trackReceived(const AmReading& reading) override { chain.onSample(reading); }
    void queriedReadingReceived(double, bool) override {}
    void sensorChanged() override {}
    void filterChanged() override {}
    void rangeChanged() override {}
    void passThroughResponse(const std::string&, const PcRequestOrigin&) override {}
    void pcStreamData(const std::string&) override {}
    void passThroughFailure(const PcRequestOrigin&) override {}
    void showMessage(const std::wstring&) override {}

    CalculationFunction chain;
};

// Streams `lines` copies of the line per block in this measuring mode.
void streamLines(benchmark::State& state, int mode, const std::string& line) {
    NoModule port;
    Chain events;
    AmManager manager(events, port);
    // The head's measuring mode and range, committed as after the start-up.
    DeviceCommand::MmResult modes;
    modes.current = mode;
    modes.modes = {2, mode};
    manager.handle(FromAmModule::MmResponse(modes));
    DeviceCommand::ArResult ranges;
    ranges.choices = {L"AUTO", L"30W", L"3W"};
    ranges.firstNumber = -1;
    manager.handle(FromAmModule::ArResponse(ranges));

    const int perBlock = static_cast<int>(state.range(0));
    std::string text;
    for (int i = 0; i < perBlock; ++i) text += line;
    const FromAmModule::StreamData block(text, std::uint64_t{5'000'000});
    for (auto _ : state) {
        manager.handle(block);
        events.chain.tick();
    }
    benchmark::DoNotOptimize(events.chain.statistics());
    state.SetItemsProcessed(state.iterations() * perBlock);
}

void BM_PowerLine(benchmark::State& state) { streamLines(state, 2, "*1.2345E-03 T 1A2B3C\n"); }
void BM_TrackLine(benchmark::State& state) {
    streamLines(state, 5, "*1.2345E-01 F 0 X 0.52 Y -0.31 S 2.10 T 1A2B3C\n");
}
void BM_PulseLineWithFrequency(benchmark::State& state) { streamLines(state, 3, "*2.5000E-03 FREQ 10.0 T 1A2B3C\n"); }
void BM_ExposureLine(benchmark::State& state) { streamLines(state, 4, "*5.5000E-03 3 7\n"); }

}  // namespace

// One line per read, and the ten a read holds at the usual rate.
BENCHMARK(BM_PowerLine)->Arg(1)->Arg(10);
BENCHMARK(BM_TrackLine)->Arg(1)->Arg(10);
BENCHMARK(BM_PulseLineWithFrequency)->Arg(10);
BENCHMARK(BM_ExposureLine)->Arg(10);
