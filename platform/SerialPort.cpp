#include "platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/LastError.h"

namespace platform {

namespace {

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

}  // namespace

std::unique_ptr<SerialPort> SerialPort::open(const std::string& path, std::uint32_t baud, std::string& error) {
    int fd = -1;
    int peer = -1;
    std::string name = path;
    if (path.empty()) {
        fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
            const int err = errno;
            if (fd >= 0) ::close(fd);
            setLastErrorFromErrno(err);
            error = errnoText("cannot open a pseudo-terminal", err);
            return nullptr;
        }
        char slave[128] = {};
        if (::ptsname_r(fd, slave, sizeof slave) != 0 ||
            (peer = ::open(slave, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) < 0) {
            const int err = errno;
            ::close(fd);
            setLastErrorFromErrno(err);
            error = errnoText("cannot open the pseudo-terminal's other end", err);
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
    std::unique_ptr<SerialPort> port(new SerialPort(fd, peer, name));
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

SerialPort::SerialPort(int fd, int peer, std::string path) : m_fd(fd), m_peer(peer), m_path(std::move(path)) {
    m_readable.fd = fd;
}

SerialPort::~SerialPort() {
    if (m_peer >= 0) {
        // Closing a pseudo-terminal hangs up its other end and drops what it
        // has not read: a PC program gets the last answer first (the PC's own
        // exit command), for as long as half a second. A poll of that end
        // also moves bytes still on their way into its queue.
        for (int i = 0; i < 50; ++i) {
            pollfd waiting{m_peer, POLLIN, 0};
            if (::poll(&waiting, 1, 0) != 1 || !(waiting.revents & POLLIN)) break;
            ::usleep(10'000);
        }
        ::close(m_peer);
    }
    ::close(m_fd);
}

bool SerialPort::applySettings(std::uint32_t baud) {
    const speed_t speed = speedOf(baud);
    // A pseudo-terminal's settings live on its other end, the one the PC opens.
    const int tty = m_peer >= 0 ? m_peer : m_fd;
    termios settings{};
    if (speed == 0) {
        errno = EINVAL;
    } else if (::tcgetattr(tty, &settings) == 0) {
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

bool SerialPort::read(char* buffer, std::size_t capacity, std::size_t& received) {
    received = 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, capacity);
        if (n > 0) {
            received = static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        setLastErrorFromErrno(n == 0 ? EIO : errno);
        return false;
    }
}

bool SerialPort::write(const char* data, std::size_t size, std::size_t& written) {
    written = 0;
    // Ten bits a byte on the wire, twice over, and a margin for a busy host.
    const std::uint32_t baud = m_baud ? m_baud : 115200;
    const std::int64_t deadline = nowMs() + 100 + static_cast<std::int64_t>(size) * 20000 / baud;
    while (written < size) {
        const ssize_t n = ::write(m_fd, data + written, size - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            setLastErrorFromErrno(errno);
            return false;
        }
        const std::int64_t left = deadline - nowMs();
        pollfd out{m_fd, POLLOUT, 0};
        if (left <= 0 || ::poll(&out, 1, static_cast<int>(left)) == 0) {
            // No one reads the other end: what the wire carried went nowhere,
            // and the next program to open it starts on fresh data.
            if (m_peer >= 0) ::tcflush(m_peer, TCIFLUSH);
            return true;
        }
    }
    return true;
}

}  // namespace platform
