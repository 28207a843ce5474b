#pragma once
// The "UartRx" thread: it reads the RS232 port and cuts what arrives into
// command lines, each from a "$" up to and including the first CR after it,
// for thread PC. A PC that sends faster than thread PC takes the lines has
// what goes beyond maxWaitingLines dropped, as a wire without flow control
// would.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/MessageQueue.h"
#include "platform/SerialPort.h"
#include "platform/Thread.h"
#include "platform/Wait.h"

// The cutting, byte by byte: bytes before a "$" are dropped, and a line that
// reaches 1024 bytes without a CR is dropped whole, without an answer.
class UartLineFramer {
public:
    static constexpr std::size_t maxLine = 1024;

    // True when the byte ended a line; `line` then holds it, CR included.
    bool feed(char byte, std::string& line);

private:
    char m_buffer[maxLine] = {};
    std::size_t m_count = 0;
};

class UartRx {
public:
    static constexpr std::size_t maxWaitingLines = 1024;

    struct Line {
        std::string text;  // from "$" to CR
        std::uint32_t pcSession = 0;  // of the PC that sent it (SerialPort::pcSession)
    };

    // Starts the thread when there is a port (not owned; it outlives this).
    explicit UartRx(platform::SerialPort* port);
    // Stops the thread and waits for it; lines still waiting are deleted.
    ~UartRx();
    UartRx(const UartRx&) = delete;
    UartRx& operator=(const UartRx&) = delete;

    MessageQueue<Line>& lines() { return m_lines; }

private:
    void threadProc();

    MessageQueue<Line> m_lines;
    platform::SerialPort* m_port;
    platform::Event m_stop{platform::Event::Reset::Manual};
    platform::Thread m_thread;
};
