// The PC's "$HP" round trip over USB to the whole program, beside its bare
// peer in the same run: a loopback TCP echo between two threads of this
// program, reached by the same PC client with the same frame. The echo is
// one read and one write on the far side; the program's answer takes the
// PC thread's parse, the hand-off to the Brain, its handler and the hand-off
// back. The two alternate in rounds of 1,000, so that the machine's load
// falls on both alike. Target: the "$HP" rate at least 0.4 of the echo's.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "BenchProgram.h"
#include "LatencyCounters.h"
#include "support/PcClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// One client; what it sends comes back as it stands.
class EchoServer {
public:
    EchoServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_listen, 1) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0) return;
            int on = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            char buffer[4096];
            for (ssize_t n; (n = ::read(client, buffer, sizeof buffer)) > 0;)
                if (::write(client, buffer, static_cast<std::size_t>(n)) != n) break;
            ::close(client);
        });
    }
    ~EchoServer() {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        if (m_thread.joinable()) m_thread.join();
    }
    std::uint16_t port() const { return m_port; }

private:
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

// Sequential round trips; false when an answer was missing or wrong.
bool roundTrips(lpmtest::PcUsbClient& pc, int count, const std::string& expected, std::vector<double>& micros,
                double& seconds) {
    const auto begin = Clock::now();
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        const auto answer = pc.answer(pc.send("$HP\r"));
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (answer != expected) return false;
    }
    seconds += std::chrono::duration<double>(Clock::now() - begin).count();
    return true;
}

void BM_HpBesideBareEcho(benchmark::State& state) {
    BenchProgram lpm({"--head", "none"});
    if (!lpm.links()) return state.SkipWithError("the program did not start");
    lpmtest::PcUsbClient pc(lpm.links()->usbPort);
    const auto ready = Clock::now() + 20s;
    while (Clock::now() < ready && pc.request("$HP").value_or("") != "*") std::this_thread::sleep_for(100ms);
    EchoServer echo;
    lpmtest::PcUsbClient bare(echo.port());
    constexpr int perRound = 1000;
    std::vector<double> hpMicros, echoMicros;
    double hpSeconds = 0, echoSeconds = 0;
    for (auto _ : state) {
        if (!roundTrips(bare, perRound, "$HP\r", echoMicros, echoSeconds) ||
            !roundTrips(pc, perRound, "*\n", hpMicros, hpSeconds)) {
            state.SkipWithError("an answer was missing or wrong");
            break;
        }
    }
    if (hpMicros.empty() || echoMicros.empty()) return;
    const double hpRate = static_cast<double>(hpMicros.size()) / hpSeconds;
    const double echoRate = static_cast<double>(echoMicros.size()) / echoSeconds;
    std::sort(echoMicros.begin(), echoMicros.end());
    reportLatency(state, hpMicros);
    state.counters["echo_p50_us"] = echoMicros[echoMicros.size() / 2];
    state.counters["echo_p99_us"] = echoMicros[echoMicros.size() * 99 / 100];
    state.counters["hp_per_s"] = hpRate;
    state.counters["echo_per_s"] = echoRate;
    state.counters["ratio"] = hpRate / echoRate;
}

}  // namespace

// Real time: the client waits on the far side, so its own processor time says nothing.
BENCHMARK(BM_HpBesideBareEcho)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
