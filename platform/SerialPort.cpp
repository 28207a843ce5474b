#include "platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/Debug.h"
#include "platform/LastError.h"

namespace platform {

namespace {

// How long what still waits may take to reach the PC when the port closes.
constexpr std::int64_t closingDrainMs = 250;
// How often a line without a PC is looked at again.
constexpr std::uint32_t noPcPollMs = 40;

speed_t speedOf(std::uint32_t baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
    }
}

std::string errnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The PC's end of a pseudo-terminal, opened by us for a moment.
class PcEnd {
public:
    explicit PcEnd(const std::string& path) : fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
    ~PcEnd() {
        if (fd >= 0) ::close(fd);
    }
    PcEnd(const PcEnd&) = delete;
    PcEnd& operator=(const PcEnd&) = delete;
    const int fd;
};

}  // namespace

std::unique_ptr<SerialPort> SerialPort::open(const std::string& path, std::uint32_t baud, std::string& error) {
    int fd = -1;
    std::string name = path;
    if (path.empty()) {
        fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        char slave[128] = {};
        if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, slave, sizeof slave) != 0) {
            const int err = errno;
            if (fd >= 0) ::close(fd);
            setLastErrorFromErrno(err);
            error = errnoText("cannot open a pseudo-terminal", err);
            return nullptr;
        }
        name = slave;
    } else {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            setLastErrorFromErrno(err);
            error = errnoText(path.c_str(), err);
            return nullptr;
        }
        if (!::isatty(fd)) {
            ::close(fd);
            setLastError(ERROR_NOT_SUPPORTED);
            error = path + ": not a tty";
            return nullptr;
        }
    }
    std::unique_ptr<SerialPort> port(new SerialPort(fd, path.empty(), name));
    if (!port->applySettings(baud)) {
        const int err = errno;
        error = errnoText("cannot set the port", err);
        return nullptr;
    }
    if (!port->isPseudoTerminal()) {
        // DTR and RTS stay low: the PC must see no handshake lines.
        int lines = TIOCM_DTR | TIOCM_RTS;
        ::ioctl(fd, TIOCMBIC, &lines);
    }
    return port;
}

SerialPort::SerialPort(int fd, bool pseudoTerminal, std::string path)
    : m_fd(fd), m_pseudoTerminal(pseudoTerminal), m_path(std::move(path)) {
    m_readable.fd = fd;
    m_room.fd = fd;
}

SerialPort::~SerialPort() {
    // The last answers (the PC's own exit command's) reach a PC that holds
    // the line: first what waits here, then, since closing a pseudo-terminal
    // drops what its other end has not read, what the tty holds.
    const std::int64_t deadline = nowMs() + closingDrainMs;
    while (hasWaiting() && nowMs() < deadline) {
        pollfd out{m_fd, POLLOUT, 0};
        ::poll(&out, 1, 10);
        if (!sendWaiting()) break;
    }
    if (m_pseudoTerminal && pcHoldsLine()) {
        // A poll of the PC's end also moves bytes still on their way into its queue.
        PcEnd pc(m_path);
        for (; pc.fd >= 0 && nowMs() < deadline; ::usleep(10'000)) {
            pollfd unread{pc.fd, POLLIN, 0};
            if (::poll(&unread, 1, 0) != 1 || !(unread.revents & POLLIN)) break;
        }
    }
    ::close(m_fd);
}

bool SerialPort::applySettings(std::uint32_t baud) {
    const speed_t speed = speedOf(baud);
    std::lock_guard lock(m_mutex);
    // A pseudo-terminal's settings live on its other end, the one the PC opens.
    std::unique_ptr<PcEnd> pc;
    if (m_pseudoTerminal) pc = std::make_unique<PcEnd>(m_path);
    const int tty = pc ? pc->fd : m_fd;
    termios settings{};
    if (speed == 0) {
        errno = EINVAL;
    } else if (tty >= 0 && ::tcgetattr(tty, &settings) == 0) {
        ::cfmakeraw(&settings);
        settings.c_iflag &= ~(IXON | IXOFF | IXANY | ICRNL | IGNCR | INLCR);
        settings.c_oflag &= ~OPOST;
        settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
        settings.c_cflag |= CS8 | CLOCAL | CREAD;
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        ::cfsetispeed(&settings, speed);
        ::cfsetospeed(&settings, speed);
        if (::tcsetattr(tty, TCSANOW, &settings) == 0) {
            m_baud = baud;
            return true;
        }
    }
    setLastErrorFromErrno(errno);
    return false;
}

bool SerialPort::setBaudRate(std::uint32_t baud) { return applySettings(baud); }

// A tty's far end cannot be seen: a wire always takes what is sent.
bool SerialPort::pcHoldsLine() const {
    if (!m_pseudoTerminal) return true;
    pollfd line{m_fd, POLLOUT, 0};
    return ::poll(&line, 1, 0) != 1 || !(line.revents & POLLHUP);
}

SerialPort::Read SerialPort::read(char* buffer, std::size_t capacity, std::size_t& received) {
    received = 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, capacity);
        if (n > 0) {
            received = static_cast<std::size_t>(n);
            m_pcWasThere = true;
            return Read::bytes;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Read::bytes;
        // A pseudo-terminal nobody holds open reads as an I/O error.
        if (m_pseudoTerminal && (n == 0 || errno == EIO)) return Read::noPc;
        setLastErrorFromErrno(n == 0 ? EIO : errno);
        return Read::failed;
    }
}

bool SerialPort::waitForPc(Handle stop) {
    discardUnread();
    for (;;) {
        if (pcHoldsLine()) {
            m_pcWasThere = true;
            return true;
        }
        if (waitOne(stop, noPcPollMs) == WAIT_OBJECT_0) return false;
    }
}

void SerialPort::discardUnread() {
    std::lock_guard lock(m_mutex);
    if (pcHoldsLine()) return;
    int unread = 0;
    // The tty keeps what the last PC did not read for whoever opens it next
    // (a poll moves what is still on its way in with the rest).
    PcEnd pc(m_path);
    pollfd waiting{pc.fd, POLLIN, 0};
    if (pc.fd >= 0 && ::poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN)) {
        ::ioctl(pc.fd, FIONREAD, &unread);
        ::tcflush(pc.fd, TCIFLUSH);
    }
    if (std::exchange(m_pcWasThere, false)) {
        debugPrint(L"RS232: the PC left the line; %u bytes it did not read are dropped\r\n",
                   static_cast<std::uint32_t>(std::max(unread, 0) + m_output.waiting()));
        if (++m_pcSession == 0) ++m_pcSession;
    }
    m_output.clear();
}

SerialPort::Write SerialPort::write(const char* data, std::size_t size, std::size_t bound) {
    std::lock_guard lock(m_mutex);
    if (!pcHoldsLine()) {
        m_output.clear();
        return Write::noPc;
    }
    if (!m_output.admit(data, size, bound, nowMs())) return Write::noRoom;
    return pump() ? Write::queued : Write::failed;
}

bool SerialPort::hasWaiting() const {
    std::lock_guard lock(m_mutex);
    return !m_output.empty();
}

bool SerialPort::sendWaiting() {
    std::lock_guard lock(m_mutex);
    if (!pcHoldsLine()) {
        m_output.clear();
        return true;
    }
    return pump();
}

bool SerialPort::pump() {
    if (m_output.pump([this](const char* bytes, std::size_t size) { return ::write(m_fd, bytes, size); }, nowMs()))
        return true;
    const int err = errno;
    m_output.clear();
    // The PC left between the look at the line and the write.
    if (m_pseudoTerminal && err == EIO) return true;
    setLastErrorFromErrno(err);
    return false;
}

}  // namespace platform
