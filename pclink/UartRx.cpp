/*
 * Moves bytes from the serial port through a framer into a queue of complete lines, on a thread of
 * its own. The framer keeps an unfinished line across reads, so a command may arrive in pieces; it
 * is replaced when the PC leaves or an exception breaks the stream. The stop event ends the waits,
 * which lets the destructor join the thread.
 */
#include "pclink/UartRx.h"

#include <exception>

#include "core/ThreadGuard.h"
#include "pclink/DropBurst.h"
#include "platform/Debug.h"
#include "platform/LastError.h"

bool UartLineFramer::feed(char byte, std::string& line) {
    if (m_count == 0 && byte != '$') return false;
    m_buffer[m_count++] = byte;
    // Tested before the length, so a line of exactly 1024 bytes with its CR still counts. After an
    // overlong line is dropped, its remaining bytes are skipped until the next "$".
    if (byte == '\r') {
        line.assign(m_buffer, m_count);
        m_count = 0;
        return true;
    }
    if (m_count == maxLine) m_count = 0;
    return false;
}

UartRx::UartRx(platform::SerialPort* port) : m_port(port) {
    if (m_port) m_thread = core::startThread(L"UartRx", [this] { threadProc(); });
}

UartRx::~UartRx() {
    m_stop.set();
    m_thread.join();
}

void UartRx::threadProc() {
    UartLineFramer framer;
    DropBurst drops;
    bool failing = false;
    char buffer[4096];
    for (;;) {
        try {
            // Result 0 is the stop event and 1 the port; anything else is handled like a failed
            // read.
            const std::uint32_t woke = platform::waitAny({&m_stop, &m_port->readHandle()}, platform::INFINITE);
            if (woke == platform::WAIT_OBJECT_0) return;
            std::size_t received = 0;
            const platform::SerialPort::Read read = woke == platform::WAIT_OBJECT_0 + 1
                                                        ? m_port->read(buffer, sizeof buffer, received)
                                                        : platform::SerialPort::Read::failed;
            if (read == platform::SerialPort::Read::noPc) {
                // A line half sent by a PC that left is no start for the next one.
                framer = UartLineFramer();
                if (!m_port->waitForPc(&m_stop)) return;
                continue;
            }
            if (read == platform::SerialPort::Read::failed) {
                // A port that keeps failing (a tty unplugged) is tried again
                // at a calm pace, and said once.
                if (!failing) platform::debugPrint(L"(RS232) Failed LastError='%u'\r\n", platform::lastError());
                failing = true;
                // Waiting on the stop event instead of sleeping lets the destructor cut the pause
                // short. The event is manual-reset, so the wait at the loop's top sees it too.
                platform::waitOne(&m_stop, 200);
                continue;
            }
            failing = false;
            for (std::size_t i = 0; i < received; ++i) {
                std::string line;
                if (!framer.feed(buffer[i], line)) continue;
                // Checked only once a line is complete, so the framer stays in step with the bytes
                // while the queue is full.
                if (m_lines.size() >= maxWaitingLines) {
                    if (drops.dropped())
                        platform::debugPrint(L"(RS232) %u lines wait: the lines after them are dropped\r\n",
                                             static_cast<std::uint32_t>(maxWaitingLines));
                    continue;
                }
                m_lines.write(std::make_unique<Line>(Line{std::move(line), m_port->pcSession()}));
            }
        } catch (const std::exception&) {
            platform::debugPrint(L"ReadFile(RS232) \"catch\" LastError='%u'\r\n", platform::lastError());
            framer = UartLineFramer();
        }
    }
}
