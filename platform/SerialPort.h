#pragma once
// The RS232 port "COM2:": a tty set fully raw, 8N1, without any flow
// control. By default it is a new pseudo-terminal whose other end a PC
// program opens by its path (picocom, screen, pyserial); with a path it is
// that tty. One thread reads while another writes and sets the rate.
//
// Writes never wait: what is written is queued whole and goes out as the PC
// takes it. While no PC holds the pseudo-terminal open (its master sees a
// hang-up) what is written goes nowhere, as on a wire nobody listens to, and
// what the last PC left unread is thrown away, so that the next PC starts on
// fresh data.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/OutputQueue.h"
#include "platform/Wait.h"

namespace platform {

class SerialPort {
public:
    // What may wait for the PC to take it, beyond what the tty holds itself.
    static constexpr std::size_t maxWaiting = 256 * 1024;

    // An empty path opens a new pseudo-terminal. Null, last error and the
    // reason set, when the port cannot be opened or set.
    static std::unique_ptr<SerialPort> open(const std::string& path, std::uint32_t baud, std::string& error);
    // What still waits gets a short while to go out.
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // What a PC program opens: the pseudo-terminal's other end, or the tty.
    const std::string& path() const { return m_path; }
    bool isPseudoTerminal() const { return m_pseudoTerminal; }

    // Applies at once. False, last error set, for a rate the tty refuses.
    bool setBaudRate(std::uint32_t baud);
    std::uint32_t baudRate() const { return m_baud; }

    // Reading (one thread).
    // Signalled while received bytes wait, or the port failed, or the PC
    // left: read tells.
    Waitable& readHandle() { return m_readable; }
    enum class Read { bytes, noPc, failed };
    // bytes: what waits, at most `capacity` bytes, 0 when nothing does.
    // noPc: the PC left; waitForPc then. failed: last error set.
    Read read(char* buffer, std::size_t capacity, std::size_t& received);
    // After noPc: throws away what the PC left unread and waits until a PC
    // holds the line again (true) or `stop` is set (false).
    bool waitForPc(Handle stop);
    // Which PC holds the line: a new number (never 0) once the last one was
    // seen leaving, so that what is meant for it reaches no later PC. A tty's
    // far end cannot be seen: it keeps its first number.
    std::uint32_t pcSession() const { return m_pcSession; }

    // Writing (another thread).
    using Write = PortWrite;
    // Queues all the bytes when no more than `bound` bytes then wait
    // (noRoom: none of them). noPc: no PC holds the line; the bytes go
    // nowhere. failed: last error set.
    Write write(const char* data, std::size_t size, std::size_t bound = maxWaiting);
    bool hasWaiting() const;
    // Signalled while waiting bytes can move (or the PC left); then
    // sendWaiting moves them. False, last error set, when the port failed.
    Waitable& roomHandle() { return m_room; }
    bool sendWaiting();

private:
    class Readable : public Waitable {
    public:
        int waitFd() const override { return fd; }
        int fd = -1;
    };
    class Room : public Readable {
    public:
        bool waitsForRoom() const override { return true; }
    };

    SerialPort(int fd, bool pseudoTerminal, std::string path);
    bool applySettings(std::uint32_t baud);
    bool pcHoldsLine() const;
    void discardUnread();
    bool pump();

    int m_fd;
    bool m_pseudoTerminal;
    std::string m_path;
    std::uint32_t m_baud = 0;
    Readable m_readable;
    Room m_room;
    mutable std::mutex m_mutex;  // the output, and the line's state between the reader and the writer
    OutputQueue m_output;
    bool m_pcWasThere = false;  // reader: a PC held the line since the last hang-up
    std::atomic<std::uint32_t> m_pcSession{1};
};

}  // namespace platform
