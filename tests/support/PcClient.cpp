/*
 * Talks to the instrument over TCP or a serial line and puts whole answers together from the bytes
 * that arrive. Both clients turn a timeout into one deadline, keep answer bytes not yet used in
 * m_received, and read more only when that buffer doesn't hold enough. The USB client sorts
 * answers by request id, while the RS232 client takes them in the order they come. fetchCapture()
 * works over either link through PcLink: sizes, slices, release, then decoding.
 */
#include "support/PcClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <regex>
#include <utility>

#include "support/PcCapture.h"

namespace lpmtest {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll() takes a negative timeout as no limit. A deadline already past
// gives 0, so data that is waiting is still found.
int msUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Waits until the descriptor is readable; false when the time is over.
bool readable(int fd, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, msUntil(deadline));
        if (r > 0) return true;
        if (r == 0 || errno != EINTR) return false;
    }
}

// write() may take only part of the data, so the loop goes on from where it stopped. On false,
// some bytes may already have gone out.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int connectLocal(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // Lets small request frames go out at once instead of waiting to be joined with later ones.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::uint32_t u32At(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

// Takes the suffix off at most once; a missing answer, or one without the suffix, passes through
// unchanged.
std::optional<std::string> withoutSuffix(std::optional<std::string> text, const std::string& suffix) {
    if (text && text->size() >= suffix.size() && text->compare(text->size() - suffix.size(), suffix.size(), suffix) == 0)
        text->resize(text->size() - suffix.size());
    return text;
}

}  // namespace

// --- USB ---

PcUsbClient::PcUsbClient(std::uint16_t port, std::uint16_t streamPort) {
    // The stream pipe first, so that nothing streamed after the attach is missed.
    if (streamPort) m_stream = connectLocal(streamPort);
    m_control = connectLocal(port);
}

PcUsbClient::~PcUsbClient() {
    disconnect();
    if (m_stream >= 0) ::close(m_stream);
}

// Leaves the stream pipe open and keeps the answers already received, which answer() can still
// give. A second call does nothing.
void PcUsbClient::disconnect() {
    if (m_control >= 0) ::close(m_control);
    m_control = -1;
}

bool PcUsbClient::sendFrame(const std::string& payload) {
    if (m_control < 0) return false;
    std::string frame;
    // The length counts the id and the text but not itself: for $DI0 and its CR it is 4 + 5 = 9,
    // and 13 bytes go out.
    putU32(frame, static_cast<std::uint32_t>(payload.size()));
    frame += payload;
    return writeAll(m_control, frame.data(), frame.size());
}

std::uint32_t PcUsbClient::send(const std::string& text) {
    const std::uint32_t id = m_nextId++;
    std::string payload;
    putU32(payload, id);
    sendFrame(payload + text);
    return id;
}

// Files one whole frame per call. Frames already in the buffer are taken before the descriptor is
// looked at, so they are still delivered after the deadline or a disconnect. After a timeout, the
// bytes of a frame begun stay for the next call.
bool PcUsbClient::readFrame(Clock::time_point deadline) {
    for (;;) {
        if (m_received.size() >= 4) {
            const std::uint32_t length = u32At(m_received, 0);
            if (length >= 4 && m_received.size() >= 4 + std::size_t{length}) {
                const std::uint32_t id = u32At(m_received, 4);
                // With a length of 9, the text is the 5 bytes from offset 8, and 13 bytes leave
                // the buffer.
                std::string text = m_received.substr(8, length - 4);
                m_received.erase(0, 4 + std::size_t{length});
                // Kept twice, by id for answer() and by arrival for answersWithin(). Whoever takes
                // an answer must remove it from both, or it would be given out again.
                m_answers[id].push_back(text);
                m_arrivals.emplace_back(id, std::move(text));
                return true;
            }
        }
        if (m_control < 0 || !readable(m_control, deadline)) return false;
        char buffer[4096];
        const ssize_t n = ::read(m_control, buffer, sizeof buffer);
        if (n <= 0) {
            disconnect();
            return false;
        }
        m_received.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> PcUsbClient::answer(std::uint32_t id, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        auto found = m_answers.find(id);
        if (found != m_answers.end() && !found->second.empty()) {
            std::string text = std::move(found->second.front());
            found->second.pop_front();
            for (auto a = m_arrivals.begin(); a != m_arrivals.end(); ++a)
                if (a->first == id) {
                    m_arrivals.erase(a);
                    break;
                }
            return text;
        }
        if (!readFrame(deadline)) return std::nullopt;
    }
}

// Waits out the whole time unless the pipe ends first. Answers received earlier and not yet taken
// are handed out too, and answer() no longer finds any of them afterwards.
std::vector<std::pair<std::uint32_t, std::string>> PcUsbClient::answersWithin(std::chrono::milliseconds time) {
    const auto deadline = Clock::now() + time;
    while (readFrame(deadline)) {
    }
    std::vector<std::pair<std::uint32_t, std::string>> all(m_arrivals.begin(), m_arrivals.end());
    m_arrivals.clear();
    m_answers.clear();
    return all;
}

std::optional<std::string> PcUsbClient::request(const std::string& command, std::chrono::milliseconds timeout) {
    return withoutSuffix(answer(send(command + "\r"), timeout), "\n");
}

std::optional<std::string> PcUsbClient::requestBinary(const std::string& command, std::size_t,
                                                      std::chrono::milliseconds timeout) {
    // A frame keeps its bounds: the answer is whole as it comes.
    return withoutSuffix(answer(send(command + "\r"), timeout), "\n");
}

// May return more than asked for, since a read takes what is there up to 64 KB, and less when the
// time runs out or the stream ends.
std::string PcUsbClient::readStream(std::size_t atLeast, std::chrono::milliseconds timeout) {
    std::string bytes;
    const auto deadline = Clock::now() + timeout;
    while (m_stream >= 0 && bytes.size() < atLeast && readable(m_stream, deadline)) {
        char buffer[65536];
        const ssize_t n = ::read(m_stream, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// --- RS232 ---

PcRs232Client::PcRs232Client(const std::string& path) {
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) return;
    termios t{};
    if (::tcgetattr(m_fd, &t) == 0) {
        ::cfmakeraw(&t);
        // Modem control lines are ignored and the receiver is on. The raw mode set above leaves CR
        // and LF untouched, which line ends and binary slices depend on.
        t.c_cflag |= CLOCAL | CREAD;
        // A read returns as soon as one byte is there; the time limits come from poll(), not from
        // the terminal.
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        ::cfsetspeed(&t, B115200);
        ::tcsetattr(m_fd, TCSANOW, &t);
    }
}

PcRs232Client::~PcRs232Client() {
    if (m_fd >= 0) ::close(m_fd);
}

bool PcRs232Client::write(const std::string& bytes) { return m_fd >= 0 && writeAll(m_fd, bytes.data(), bytes.size()); }

bool PcRs232Client::fill(Clock::time_point deadline) {
    if (m_fd < 0 || !readable(m_fd, deadline)) return false;
    char buffer[4096];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    m_received.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::optional<std::string> PcRs232Client::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto end = m_received.find("\r\n");
        if (end != std::string::npos) {
            std::string line = m_received.substr(0, end + 2);
            m_received.erase(0, end + 2);
            return line;
        }
        if (!fill(deadline)) return std::nullopt;
    }
}

// On a timeout the bytes that came stay in the buffer, and the next read begins with them.
std::optional<std::string> PcRs232Client::readExactly(std::size_t size, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (m_received.size() < size)
        if (!fill(deadline)) return std::nullopt;
    std::string bytes = m_received.substr(0, size);
    m_received.erase(0, size);
    return bytes;
}

std::string PcRs232Client::readFor(std::chrono::milliseconds time) {
    const auto deadline = Clock::now() + time;
    while (fill(deadline)) {
    }
    // Hands over the buffer, bytes left by earlier reads included, and leaves it empty.
    return std::exchange(m_received, {});
}

std::optional<std::string> PcRs232Client::request(const std::string& command, std::chrono::milliseconds timeout) {
    if (!write(command + "\r")) return std::nullopt;
    return withoutSuffix(readLine(timeout), "\r\n");
}

std::optional<std::string> PcRs232Client::requestBinary(const std::string& command, std::size_t size,
                                                        std::chrono::milliseconds timeout) {
    // The RS232 line end of a text that ends in LF: LF CR LF.
    if (!write(command + "\r")) return std::nullopt;
    // An answer of 502 bytes is read as 504. It is counted because a CR LF among the pixel bytes
    // would end readLine() too early.
    return withoutSuffix(readExactly(size + 2, timeout), "\r\n");
}

// --- capture ---

std::optional<PcCaptureResult> fetchCapture(PcLink& link, std::string* error) {
    const auto fail = [error](const std::string& why) -> std::optional<PcCaptureResult> {
        if (error) *error = why;
        return std::nullopt;
    };
    const auto sizes = link.request("$DI0");
    if (!sizes) return fail("no answer to $DI0");
    PcCaptureResult result;
    if (std::sscanf(sizes->c_str(), "* %u %u %u %u", &result.fileSize, &result.encodedSize, &result.headerSize,
                    &result.sliceSize) != 4 ||
        result.sliceSize == 0)
        return fail("$DI0 answered '" + *sizes + "'");
    if (result.encodedSize == 0) return fail("the capture failed: '" + *sizes + "'");
    // Rounded up, so that a partly used slice counts: 1201 bytes in slices of 500 give 1700 / 500
    // = 3.
    result.slices = (result.encodedSize + result.sliceSize - 1) / result.sliceSize;
    std::string data;
    for (std::uint32_t n = 1; n <= result.slices; ++n) {
        const auto slice = link.requestBinary("$DI" + std::to_string(n), result.sliceSize + 2);
        if (!slice) return fail("no answer to slice " + std::to_string(n));
        if (slice->size() != result.sliceSize + 2 || (*slice)[0] != '*' || slice->back() != '\n')
            return fail("slice " + std::to_string(n) + " answered " + std::to_string(slice->size()) + " bytes");
        // Drops the star and the LF. The last slice has the full length too, so the data may run
        // past encodedSize, which tells decodeCapture() where to stop.
        data.append(*slice, 1, result.sliceSize);
    }
    const auto released = link.request("$DI-1");
    if (!released || *released != "* 0 0 0 500") return fail("$DI-1 answered '" + released.value_or("nothing") + "'");
    std::string why;
    auto pixels = decodeCapture(data, result.encodedSize, &why);
    if (!pixels) return fail(why);
    result.pixels = std::move(*pixels);
    return result;
}

// The USB line must be there; without an RS232 line the path stays empty. The first match of each
// counts, wherever it stands in the output.
std::optional<PcLinkEndpoints> findPcLinkEndpoints(const std::string& output) {
    static const std::regex rs232("RS232 on (\\S+)");
    static const std::regex usb("USB on 127\\.0\\.0\\.1:(\\d+), stream on 127\\.0\\.0\\.1:(\\d+)");
    std::smatch m;
    PcLinkEndpoints endpoints;
    if (!std::regex_search(output, m, usb)) return std::nullopt;
    endpoints.usbPort = static_cast<std::uint16_t>(std::stoul(m[1]));
    endpoints.streamPort = static_cast<std::uint16_t>(std::stoul(m[2]));
    if (std::regex_search(output, m, rs232)) endpoints.rs232Path = m[1];
    return endpoints;
}

}  // namespace lpmtest
