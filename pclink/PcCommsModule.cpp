#include "pclink/PcCommsModule.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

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
// Stream text the Brain posts while this many messages wait is dropped at
// once: it is the one thing the Brain makes without a PC asking. (Answers
// are bounded by the commands each link may have waiting.)
constexpr std::size_t maxWaitingWithStream = 256;
// The text part of a USB frame.
constexpr std::size_t maxUsbText = platform::UsbFunction::maxFrame - 4;
// What one round serves at most of each source that waits.
constexpr int linesPerRound = 16;
constexpr int framesPerRound = 16;
constexpr int messagesPerRound = 32;
// Stream text goes to a port only while less than this waits there for
// the PC, so that the answers keep their room.
constexpr std::size_t streamRoom = 16 * 1024;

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
    if (m_toModuleQueue.size() >= maxWaitingWithStream &&
        dynamic_cast<const ToPcCommsModule::Stream*>(message.get())) {
        if (m_postedStreamDrops.dropped())
            platform::debugPrint(L"%u messages wait for thread PC: stream text is dropped\r\n",
                                 static_cast<std::uint32_t>(m_toModuleQueue.size()));
        return;
    }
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
    if (origin.port == CommDirectUsb || origin.port == CommDirectRs232) ++m_waitingFrom[origin.port];
    m_toManagerQueue.write(message);
}

std::unique_ptr<FromPcCommsModule::Message> PcCommsModule::readMessage() {
    std::unique_ptr<FromPcCommsModule::Message> message = m_toManagerQueue.read();
    if (message && (message->origin.port == CommDirectUsb || message->origin.port == CommDirectRs232) &&
        m_waitingFrom[message->origin.port].fetch_sub(1) >= maxWaitingPerLink)
        m_managerTook.set();
    return message;
}

bool PcCommsModule::linkHasRoom(std::uint32_t commDirect) const {
    return m_waitingFrom[commDirect].load() < maxWaitingPerLink;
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
    std::vector<platform::Handle> handles;
    std::vector<Source> sources;
    auto add = [&](platform::Handle handle, Source source) {
        handles.push_back(handle);
        sources.push_back(source);
    };
    add(&m_stop, Source::stop);
    // A link with its share of commands waiting for the Brain is not read
    // until the Brain took one: its PC's texts wait on the link meanwhile.
    const bool rs232Room = linkHasRoom(CommDirectRs232), usbRoom = linkHasRoom(CommDirectUsb);
    if (m_rs232 && rs232Room) add(m_uartRx->lines().readHandle(), Source::rs232Lines);
    if (m_usb && usbRoom) add(&m_usb->dataEvent(), Source::usbData);
    add(m_toModuleQueue.readHandle(), Source::inbound);
    if (m_usb) add(m_usbAttached ? &m_usb->detachEvent() : &m_usb->attachEvent(), Source::attach);
    if (!rs232Room || !usbRoom) add(&m_managerTook, Source::managerTook);
    if (m_usb) {
        for (platform::Handle h : m_usb->serviceHandles()) add(h, Source::usbService);
        for (platform::Handle h : m_usb->roomHandles()) add(h, Source::usbRoom);
        // A PC that takes none of its answers is let go in time.
        if (!m_usb->roomHandles().empty()) timeoutMs = std::min(timeoutMs, m_usb->msUntilStalled());
    }
    if (m_rs232 && m_rs232->hasWaiting()) add(&m_rs232->roomHandle(), Source::rs232Room);

    std::uint64_t signalled = 0;
    const std::uint32_t woke = VERIFY_WAIT_RESULT(platform::waitAny(handles, timeoutMs, signalled));
    if (woke == platform::WAIT_TIMEOUT) {
        if (m_usb) m_usb->sendWaiting();
        return false;
    }
    bool usbServiced = false;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (!(signalled >> i & 1)) continue;
        // The housekeeping of the USB listeners is one call for all its handles.
        if (sources[i] == Source::usbService || sources[i] == Source::usbRoom) {
            if (std::exchange(usbServiced, true)) continue;
        }
        serveSource(sources[i]);
        if (sources[i] == Source::stop) break;
    }
    return true;
}

void PcCommsModule::serveSource(Source source) {
    switch (source) {
    case Source::stop:
    case Source::managerTook:
        break;
    case Source::rs232Lines:
        for (int i = 0; i < linesPerRound && linkHasRoom(CommDirectRs232); ++i) {
            std::unique_ptr<UartRx::Line> line = m_uartRx->lines().read();
            if (!line) break;
            // The PC's session stands in the request id, which RS232 does not have.
            parseMessage(CommDirectRs232, line->pcSession, line->text.data(),
                         static_cast<std::uint32_t>(line->text.size()));
        }
        break;
    case Source::usbData:
        for (int i = 0; i < framesPerRound && linkHasRoom(CommDirectUsb) && readUsb(); ++i) {
        }
        break;
    case Source::inbound:
        for (int i = 0; i < messagesPerRound && serveInbound(); ++i) {
        }
        break;
    case Source::attach:
        if (!m_usbAttached) {
            if (!m_usb->attach()) break;
            m_usbAttached = true;
            m_usbIds.newConnection();
            postToManager(std::make_unique<FromPcCommsModule::UsbAttach>(), PcRequestOrigin{0, 0});
        } else {
            m_usbAttached = false;
            postToManager(std::make_unique<FromPcCommsModule::UsbDetach>(), PcRequestOrigin{0, 0});
        }
        break;
    case Source::usbService:
    case Source::usbRoom:
        m_usb->service();
        m_usb->sendWaiting();
        break;
    case Source::rs232Room:
        if (!m_rs232->sendWaiting())
            platform::debugPrint(L"Sending to pc FAILED with error %u\r\n", platform::lastError());
        break;
    }
}

// True when a frame was taken (whole or not worth a text).
bool PcCommsModule::readUsb() {
    char message[platform::UsbFunction::maxFrame];
    std::size_t readSize = 0;
    // A PC gone mid-frame is a detach (its event is set), never a halt.
    if (m_usb->read(message, sizeof message, readSize) != platform::UsbFunction::Read::Frame) return false;
    // A request id alone, or less, carries no text.
    if (readSize < 5) return true;
    parseMessage(CommDirectUsb, littleEndian(message), message + 4, static_cast<std::uint32_t>(readSize - 4));
    return true;
}

// True when there was a message.
bool PcCommsModule::serveInbound() {
    std::unique_ptr<ToPcCommsModule::Message> message = m_toModuleQueue.read();
    if (!message) return false;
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
    return true;
}

void PcCommsModule::parseMessage(CommDirect commDirect, std::uint32_t requestId, const char* data,
                                 std::uint32_t size) {
    CHECK_CONDITION(size != 0);
    const std::string_view text(data, size);
    platform::debugPrint(L"Received from pc '%hs'\r\n", StringUtil::printable(text));
    PcCommands::Parsed parsed = PcCommands::parse(text);
    if (!parsed.message) {
        if (commDirect == CommDirectUsb || !leftTheLine(requestId, parsed.answer)) send(commDirect, requestId, parsed.answer);
        return;
    }
    // Its answer finds the PC's id again only while this PC is attached.
    const std::uint32_t id = commDirect == CommDirectUsb ? m_usbIds.admit(requestId) : requestId;
    postToManager(std::move(parsed.message), PcRequestOrigin{commDirect, id});
}

void PcCommsModule::answer(const PcRequestOrigin& origin, const std::string& text) {
    if (origin.port == CommDirectUsb && m_usbAttached) {
        const std::optional<std::uint32_t> id = m_usbIds.requestId(origin.requestId);
        if (!id) {
            platform::debugPrint(L"Not sending to pc (asked by an earlier USB connection) %d '%hs'\r\n",
                                 static_cast<int>(text.size() + 1), StringUtil::printable(text + "\n"));
            return;
        }
        send(CommDirectUsb, *id, text);
        return;
    }
    if (origin.port == CommDirectRs232 && leftTheLine(origin.requestId, text)) return;
    send(origin.port, origin.requestId, text);
}

// An answer to a PC that has since left the RS232 line; session 0 is the
// line itself, whoever holds it.
bool PcCommsModule::leftTheLine(std::uint32_t pcSession, const std::string& text) {
    if (pcSession == 0 || !m_rs232 || pcSession == m_rs232->pcSession()) return false;
    platform::debugPrint(L"Not sending to pc (asked by a PC that left the RS232 line) %d '%hs'\r\n",
                         static_cast<int>(text.size() + 2), StringUtil::printable(text + "\r\n"));
    return true;
}

void PcCommsModule::send(std::uint32_t commDirect, std::uint32_t requestId, const std::string& answer) {
    std::string text = answer + "\n";
    if (commDirect == CommDirectRs232) {
        text.back() = '\r';
        text += '\n';
        platform::debugPrint(L"Sending to pc (RS232) %d '%hs'\r\n", static_cast<int>(text.size()),
                             StringUtil::printable(text));
        if (!m_rs232) {
            platform::setLastError(platform::ERROR_INVALID_HANDLE);
            platform::debugPrint(L"Sending to pc FAILED with error %u\r\n", platform::lastError());
            return;
        }
        // Without a PC on the line the answer goes to no one, as on a wire.
        const platform::PortWrite written = m_rs232->write(text.data(), text.size());
        answerWritten(CommDirectRs232, written == platform::PortWrite::noPc ? platform::PortWrite::queued : written);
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
        answerWritten(CommDirectUsb, m_usb->write(frame.data(), frame.size()));
    } else {
        platform::debugPrint(L"Unknown CommDirect type: %u", commDirect);
    }
}

void PcCommsModule::answerWritten(std::uint32_t commDirect, platform::PortWrite written) {
    switch (written) {
    case platform::PortWrite::queued:
        break;
    case platform::PortWrite::noRoom:
        if (m_answerDrops[commDirect].dropped())
            platform::debugPrint(L"The %hs PC takes no answers: answers are dropped until it does\r\n",
                                 commDirect == CommDirectUsb ? "USB" : "RS232");
        break;
    case platform::PortWrite::noPc:
    case platform::PortWrite::failed:
        platform::debugPrint(L"Sending to pc FAILED with error %u\r\n", platform::lastError());
        break;
    }
}

void PcCommsModule::sendStream(const std::string& text, std::uint32_t commDirect) {
    // Nothing to send is no reason to stop the link.
    if (text.empty()) return;
    // Stream text that has no room is the one thing shed: whole lines, said
    // once a burst.
    auto shed = [this](std::uint32_t port, bool dropped) {
        if (dropped && m_streamDrops[port].dropped()) {
            platform::debugPrint(L"The %hs PC takes the stream slower than it comes: stream text is dropped\r\n",
                                 port == CommDirectUsb ? "USB" : "RS232");
        }
    };
    if (commDirect == CommDirectUsb) {
        if (!m_usbAttached) return;
        // Nothing goes without a stream client.
        shed(CommDirectUsb,
             m_usb->writeStream(text.data(), text.size(), streamRoom) == platform::PortWrite::noRoom);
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
        if (!m_rs232) {
            platform::setLastError(platform::ERROR_INVALID_HANDLE);
            platform::debugPrint(L"Sending to pc stream FAILED with error %u\r\n", platform::lastError());
            return;
        }
        const platform::PortWrite written = m_rs232->write(wire.data(), wire.size(), streamRoom);
        if (written == platform::PortWrite::failed)
            platform::debugPrint(L"Sending to pc stream FAILED with error %u\r\n", platform::lastError());
        else
            shed(CommDirectRs232, written == platform::PortWrite::noRoom);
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
        answer(message.origin, PcResponses::format(message));           \
    }
LPM_TO_PC_COMMS_MESSAGES(LPM_PC_IGNORE_CONTROL, LPM_PC_MODULE_REPLY)
#undef LPM_PC_MODULE_REPLY
