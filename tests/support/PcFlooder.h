#pragma once
// A careless PC program: it sends $HP on one link as fast as the link takes
// it and reads whatever comes back, on its own thread, until it goes. The
// end-to-end tests and the benchmarks of the PC link under load use it.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace lpmtest {

class Flooder {
public:
    // RS232: the pseudo-terminal's path; USB: the port.
    static std::unique_ptr<Flooder> rs232(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t{};
        if (fd >= 0 && ::tcgetattr(fd, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        }
        std::string burst;
        for (int i = 0; i < 1000; ++i) burst += "$HP\r";
        return std::unique_ptr<Flooder>(new Flooder(fd, false, burst));
    }
    static std::unique_ptr<Flooder> usb(std::uint16_t port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        std::string burst;
        for (std::uint32_t id = 1; id <= 1000; ++id) {
            const char frame[13] = {9, 0, 0, 0, static_cast<char>(id), static_cast<char>(id >> 8), 0, 0,
                                    '$', 'H', 'P', '\r', '\n'};
            burst.append(frame, 13);
        }
        return std::unique_ptr<Flooder>(new Flooder(fd, true, burst));
    }
    ~Flooder() {
        m_stop = true;
        m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
    }
    // Bytes sent, and bytes of answers received.
    std::uint64_t sent() const { return m_sent; }
    std::uint64_t received() const { return m_received; }

private:
    Flooder(int fd, bool socket, std::string burst) : m_fd(fd), m_socket(socket), m_burst(std::move(burst)) {
        m_thread = std::thread([this] { run(); });
    }
    void run() {
        std::size_t at = 0;
        char sink[65536];
        while (!m_stop && m_fd >= 0) {
            pollfd p{m_fd, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            if (p.revents & POLLIN) {
                const ssize_t n = ::read(m_fd, sink, sizeof sink);
                if (n > 0) m_received += static_cast<std::uint64_t>(n);
            }
            if (p.revents & POLLOUT) {
                // The program may go while the flood goes on.
                const ssize_t n = m_socket ? ::send(m_fd, m_burst.data() + at, m_burst.size() - at, MSG_NOSIGNAL)
                                           : ::write(m_fd, m_burst.data() + at, m_burst.size() - at);
                if (n > 0) {
                    at = (at + static_cast<std::size_t>(n)) % m_burst.size();
                    m_sent += static_cast<std::uint64_t>(n);
                }
            }
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) std::this_thread::sleep_for(10ms);
        }
    }

    int m_fd;
    bool m_socket;
    std::string m_burst;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_sent{0};
    std::atomic<std::uint64_t> m_received{0};
    std::thread m_thread;
};

}  // namespace lpmtest
