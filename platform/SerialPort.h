#pragma once
// The RS232 port "COM2:": a tty set fully raw, 8N1, without any flow
// control. By default it is a new pseudo-terminal whose other end a PC
// program opens by its path (picocom, screen, pyserial); with a path it is
// that tty. One thread reads while another writes and sets the rate.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Wait.h"

namespace platform {

class SerialPort {
public:
    // An empty path opens a new pseudo-terminal. Null, last error and the
    // reason set, when the port cannot be opened or set.
    static std::unique_ptr<SerialPort> open(const std::string& path, std::uint32_t baud, std::string& error);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // What a PC program opens: the pseudo-terminal's other end, or the tty.
    const std::string& path() const { return m_path; }
    bool isPseudoTerminal() const { return m_peer >= 0; }

    // Applies at once. False, last error set, for a rate the tty refuses.
    bool setBaudRate(std::uint32_t baud);
    std::uint32_t baudRate() const { return m_baud; }

    // Signalled while received bytes wait (or the port failed: read tells).
    Waitable& readHandle() { return m_readable; }
    // What waits, at most `capacity` bytes; 0 bytes when nothing does.
    // False, last error set, when the port failed.
    bool read(char* buffer, std::size_t capacity, std::size_t& received);
    // Writes all bytes in the time the wire needs for them. Bytes that no
    // one takes in that time (a pseudo-terminal nobody has open) are lost,
    // as on a wire: `written` says how many went. False, last error set,
    // when the port failed.
    bool write(const char* data, std::size_t size, std::size_t& written);

private:
    class Readable : public Waitable {
    public:
        int waitFd() const override { return fd; }
        int fd = -1;
    };

    SerialPort(int fd, int peer, std::string path);
    bool applySettings(std::uint32_t baud);

    int m_fd;
    int m_peer;  // the pseudo-terminal's other end, kept open so that it never hangs up
    std::string m_path;
    std::uint32_t m_baud = 0;
    Readable m_readable;
};

}  // namespace platform
