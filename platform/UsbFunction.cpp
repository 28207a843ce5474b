/*
 * Serves one PC at a time over two loopback TCP listeners, one for framed requests and answers and
 * one for bare text. A caller takes a waiting PC with attach() and then works with read() and
 * write(). Both write calls try to send at once and leave the rest queued for sendWaiting(), which
 * is due when a room handle is signalled or msUntilStalled() runs out. A descriptor of -1 stands
 * for no client, both in the members and in the handles that are waited on. Losing the control
 * client goes through dropClient(), which sets the detach event; attach() then starts the next PC
 * with clean frame counters.
 */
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
#include <algorithm>
#include <cstring>

#include "platform/Debug.h"
#include "platform/LastError.h"

namespace platform {

namespace {

// A PC that takes nothing of what waits for it within this time counts as gone.
constexpr std::int64_t stallLimitMs = 2000;
// Connections the kernel completes before the PC thread takes them: a PC
// that reconnects at once, or several knocking together, are not left to
// retry their handshake a second later.
constexpr int listenBacklog = SOMAXCONN;
// How long what still waits may take to reach the PC when the function closes.
constexpr std::int64_t closingDrainMs = 200;

// Opens a non-blocking listener that is reachable from this machine alone. It returns the
// descriptor, or -1 with the reason in error, and leaves bound untouched when it fails.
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
    // Port 0 lets the system choose, so getsockname() is asked which port was really bound.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, listenBacklog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // close() may overwrite errno, so the cause is kept across it for the message and the
        // caller.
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
        // On Linux an accepted socket does not inherit non-blocking mode from its listener, so it
        // is asked for here. With nobody waiting the call fails at once instead of blocking the
        // thread.
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// Without MSG_NOSIGNAL a send to a peer that has gone would raise SIGPIPE and end the process;
// with it the send fails with EPIPE.
ssize_t sendSome(int fd, const char* data, std::size_t size) { return ::send(fd, data, size, MSG_NOSIGNAL); }

// Leaves the variable at -1, the mark for no connection, so a second close of the same member does
// nothing.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::unique_ptr<UsbFunction> UsbFunction::open(std::uint32_t port, std::string& error) {
    std::unique_ptr<UsbFunction> usb(new UsbFunction);
    // listenOn() narrows the port to 16 bits: 65536 would become 0 and silently mean any free
    // port.
    if (port > 0xFFFF) {
        setLastError(ERROR_INVALID_PARAMETER);
        error = "no port " + std::to_string(port);
        return nullptr;
    }
    usb->m_controlListener = listenOn(port, usb->m_controlPort, error);
    if (usb->m_controlListener >= 0) {
        // Port 5000 gives 5001 for the stream. 65535 has no next port, so the stream then gets any
        // free one, as it does for port 0.
        const std::uint32_t streamPort = port == 0 || port == 0xFFFF ? 0 : port + 1;
        usb->m_streamListener = listenOn(streamPort, usb->m_streamPort, error);
    }
    // Also covers a failed control listener, because the stream listener is then still -1.
    // Returning null destroys the object, whose destructor closes whichever listener did open.
    if (usb->m_streamListener < 0) {
        setLastErrorFromErrno(errno);
        return nullptr;
    }
    usb->m_attach.fd = usb->m_controlListener;
    usb->m_streamAccept.fd = usb->m_streamListener;
    return usb;
}

UsbFunction::~UsbFunction() {
    // The last answer (the PC's own exit command's) gets a short while to go.
    const std::int64_t deadline = nowMs() + closingDrainMs;
    // Each round waits at most 10 ms for room, so the deadline is checked often even when the PC
    // takes nothing. Stream text still queued is not waited for.
    while (m_client >= 0 && !m_output.empty() && nowMs() < deadline) {
        pollfd out{m_client, POLLOUT, 0};
        ::poll(&out, 1, 10);
        if (!m_output.pump([this](const char* d, std::size_t n) { return sendSome(m_client, d, n); }, nowMs())) break;
    }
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
    m_clientRoom.fd = m_client;
    // The listener is watched for a second PC only while one is attached. With none attached, a
    // waiting connection is for attach() to take, and service() must leave it alone.
    m_refuse.fd = m_controlListener;
    // The previous PC may have gone in the middle of a frame; its partial counts would shift the
    // frame boundaries of this one.
    m_headerRead = 0;
    m_bodyRead = 0;
    // A detach nobody has waited for yet belongs to the previous PC and must not be taken for this
    // one's.
    m_detach.reset();
    return true;
}

void UsbFunction::dropClient() {
    closeFd(m_client);
    m_data.fd = -1;
    m_clientRoom.fd = -1;
    m_refuse.fd = -1;
    // Answers meant for this PC must not reach the next one, and a half-sent frame would break its
    // framing.
    m_output.clear();
    m_detach.set();
}

void UsbFunction::dropStreamClient() {
    closeFd(m_streamClient);
    m_streamWatch.fd = -1;
    m_streamRoom.fd = -1;
    m_streamOutput.clear();
}

// Collects one frame across as many calls as it takes, first the length word and then the body.
// Body bytes go straight into the buffer at the position reached so far, so after Nothing the
// caller must pass the same buffer again with its contents untouched.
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
                // An orderly close by the PC sets no errno, so it is reported as a reset
                // connection.
                setLastErrorFromErrno(n == 0 ? ECONNRESET : errno);
                dropClient();
                return Read::Dropped;
            }
        }
        if (m_headerRead < sizeof m_header) {
            m_headerRead += static_cast<std::size_t>(n);
            if (m_headerRead < sizeof m_header) continue;
            // The bytes 04 04 00 00 give 0x404, or 1028, the longest frame accepted; 05 04 00 00
            // gives 1029 and drops the PC.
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
        // A length of zero ends here right after the header, as an empty frame. Both counters go
        // back to zero so that the next call starts on a length word.
        if (m_bodyRead == m_bodySize) {
            size = m_bodySize;
            m_headerRead = 0;
            m_bodyRead = 0;
            return Read::Frame;
        }
    }
}

UsbFunction::Write UsbFunction::write(const char* frame, std::size_t size) {
    if (m_client < 0) {
        setLastError(ERROR_DEVICE_NOT_CONNECTED);
        return Write::noPc;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    std::string framed = {static_cast<char>(length), static_cast<char>(length >> 8), static_cast<char>(length >> 16),
                          static_cast<char>(length >> 24)};
    framed.append(frame, size);
    // The four length bytes count towards maxWaiting. Header and body are admitted as one piece,
    // so a refusal never leaves a length without its body in the queue.
    if (!m_output.admit(framed.data(), framed.size(), maxWaiting, nowMs())) return Write::noRoom;
    if (!m_output.pump([this](const char* d, std::size_t n) { return sendSome(m_client, d, n); }, nowMs())) {
        // The error is recorded before dropClient(), whose close() could change errno.
        setLastErrorFromErrno(errno);
        dropClient();
        return Write::failed;
    }
    return Write::queued;
}

// Works like write() but adds no length word, and losing the stream client sets no detach event.
UsbFunction::Write UsbFunction::writeStream(const char* data, std::size_t size, std::size_t bound) {
    if (m_streamClient < 0) return Write::noPc;
    if (!m_streamOutput.admit(data, size, bound, nowMs())) return Write::noRoom;
    if (!m_streamOutput.pump([this](const char* d, std::size_t n) { return sendSome(m_streamClient, d, n); },
                             nowMs())) {
        setLastErrorFromErrno(errno);
        dropStreamClient();
        return Write::failed;
    }
    return Write::queued;
}

std::vector<Handle> UsbFunction::roomHandles() {
    std::vector<Handle> handles;
    // A socket nearly always has room, so waiting for it with nothing queued would wake the thread
    // over and over.
    if (!m_output.empty()) handles.push_back(&m_clientRoom);
    if (!m_streamOutput.empty()) handles.push_back(&m_streamRoom);
    return handles;
}

void UsbFunction::sendWaiting() {
    const std::int64_t now = nowMs();
    if (m_client >= 0 && !m_output.empty()) {
        const bool sent = m_output.pump([this](const char* d, std::size_t n) { return sendSome(m_client, d, n); }, now);
        // The stall is judged after the pump, so bytes taken in this very call count as progress.
        if (!sent || m_output.stalledMs(now) >= stallLimitMs) {
            if (sent) debugPrint(L"USB: the PC took no answer for %u ms and is let go\r\n",
                                 static_cast<std::uint32_t>(stallLimitMs));
            dropClient();
        }
    }
    if (m_streamClient >= 0 && !m_streamOutput.empty()) {
        const bool sent =
            m_streamOutput.pump([this](const char* d, std::size_t n) { return sendSome(m_streamClient, d, n); }, now);
        if (!sent || m_streamOutput.stalledMs(now) >= stallLimitMs) dropStreamClient();
    }
}

// With 1500 ms already stalled this gives 500, and with 2300 it gives 0. The nearer of the two
// queues decides; with both empty the result is INFINITE, which a wait takes as no time-out.
std::uint32_t UsbFunction::msUntilStalled() const {
    const std::int64_t now = nowMs();
    std::int64_t left = INFINITE;
    if (!m_output.empty()) left = std::min(left, stallLimitMs - m_output.stalledMs(now));
    if (!m_streamOutput.empty()) left = std::min(left, stallLimitMs - m_streamOutput.stalledMs(now));
    return static_cast<std::uint32_t>(std::max<std::int64_t>(left, 0));
}

std::vector<Handle> UsbFunction::serviceHandles() { return {&m_refuse, &m_streamAccept, &m_streamWatch}; }

void UsbFunction::service() {
    // poll() skips entries with a negative descriptor and leaves their revents at zero, so absent
    // clients need no test of their own.
    pollfd fds[3] = {{m_refuse.fd, POLLIN, 0}, {m_streamAccept.fd, POLLIN, 0}, {m_streamWatch.fd, POLLIN, 0}};
    if (::poll(fds, 3, 0) <= 0) return;
    // Handled before the stream listener, so that a client whose end is seen here makes place for
    // one that waits in the same round.
    if (fds[2].revents) {
        // A stream client has nothing to say: what it sends is dropped, its
        // end closes the pipe for the next one.
        char sink[256];
        const ssize_t n = ::recv(m_streamClient, sink, sizeof sink, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) dropStreamClient();
    }
    if (fds[0].revents) {
        // The connection is accepted just to be closed: left in the backlog it would keep the
        // listener signalled.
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
            m_streamRoom.fd = client;
        }
    }
}

}  // namespace platform
