// Cross-thread hand-off through MessageQueue: one writer thread, and a
// Brain-style reader that waits on the read handle and drains the queue.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/MessageQueue.h"
#include "platform/Wait.h"

namespace {

struct Message {
    virtual ~Message() = default;
    std::chrono::steady_clock::time_point sent;
};

void BM_HandOffThroughput(benchmark::State& state) {
    const int perRound = static_cast<int>(state.range(0));
    for (auto _ : state) {
        MessageQueue<Message> q;
        std::thread writer([&] {
            for (int i = 0; i < perRound; ++i) q.write(std::make_unique<Message>());
        });
        int received = 0;
        while (received < perRound) {
            platform::waitAny({q.readHandle()}, platform::INFINITE);
            while (auto m = q.read()) ++received;
        }
        writer.join();
    }
    state.SetItemsProcessed(state.iterations() * perRound);
}
BENCHMARK(BM_HandOffThroughput)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

// Time from write to the reader's return from its wait, one message at a time.
void BM_WakeUpLatency(benchmark::State& state) {
    std::vector<double> latenciesUs;
    for (auto _ : state) {
        MessageQueue<Message> q;
        constexpr int count = 2000;
        std::thread reader([&] {
            for (int i = 0; i < count; ++i) {
                platform::waitAny({q.readHandle()}, platform::INFINITE);
                auto now = std::chrono::steady_clock::now();
                auto m = q.read();
                latenciesUs.push_back(std::chrono::duration<double, std::micro>(now - m->sent).count());
            }
        });
        for (int i = 0; i < count; ++i) {
            auto m = std::make_unique<Message>();
            m->sent = std::chrono::steady_clock::now();
            q.write(m);
            // Let the reader go back to its wait before the next message.
            while (q.size() != 0) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        reader.join();
    }
    std::sort(latenciesUs.begin(), latenciesUs.end());
    state.counters["median_us"] = latenciesUs[latenciesUs.size() / 2];
    state.counters["p99_us"] = latenciesUs[latenciesUs.size() * 99 / 100];
}
BENCHMARK(BM_WakeUpLatency)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
