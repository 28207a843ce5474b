#include "platform/UsbFunction.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/Debug.h"
#include "platform/LastError.h"

namespace platform {

namespace {

// An answer the PC does not take within this time counts as the PC gone.
constexpr int writeTimeoutMs = 2000;

int listenOn(std::uint32_t port, std::uint16_t& bound, std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        error = "127.0.0.1:" + std::to_string(port) + ": " + std::strerror(err);
        return -1;
    }
    bound = ntohs(address.sin_port);
    return fd;
}

int acceptOn(int listener) {
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Sends all bytes, waiting for room up to the deadline. False, errno set, on
// a failure or when the deadline passed.
bool sendAll(int fd, const char* data, std::size_t size, std::int64_t deadline, std::size_t& sent) {
    sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const std::int64_t left = deadline - nowMs();
        pollfd out{fd, POLLOUT, 0};
        if (left <= 0 || ::poll(&out, 1, static_cast<int>(left)) == 0) {
            errno = ETIMEDOUT;
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<UsbFunction> UsbFunction::open(std::uint32_t port, std::string& error) {
    std::unique_ptr<UsbFunction> usb(new UsbFunction);
    if (port > 0xFFFF) {
        setLastError(ERROR_INVALID_PARAMETER);
        error = "no port " + std::to_string(port);
        return nullptr;
    }
    usb->m_controlListener = listenOn(port, usb->m_controlPort, error);
    if (usb->m_controlListener >= 0) {
        const std::uint32_t streamPort = port == 0 || port == 0xFFFF ? 0 : port + 1;
        usb->m_streamListener = listenOn(streamPort, usb->m_streamPort, error);
    }
    if (usb->m_streamListener < 0) {
        setLastErrorFromErrno(errno);
        return nullptr;
    }
    usb->m_attach.fd = usb->m_controlListener;
    usb->m_streamAccept.fd = usb->m_streamListener;
    return usb;
}

UsbFunction::~UsbFunction() {
    closeFd(m_client);
    closeFd(m_streamClient);
    closeFd(m_controlListener);
    closeFd(m_streamListener);
}

bool UsbFunction::attach() {
    if (m_client >= 0) return true;
    m_client = acceptOn(m_controlListener);
    if (m_client < 0) return false;
    const int on = 1;
    ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_data.fd = m_client;
    m_refuse.fd = m_controlListener;
    m_headerRead = 0;
    m_bodyRead = 0;
    m_detach.reset();
    return true;
}

void UsbFunction::dropClient() {
    closeFd(m_client);
    m_data.fd = -1;
    m_refuse.fd = -1;
    m_detach.set();
}

UsbFunction::Read UsbFunction::read(char* buffer, std::size_t capacity, std::size_t& size) {
    size = 0;
    if (m_client < 0) return Read::Nothing;
    // Only the bytes of this frame are taken, so that the socket stays
    // readable while the next frame waits behind it.
    for (;;) {
        char* target;
        std::size_t want;
        if (m_headerRead < sizeof m_header) {
            target = reinterpret_cast<char*>(m_header) + m_headerRead;
            want = sizeof m_header - m_headerRead;
        } else {
            target = buffer + m_bodyRead;
            want = m_bodySize - m_bodyRead;
        }
        ssize_t n = want == 0 ? 0 : ::recv(m_client, target, want, 0);
        if (want != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Read::Nothing;
            if (n <= 0) {
                setLastErrorFromErrno(n == 0 ? ECONNRESET : errno);
                dropClient();
                return Read::Dropped;
            }
        }
        if (m_headerRead < sizeof m_header) {
            m_headerRead += static_cast<std::size_t>(n);
            if (m_headerRead < sizeof m_header) continue;
            m_bodySize = static_cast<std::uint32_t>(m_header[0]) | static_cast<std::uint32_t>(m_header[1]) << 8 |
                         static_cast<std::uint32_t>(m_header[2]) << 16 | static_cast<std::uint32_t>(m_header[3]) << 24;
            m_bodyRead = 0;
            if (m_bodySize > capacity || m_bodySize > maxFrame) {
                // Nothing after it can be found again: the PC has to start over.
                debugPrint(L"USB frame of %u bytes is longer than %u: the PC is let go\r\n", m_bodySize,
                           static_cast<std::uint32_t>(maxFrame));
                setLastError(ERROR_INVALID_PARAMETER);
                dropClient();
                return Read::Dropped;
            }
        } else {
            m_bodyRead += static_cast<std::size_t>(n);
        }
        if (m_bodyRead == m_bodySize) {
            size = m_bodySize;
            m_headerRead = 0;
            m_bodyRead = 0;
            return Read::Frame;
        }
    }
}

bool UsbFunction::write(const char* frame, std::size_t size) {
    if (m_client < 0) {
        setLastError(ERROR_DEVICE_NOT_CONNECTED);
        return false;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    char header[4] = {static_cast<char>(length), static_cast<char>(length >> 8), static_cast<char>(length >> 16),
                      static_cast<char>(length >> 24)};
    const std::int64_t deadline = nowMs() + writeTimeoutMs;
    std::size_t sent = 0;
    if (!sendAll(m_client, header, sizeof header, deadline, sent) || !sendAll(m_client, frame, size, deadline, sent)) {
        setLastErrorFromErrno(errno);
        dropClient();
        return false;
    }
    return true;
}

bool UsbFunction::writeStream(const char* data, std::size_t size, std::size_t& written) {
    written = size;
    if (m_streamClient < 0) return true;
    if (!sendAll(m_streamClient, data, size, nowMs() + writeTimeoutMs, written)) {
        setLastErrorFromErrno(errno);
        closeFd(m_streamClient);
        m_streamWatch.fd = -1;
        return false;
    }
    return true;
}

std::vector<Handle> UsbFunction::serviceHandles() { return {&m_refuse, &m_streamAccept, &m_streamWatch}; }

void UsbFunction::service() {
    pollfd fds[3] = {{m_refuse.fd, POLLIN, 0}, {m_streamAccept.fd, POLLIN, 0}, {m_streamWatch.fd, POLLIN, 0}};
    if (::poll(fds, 3, 0) <= 0) return;
    if (fds[2].revents) {
        // A stream client has nothing to say: what it sends is dropped, its
        // end closes the pipe for the next one.
        char sink[256];
        const ssize_t n = ::recv(m_streamClient, sink, sizeof sink, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            closeFd(m_streamClient);
            m_streamWatch.fd = -1;
        }
    }
    if (fds[0].revents) {
        int second = acceptOn(m_controlListener);
        if (second >= 0) debugPrint(L"USB: a second PC on port %u turned away\r\n", m_controlPort);
        closeFd(second);
    }
    if (fds[1].revents) {
        int client = acceptOn(m_streamListener);
        if (client >= 0 && m_streamClient >= 0) {
            debugPrint(L"USB: a second stream client on port %u turned away\r\n", m_streamPort);
            closeFd(client);
        } else if (client >= 0) {
            m_streamClient = client;
            m_streamWatch.fd = client;
        }
    }
}

}  // namespace platform
