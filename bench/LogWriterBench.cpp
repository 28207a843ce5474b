// Throughput of the data logger to a local file: readings are posted on the
// calling thread in batches as the Brain's batch timer sends them, and the
// "CL" thread formats and writes them (and syncs the file once a second).
// A batch counts as done when the writer's statistics have taken it.
// Arg 0: one value column; arg 1: two value columns and a beam position.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "logging/CChannelsLog.h"
#include "core/Clock.h"
#include "platform/FakeBoard.h"
#include "platform/Paths.h"

namespace {

class NoTimers : public TimerInterface {
public:
    void startTimer(std::uint64_t, std::function<void()>, std::uint32_t, bool, bool) override {}
    void stopTimer(std::uint64_t) override {}
};

void BM_LogWriterThroughput(benchmark::State& state) {
    const bool wide = state.range(0) != 0;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("lpm-bench-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data / "removable-disk");
    platform::setDataFolder(data);
    platform::FakeBoard board;
    NoTimers timers;
    {
        CChannelsLog log(timers);
        LogFileInfo info;
        info.secondTitleFlag = true;
        info.functionsFlag = wide;
        info.positionFlag = wide;
        info.fileName = LogFile::logFolder() + L"\\bench_01.txt";
        info.header = L";Notes:bench\r\n";
        LogSettings settings;
        settings.stopMode = LogSettings::stopManually;
        if (!log.open(info, settings, 0, L"W")) {
            state.SkipWithError("log did not open");
            return;
        }

        constexpr int batch = 10'000;  // 100 ms of readings at 100,000 a second
        std::mt19937_64 random(1);
        std::uniform_real_distribution<double> noise(0.9e-3, 1.1e-3);
        Clock clock;
        std::uint64_t time = clock.microseconds();
        std::uint64_t posted = 0;
        for (auto _ : state) {
            for (int i = 0; i < batch; ++i) {
                AmReading r;
                r.time = time += 10;
                r.value = noise(random);
                r.rawValue = r.value * 0.5;
                r.status = i % 1000 == 0 ? 2 : 0;
                r.positionValid = wide;
                r.x = r.value * 1000;
                r.y = -r.x;
                r.size = 2.5;
                log.postReading(r);
            }
            log.sendBatch();
            posted += batch;
            for (;;) {
                const CChannelsLog::Status s = log.status();
                if (s.statistics.count + s.statistics.overrangeCount >= posted) break;
                std::this_thread::yield();
            }
        }
        log.stop(CChannelsLog::stopByUser);
        state.SetItemsProcessed(static_cast<std::int64_t>(posted));
        state.counters["file_MB"] =
            static_cast<double>(std::filesystem::file_size(data / "removable-disk" / "Log Files" / "bench_01.txt")) /
            1e6;
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_LogWriterThroughput)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
