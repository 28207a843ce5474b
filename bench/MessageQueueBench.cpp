// Cross-thread hand-off through MessageQueue: one writer thread, and a
// Brain-style reader that waits on the read handle and drains the queue.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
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

// Time from write to the reader's return from its wait, one message at a
// time, beside the bare peer: a deque under a mutex and a condition
// variable. The writer lets the reader go back to its wait before the next
// message; the two alternate in rounds, so that the machine's load falls on
// both alike. Target: the queue's median within 1.2 times the peer's.
class BareQueue {
public:
    void write(std::unique_ptr<Message> m) {
        {
            std::lock_guard lock(m_mutex);
            m_messages.push_back(std::move(m));
        }
        m_ready.notify_one();
    }
    // Waits for a message; the time the wait returned and the message.
    std::pair<std::chrono::steady_clock::time_point, std::unique_ptr<Message>> read() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_messages.empty(); });
        const auto now = std::chrono::steady_clock::now();
        auto m = std::move(m_messages.front());
        m_messages.pop_front();
        return {now, std::move(m)};
    }
    std::size_t size() {
        std::lock_guard lock(m_mutex);
        return m_messages.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::unique_ptr<Message>> m_messages;
};

template <typename Queue, typename Wait>
void wakeUps(Queue& q, int count, Wait wait, std::vector<double>& latenciesUs) {
    std::thread reader([&] {
        for (int i = 0; i < count; ++i) {
            auto [now, m] = wait(q);
            latenciesUs.push_back(std::chrono::duration<double, std::micro>(now - m->sent).count());
        }
    });
    for (int i = 0; i < count; ++i) {
        auto m = std::make_unique<Message>();
        m->sent = std::chrono::steady_clock::now();
        q.write(std::move(m));
        while (q.size() != 0) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    reader.join();
}

double percentile(std::vector<double>& values, int p) {
    std::sort(values.begin(), values.end());
    return values[values.size() * static_cast<std::size_t>(p) / 100];
}

void BM_WakeUpBesideConditionVariable(benchmark::State& state) {
    std::vector<double> queueUs, bareUs;
    constexpr int perRound = 1000;
    for (auto _ : state) {
        MessageQueue<Message> q;
        wakeUps(q, perRound, [](MessageQueue<Message>& queue) {
            platform::waitAny({queue.readHandle()}, platform::INFINITE);
            const auto now = std::chrono::steady_clock::now();
            return std::make_pair(now, queue.read());
        }, queueUs);
        BareQueue bare;
        wakeUps(bare, perRound, [](BareQueue& queue) { return queue.read(); }, bareUs);
    }
    const double queueMedian = percentile(queueUs, 50), bareMedian = percentile(bareUs, 50);
    state.counters["median_us"] = queueMedian;
    state.counters["p99_us"] = percentile(queueUs, 99);
    state.counters["bare_median_us"] = bareMedian;
    state.counters["bare_p99_us"] = percentile(bareUs, 99);
    state.counters["ratio"] = queueMedian / bareMedian;
}
BENCHMARK(BM_WakeUpBesideConditionVariable)->Iterations(6)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
