#include "pclink/UartRx.h"

#include <exception>

#include "core/ThreadGuard.h"
#include "platform/Debug.h"
#include "platform/LastError.h"

bool UartLineFramer::feed(char byte, std::string& line) {
    if (m_count == 0 && byte != '$') return false;
    m_buffer[m_count++] = byte;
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
    bool failing = false;
    char buffer[256];
    for (;;) {
        try {
            const std::uint32_t woke = platform::waitAny({&m_stop, &m_port->readHandle()}, platform::INFINITE);
            if (woke == platform::WAIT_OBJECT_0) return;
            std::size_t received = 0;
            if (woke != platform::WAIT_OBJECT_0 + 1 || !m_port->read(buffer, sizeof buffer, received)) {
                // A port that keeps failing (a tty unplugged) is tried again
                // at a calm pace, and said once.
                if (!failing) platform::debugPrint(L"(RS232) Failed LastError='%u'\r\n", platform::lastError());
                failing = true;
                platform::waitOne(&m_stop, 200);
                continue;
            }
            failing = false;
            for (std::size_t i = 0; i < received; ++i) {
                std::string line;
                if (framer.feed(buffer[i], line)) m_lines.write(std::make_unique<std::string>(std::move(line)));
            }
        } catch (const std::exception&) {
            platform::debugPrint(L"ReadFile(RS232) \"catch\" LastError='%u'\r\n", platform::lastError());
            framer = UartLineFramer();
        }
    }
}
