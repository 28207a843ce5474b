// The whole program while a careless PC program floods one of its PC links
// with $HP at full speed for 10 s (tests/support/PcFlooder.h), its debug
// output going to a file:
//   - the other link's $HP, asked every 20 ms: answered, p99 under 100 ms;
//   - the program's peak resident size: under 40 MB;
//   - the end after SIGTERM, the flood going on: within 1 s.
// Beside it, in the same run and at the same pace, the bare peer: a round
// trip through a loopback TCP echo in this process, the floor that the
// loaded machine itself sets.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/PcClient.h"
#include "support/PcFlooder.h"
#include "BenchProgram.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto floodTime = 10s;
constexpr auto pingEvery = 20ms;

// One client at a time, each byte sent straight back.
class LoopbackEcho {
public:
    LoopbackEcho() : m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const int client = ::accept(m_listener, nullptr, nullptr);
            char buffer[256];
            for (ssize_t n; client >= 0 && (n = ::recv(client, buffer, sizeof buffer, 0)) > 0;)
                ::send(client, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
            if (client >= 0) ::close(client);
        });
        m_client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(m_client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        const int on = 1;
        ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~LoopbackEcho() {
        ::shutdown(m_client, SHUT_RDWR);
        ::close(m_client);
        m_thread.join();
        ::close(m_listener);
    }
    // One round trip of a few bytes, in ms.
    double roundTrip() {
        const auto start = Clock::now();
        char text[5] = {'$', 'H', 'P', '\r', '\n'};
        ::send(m_client, text, sizeof text, MSG_NOSIGNAL);
        for (std::size_t got = 0; got < sizeof text;) {
            const ssize_t n = ::recv(m_client, text, sizeof text - got, 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

private:
    int m_listener;
    int m_client = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(values.size() * p))];
}

void flood(benchmark::State& state, bool floodRs232) {
    BenchProgram lpm({"--head", "photodiode"}, false);
    if (!lpm.links()) return state.SkipWithError("the program did not start");
    std::unique_ptr<lpmtest::PcLink> other;
    if (floodRs232)
        other = std::make_unique<lpmtest::PcUsbClient>(lpm.links()->usbPort);
    else
        other = std::make_unique<lpmtest::PcRs232Client>(lpm.links()->rs232Path);
    if (other->request("$HP").value_or("") != "*") return state.SkipWithError("the other link does not answer");
    LoopbackEcho echo;

    std::vector<double> answers, echoes;
    int unanswered = 0;
    double stopMs = 0, peakMb = 0, sentPerS = 0, receivedPerS = 0;
    for (auto _ : state) {
        auto flooder = floodRs232 ? lpmtest::Flooder::rs232(lpm.links()->rs232Path)
                                  : lpmtest::Flooder::usb(lpm.links()->usbPort);
        const auto start = Clock::now();
        for (auto next = start; Clock::now() - start < floodTime; next += pingEvery) {
            std::this_thread::sleep_until(next);
            const auto asked = Clock::now();
            if (other->request("$HP", 2s).value_or("") == "*")
                answers.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
            else
                ++unanswered;
            echoes.push_back(echo.roundTrip());
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        sentPerS = static_cast<double>(flooder->sent()) / seconds;
        receivedPerS = static_cast<double>(flooder->received()) / seconds;
        peakMb = lpm.peakResidentMb();
        stopMs = lpm.stop(SIGTERM);
    }
    state.counters["peak_rss_MB"] = peakMb;
    state.counters["hp_p50_ms"] = percentile(answers, 0.50);
    state.counters["hp_p99_ms"] = percentile(answers, 0.99);
    state.counters["hp_max_ms"] = percentile(answers, 1.0);
    state.counters["hp_unanswered"] = unanswered;
    state.counters["echo_p99_ms"] = percentile(echoes, 0.99);
    state.counters["echo_max_ms"] = percentile(echoes, 1.0);
    state.counters["stop_ms"] = stopMs;
    state.counters["flood_in_kB_s"] = sentPerS / 1000;
    state.counters["flood_out_kB_s"] = receivedPerS / 1000;
    if (peakMb >= 40 || percentile(answers, 0.99) >= 100 || unanswered > 0 || stopMs >= 1000)
        state.SkipWithError("over a limit: peak RSS 40 MB, $HP p99 100 ms, every $HP answered, stop 1 s");
}

void BM_Rs232FloodUsbPing(benchmark::State& state) { flood(state, true); }
void BM_UsbFloodRs232Ping(benchmark::State& state) { flood(state, false); }

}  // namespace

BENCHMARK(BM_Rs232FloodUsbPing)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_UsbFloodRs232Ping)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
