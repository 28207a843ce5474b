#include "pclink/PcCommsModule.h"

#include <chrono>

#include "core/ConfigurationManager.h"
#include "core/Failure.h"
#include "core/StringUtil.h"
#include "core/ThreadGuard.h"
#include "pclink/PcCommands.h"
#include "pclink/PcResponses.h"
#include "platform/Debug.h"
#include "platform/LastError.h"
#include "platform/Trap.h"

namespace {

// At this many answers waiting after a read the queue counts as saturated,
// and stream text gives way until it is empty again.
constexpr std::size_t saturatedAt = 20;
// The text part of a USB frame.
constexpr std::size_t maxUsbText = platform::UsbFunction::maxFrame - 4;

// The order of the wait: the lowest signalled index is served first.
enum WaitIndex : std::uint32_t { stopIndex, rs232Index, usbDataIndex, inboundIndex, attachIndex, serviceIndex };

std::uint32_t littleEndian(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

}  // namespace

PcCommsModule::PcCommsModule() : PcCommsModule(platform::pcLinkOptions()) {}

PcCommsModule::PcCommsModule(const platform::PcLinkOptions& options) : m_options(options) {
    m_thread = core::startThread(L"PC", [this] { threadProc(); });
}

PcCommsModule::PcCommsModule(const platform::PcLinkOptions& options, OnCallingThread) : m_options(options) {}

PcCommsModule::~PcCommsModule() {
    m_stop.set();
    m_thread.join();
}

std::uint32_t PcCommsModule::serialRate(std::uint32_t baud) {
    switch (baud) {
    case 4800:
    case 9600:
    case 19200:
    case 38400:
    case 57600:
        return baud;
    default:
        return 115200;
    }
}

void PcCommsModule::post(std::unique_ptr<ToPcCommsModule::Message> message, const PcRequestOrigin& origin) {
    message->origin = origin;
    {
        std::lock_guard lock(m_mutex);
        ++m_posted;
    }
    m_toModuleQueue.write(message);
}

bool PcCommsModule::waitUntilServed(std::uint32_t timeoutMs) {
    if (!m_thread.joinable()) return true;
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_posted;
    return m_servedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [this, target] { return m_served >= target; });
}

void PcCommsModule::postToManager(std::unique_ptr<FromPcCommsModule::Message> message,
                                  const PcRequestOrigin& origin) {
    message->origin = origin;
    m_toManagerQueue.write(message);
}

PcCommsModule::Endpoints PcCommsModule::endpoints() {
    std::unique_lock lock(m_mutex);
    m_opened.wait_for(lock, std::chrono::seconds(10), [this] { return m_linksOpen; });
    return m_endpoints;
}

void PcCommsModule::keepMessages(bool on) {
    std::lock_guard lock(m_mutex);
    m_keep = on;
}

std::vector<std::unique_ptr<ToPcCommsModule::Message>> PcCommsModule::takeKeptMessages() {
    std::lock_guard lock(m_mutex);
    return std::move(m_kept);
}

void PcCommsModule::threadProc() {
    openLinks();
    while (!m_stop.isSet()) serve(platform::INFINITE);
}

void PcCommsModule::startUp() { openLinks(); }

void PcCommsModule::openLinks() {
    Endpoints endpoints;
    std::string error;
    // A USB port already taken (a second instrument on this host) leaves the
    // instrument on RS232 alone rather than without any PC link.
    m_usb = platform::UsbFunction::open(m_options.usbPort, error);
    if (m_usb) {
        endpoints.usbPort = m_usb->controlPort();
        endpoints.usbStreamPort = m_usb->streamPort();
        platform::announcePcLink("USB on 127.0.0.1:" + std::to_string(endpoints.usbPort) + ", stream on 127.0.0.1:" +
                                 std::to_string(endpoints.usbStreamPort));
    } else {
        platform::announcePcLink("USB is not available: " + error);
    }

    m_rs232 = platform::SerialPort::open(m_options.rs232Path, serialRate(ConfigurationManager::baudRate()), error);
    if (m_rs232) {
        endpoints.rs232Path = m_rs232->path();
        platform::announcePcLink("RS232 on " + endpoints.rs232Path);
    } else {
        platform::debugPrint(L"SetCommStateFAILED: GetLastError() == %u\r\n", platform::lastError());
        platform::announcePcLink("RS232 is not available: " + error);
        platform::debugPrint(L"\r\nCOM PORT - RS232 is not Established. GetLastError() == %u\r\n",
                             platform::lastError());
    }
    m_uartRx = std::make_unique<UartRx>(m_rs232.get());
    selectUsbIdentity();
    {
        std::lock_guard lock(m_mutex);
        m_endpoints = endpoints;
        m_linksOpen = true;
    }
    m_opened.notify_all();
}

// The identity the USB function shows the PC: a host sees none here, so
// only the lines remain.
void PcCommsModule::selectUsbIdentity() {
    if (platform::isDebuggerAttached())
        platform::debugPrint(L"Running under debugger - not setting USB to Vantorel\r\n");
    else
        platform::debugPrint(L"Setting USB to Orvandelis\r\n");
}

bool PcCommsModule::serve(std::uint32_t timeoutMs) {
    std::vector<platform::Handle> handles = {
        &m_stop,
        m_rs232 ? m_uartRx->lines().readHandle() : &m_never,
        m_usb ? &m_usb->dataEvent() : &m_never,
        m_toModuleQueue.readHandle(),
        !m_usb ? &m_never : m_usbAttached ? &m_usb->detachEvent() : &m_usb->attachEvent(),
    };
    if (m_usb)
        for (platform::Handle h : m_usb->serviceHandles()) handles.push_back(h);
    const std::uint32_t woke = VERIFY_WAIT_RESULT(platform::waitAny(handles, timeoutMs));
    if (woke == platform::WAIT_TIMEOUT) return false;
    serveHandle(woke - platform::WAIT_OBJECT_0);
    return true;
}

void PcCommsModule::serveHandle(std::uint32_t index) {
    switch (index) {
    case stopIndex:
        break;
    case rs232Index:
        while (std::unique_ptr<std::string> line = m_uartRx->lines().read())
            parseMessage(CommDirectRs232, 0, line->data(), static_cast<std::uint32_t>(line->size()));
        break;
    case usbDataIndex:
        readUsb();
        break;
    case inboundIndex:
        serveInbound();
        break;
    case attachIndex:
        if (!m_usbAttached) {
            if (!m_usb->attach()) break;
            m_usbAttached = true;
            postToManager(std::make_unique<FromPcCommsModule::UsbAttach>(), PcRequestOrigin{0, 0});
        } else {
            m_usbAttached = false;
            postToManager(std::make_unique<FromPcCommsModule::UsbDetach>(), PcRequestOrigin{0, 0});
        }
        break;
    default:
        m_usb->service();
        break;
    }
}

void PcCommsModule::readUsb() {
    char message[platform::UsbFunction::maxFrame];
    std::size_t readSize = 0;
    // A PC gone mid-frame is a detach (its event is set), never a halt.
    if (m_usb->read(message, sizeof message, readSize) != platform::UsbFunction::Read::Frame) return;
    // A request id alone, or less, carries no text.
    if (readSize < 5) return;
    parseMessage(CommDirectUsb, littleEndian(message), message + 4, static_cast<std::uint32_t>(readSize - 4));
}

void PcCommsModule::serveInbound() {
    std::unique_ptr<ToPcCommsModule::Message> message = m_toModuleQueue.read();
    if (!message) return;
    const std::size_t waiting = m_toModuleQueue.size();
    if (waiting >= saturatedAt) {
        if (!m_queueSaturated)
            platform::debugPrint(L"Queue Saturated = %u'\r\n", static_cast<std::uint32_t>(waiting));
        m_queueSaturated = true;
    } else if (waiting == 0) {
        m_queueSaturated = false;
    }
    bool kept = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_keep) {
            m_kept.push_back(std::move(message));
            kept = true;
        }
    }
    if (!kept) message->accept(*this);
    {
        std::lock_guard lock(m_mutex);
        ++m_served;
    }
    m_servedChanged.notify_all();
}

void PcCommsModule::parseMessage(CommDirect commDirect, std::uint32_t requestId, const char* data,
                                 std::uint32_t size) {
    CHECK_CONDITION(size != 0);
    const std::string_view text(data, size);
    platform::debugPrint(L"Received from pc '%hs'\r\n", StringUtil::printable(text));
    PcCommands::Parsed parsed = PcCommands::parse(text);
    if (parsed.message)
        postToManager(std::move(parsed.message), PcRequestOrigin{commDirect, requestId});
    else
        send(commDirect, requestId, parsed.answer);
}

void PcCommsModule::send(std::uint32_t commDirect, std::uint32_t requestId, const std::string& answer) {
    std::string text = answer + "\n";
    if (commDirect == CommDirectRs232) {
        text.back() = '\r';
        text += '\n';
        platform::debugPrint(L"Sending to pc (RS232) %d '%hs'\r\n", static_cast<int>(text.size()),
                             StringUtil::printable(text));
        std::size_t sent = 0;
        if (!m_rs232) {
            platform::setLastError(platform::ERROR_INVALID_HANDLE);
            platform::debugPrint(L"Sending to pc FAILED with error %u\r\n", platform::lastError());
        } else if (!m_rs232->write(text.data(), text.size(), sent)) {
            platform::debugPrint(L"Sending to pc FAILED with error %u\r\n", platform::lastError());
        } else if (sent != text.size()) {
            platform::debugPrint(L"Sending to pc FAILED size %u sent %u\r\n", static_cast<std::uint32_t>(text.size()),
                                 static_cast<std::uint32_t>(sent));
        }
    } else if (commDirect == CommDirectUsb) {
        if (!m_usbAttached) {
            platform::debugPrint(L"Not sending to pc (no USB attached) %d '%hs'\r\n", static_cast<int>(text.size()),
                                 StringUtil::printable(text));
            return;
        }
        if (text.size() > maxUsbText) {
            // The frame holds 1024 bytes of text; the PC gets the start of it.
            platform::debugPrint(L"Answer of %u bytes shortened to %u for USB\r\n",
                                 static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(maxUsbText));
            text.resize(maxUsbText);
        }
        platform::debugPrint(L"Sending to pc (USB) %d '%hs'\r\n", static_cast<int>(text.size()),
                             StringUtil::printable(text));
        std::string frame(4, '\0');
        for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>(requestId >> (8 * i));
        frame += text;
        if (!m_usb->write(frame.data(), frame.size()))
            platform::debugPrint(L"Sending to pc FAILED with error %u\r\n", platform::lastError());
    } else {
        platform::debugPrint(L"Unknown CommDirect type: %u", commDirect);
    }
}

bool PcCommsModule::writeRs232(const std::string& text, std::size_t& sent) {
    sent = 0;
    if (!m_rs232) {
        platform::setLastError(platform::ERROR_INVALID_HANDLE);
        return false;
    }
    return m_rs232->write(text.data(), text.size(), sent);
}

void PcCommsModule::sendStream(const std::string& text, std::uint32_t commDirect) {
    // Nothing to send is no reason to stop the link.
    if (text.empty()) return;
    if (commDirect == CommDirectUsb) {
        if (!m_usbAttached) return;
        std::size_t written = 0;
        if (!m_usb->writeStream(text.data(), text.size(), written))
            platform::debugPrint(L"Sending to pc stream FAILED with error %u\r\n", platform::lastError());
        else if (written != text.size())
            platform::debugPrint(L"Sending to pc stream FAILED size %u sent %u\r\n",
                                 static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(written));
    } else if (commDirect == CommDirectRs232) {
        std::string wire;
        wire.reserve(text.size() + 8);
        for (char c : text) {
            if (c == '\n') wire += '\r';
            wire += c;
        }
        // The last LF makes way for the port's CR LF (a line ending in LF
        // goes out as CR CR LF); a text without LF at its end keeps every byte.
        if (wire.back() == '\n') wire.pop_back();
        wire += "\r\n";
        std::size_t sent = 0;
        if (!writeRs232(wire, sent))
            platform::debugPrint(L"Sending to pc stream FAILED with error %u\r\n", platform::lastError());
        else if (sent != wire.size())
            platform::debugPrint(L"Sending to pc stream FAILED size %u sent %u\r\n",
                                 static_cast<std::uint32_t>(wire.size()), static_cast<std::uint32_t>(sent));
    } else {
        platform::debugPrint(L"Unknown CommDirect type: %u", commDirect);
    }
}

void PcCommsModule::handle(const ToPcCommsModule::CsModeChanged& message) { m_streamSending = message.on; }

void PcCommsModule::handle(const ToPcCommsModule::ReconnectUSB&) {
    if (platform::isDebuggerAttached())
        platform::debugPrint(L"Running under debugger under ACTIVESYNC\r\n");
    else
        platform::debugPrint(L"Rconnect USB to Vantorel\r\n");
}

void PcCommsModule::handle(const ToPcCommsModule::SetBaudRate& message) {
    if (m_rs232) m_rs232->setBaudRate(serialRate(message.baud));
}

void PcCommsModule::handle(const ToPcCommsModule::Stream& message) {
    if (!m_queueSaturated && m_streamSending) sendStream(message.text, message.origin.port);
}

#define LPM_PC_MODULE_REPLY(Class, Payload)                             \
    void PcCommsModule::handle(const ToPcCommsModule::Class& message) { \
        send(message.origin.port, message.origin.requestId, PcResponses::format(message)); \
    }
LPM_TO_PC_COMMS_MESSAGES(LPM_PC_IGNORE_CONTROL, LPM_PC_MODULE_REPLY)
#undef LPM_PC_MODULE_REPLY
