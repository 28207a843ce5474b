#pragma once
// A small PC program of our own that talks to the instrument over its two
// PC links, as a PC does: the RS232 port (the program's pseudo-terminal,
// lines from "$" to CR, answers ending in CR LF) and the USB function (TCP
// on 127.0.0.1: frames of a u32 little-endian length of what follows, then
// the u32 little-endian request id and the text; a second connection for
// the stream). The end-to-end tests and tools/lpm-pc use it.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

namespace lpmtest {

using namespace std::chrono_literals;

// What both links offer a PC program.
class PcLink {
public:
    virtual ~PcLink() = default;
    // Sends "$..." with a CR and gives the answer without the link's own
    // line end (USB: the one LF it adds; RS232: the CR LF), or nothing when
    // no answer came in time.
    virtual std::optional<std::string> request(const std::string& command,
                                               std::chrono::milliseconds timeout = 5s) = 0;
    // The same for an answer of `size` bytes of binary text (a capture
    // slice: "*", 500 bytes and a LF), which may hold CR and LF anywhere.
    virtual std::optional<std::string> requestBinary(const std::string& command, std::size_t size,
                                                     std::chrono::milliseconds timeout = 5s) = 0;
};

class PcUsbClient final : public PcLink {
public:
    // Connects the control pipe (the instrument sees a USB attach) and, when
    // a stream port is given, the stream pipe.
    explicit PcUsbClient(std::uint16_t port, std::uint16_t streamPort = 0);
    ~PcUsbClient() override;
    PcUsbClient(const PcUsbClient&) = delete;
    PcUsbClient& operator=(const PcUsbClient&) = delete;

    bool connected() const { return m_control >= 0; }
    bool streamConnected() const { return m_stream >= 0; }
    // Closes the control pipe: the instrument sees a USB detach.
    void disconnect();

    // One request frame with a fresh id (1, 2, ...); returns the id.
    std::uint32_t send(const std::string& text);
    // One frame of any bytes after the length (id included).
    bool sendFrame(const std::string& payload);
    // The answer text of that request, its LF included; answers of other
    // requests that come first are kept for their turn.
    std::optional<std::string> answer(std::uint32_t id, std::chrono::milliseconds timeout = 5s);
    // Every answer that arrives within the time, in order of arrival, with its id.
    std::vector<std::pair<std::uint32_t, std::string>> answersWithin(std::chrono::milliseconds time);

    std::optional<std::string> request(const std::string& command, std::chrono::milliseconds timeout = 5s) override;
    std::optional<std::string> requestBinary(const std::string& command, std::size_t size,
                                             std::chrono::milliseconds timeout = 5s) override;

    // Stream bytes: reads until `atLeast` bytes came or the time is over.
    std::string readStream(std::size_t atLeast, std::chrono::milliseconds timeout);

private:
    bool readFrame(std::chrono::steady_clock::time_point deadline);

    int m_control = -1;
    int m_stream = -1;
    std::uint32_t m_nextId = 1;
    std::string m_received;  // bytes of frames not yet whole
    std::map<std::uint32_t, std::deque<std::string>> m_answers;
    std::deque<std::pair<std::uint32_t, std::string>> m_arrivals;
};

class PcRs232Client final : public PcLink {
public:
    // Opens the pseudo-terminal (or tty) path, raw, 8N1.
    explicit PcRs232Client(const std::string& path);
    ~PcRs232Client() override;
    PcRs232Client(const PcRs232Client&) = delete;
    PcRs232Client& operator=(const PcRs232Client&) = delete;

    bool opened() const { return m_fd >= 0; }
    bool write(const std::string& bytes);
    // Bytes up to and including the next CR LF.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = 5s);
    std::optional<std::string> readExactly(std::size_t size, std::chrono::milliseconds timeout = 5s);
    // Whatever arrives within the time.
    std::string readFor(std::chrono::milliseconds time);

    std::optional<std::string> request(const std::string& command, std::chrono::milliseconds timeout = 5s) override;
    std::optional<std::string> requestBinary(const std::string& command, std::size_t size,
                                             std::chrono::milliseconds timeout = 5s) override;

private:
    bool fill(std::chrono::steady_clock::time_point deadline);

    int m_fd = -1;
    std::string m_received;
};

// A whole screen capture: $DI0, every slice, $DI-1.
struct PcCaptureResult {
    std::uint32_t fileSize = 0, encodedSize = 0, headerSize = 0, sliceSize = 0;
    std::uint32_t slices = 0;
    std::vector<platform::COLORREF> pixels;  // 320 x 240, rows top first
};
std::optional<PcCaptureResult> fetchCapture(PcLink& link, std::string* error = nullptr);

// Where a running program's links are, from its start lines
// ("RS232 on /dev/pts/3", "USB on 127.0.0.1:4380, stream on 127.0.0.1:4381").
struct PcLinkEndpoints {
    std::string rs232Path;
    std::uint16_t usbPort = 0;
    std::uint16_t streamPort = 0;
};
std::optional<PcLinkEndpoints> findPcLinkEndpoints(const std::string& output);

}  // namespace lpmtest
