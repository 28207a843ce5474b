// Bytes from a PC on the USB control port, as they come: the frame reader,
// the parser and the answers of the PC thread, over the real TCP listener.
// A PC whose bytes break the framing is let go; the next input connects anew.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "pclink/PcCommsModule.h"
#include "platform/FakeBoard.h"

namespace {

class Link {
public:
    Link() { m_module.startUp(); }

    void feed(const std::uint8_t* data, std::size_t size) {
        if (m_pc < 0) connect();
        std::size_t sent = 0;
        while (m_pc >= 0 && sent < size) {
            const ssize_t n = ::send(m_pc, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) sent += static_cast<std::size_t>(n);
            else if (!serveAndDrain()) break;
        }
        while (serveAndDrain()) {
        }
    }

private:
    void connect() {
        m_pc = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_module.endpoints().usbPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_pc, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
        while (serveAndDrain()) {
        }
    }

    // One round of the PC thread's work; the answers read and dropped.
    bool serveAndDrain() {
        const bool served = m_module.serve(0);
        while (m_module.readMessage()) {
        }
        char buffer[4096];
        while (m_pc >= 0) {
            const ssize_t n = ::recv(m_pc, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                ::close(m_pc);
                m_pc = -1;
            }
            break;
        }
        return served;
    }

    platform::FakeBoard m_board;
    PcCommsModule m_module{platform::PcLinkOptions{"/nonexistent", 0}, PcCommsModule::OnCallingThread{}};
    int m_pc = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietDebugOutput();
    static Link link;
    link.feed(data, size);
    return 0;
}
