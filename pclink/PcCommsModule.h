#pragma once
// The transport side of the PC link: the RS232 port "COM2:" and the USB
// function "PCU0:", and thread "PC", which waits on everything that can
// arrive (RS232 lines from "UartRx", USB requests, answers from the Brain,
// USB attach and detach), parses the PC's texts and sends the answers on the
// port their origin names.
//
// Every round serves each source that waits a bounded share, so that a
// flood on one link starves neither the other link nor the answers; each
// link has a few commands at a time waiting for the Brain, the rest wait on
// the link itself; and nothing here waits for a PC to take its answers.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/MessageQueue.h"
#include "pclink/DropBurst.h"
#include "pclink/FromPcCommsModule.h"
#include "core/PcRequestOrigin.h"
#include "pclink/ToPcCommsModule.h"
#include "pclink/UartRx.h"
#include "pclink/UsbRequestIds.h"
#include "platform/PcLinkOptions.h"
#include "platform/SerialPort.h"
#include "platform/Thread.h"
#include "platform/UsbFunction.h"
#include "platform/Wait.h"

class PcCommsModule final : public ToPcCommsModule::Handler {
public:
    // A test serves the module on its own thread (startUp, then serve).
    struct OnCallingThread {};

    // Starts thread PC on the links of platform::pcLinkOptions(), or on these.
    PcCommsModule();
    explicit PcCommsModule(const platform::PcLinkOptions& options);
    PcCommsModule(const platform::PcLinkOptions& options, OnCallingThread);
    // Stops both threads and waits for them before the queues go.
    ~PcCommsModule();
    PcCommsModule(const PcCommsModule&) = delete;
    PcCommsModule& operator=(const PcCommsModule&) = delete;

    // Commands of one link that wait for the Brain at most.
    static constexpr std::uint32_t maxWaitingPerLink = 16;

    // Brain thread: an answer, stream text or control for thread PC.
    void post(std::unique_ptr<ToPcCommsModule::Message> message, const PcRequestOrigin& origin);
    // Signalled while readMessage has something.
    platform::Handle getManagerQueueEvent() { return m_toManagerQueue.readHandle(); }
    // The next command or link event; empty when none waits. Never waits.
    std::unique_ptr<FromPcCommsModule::Message> readMessage();

    // Brain thread: waits (at most the time) until thread PC served every
    // message posted so far; false on the time-out. True at once when no
    // thread PC runs (a test serves the module itself).
    bool waitUntilServed(std::uint32_t timeoutMs);

    // Where the links are, once thread PC opened them (waits for that).
    struct Endpoints {
        std::string rs232Path;  // empty: no RS232 port
        std::uint16_t usbPort = 0;  // 0: no USB function
        std::uint16_t usbStreamPort = 0;
    };
    Endpoints endpoints();

    // Tests keep what the Brain posts instead of sending it.
    void keepMessages(bool on);
    std::vector<std::unique_ptr<ToPcCommsModule::Message>> takeKeptMessages();

    // OnCallingThread: opens the links; then one wait (at most `timeoutMs`)
    // and what it found served. False on the time-out.
    void startUp();
    bool serve(std::uint32_t timeoutMs);

    // Thread PC.
    void postToManager(std::unique_ptr<FromPcCommsModule::Message> message, const PcRequestOrigin& origin);
    // `requestId` is the USB PC's own (the command goes on with a token for
    // it), or the RS232 PC's session.
    void parseMessage(CommDirect commDirect, std::uint32_t requestId, const char* data, std::uint32_t size);
    // One answer on the wire, with the PC's own request id.
    void send(std::uint32_t commDirect, std::uint32_t requestId, const std::string& text);
    void sendStream(const std::string& text, std::uint32_t commDirect);

#define LPM_PC_MODULE_SLOT(Class, Payload) void handle(const ToPcCommsModule::Class& message) override;
    LPM_TO_PC_COMMS_MESSAGES(LPM_PC_MODULE_SLOT, LPM_PC_MODULE_SLOT)
#undef LPM_PC_MODULE_SLOT

    // The rate an RS232 setting stands for: one of the port's rates, else 115200.
    static std::uint32_t serialRate(std::uint32_t baud);

private:
    // What a handle of the wait stands for.
    enum class Source { stop, rs232Lines, usbData, inbound, attach, managerTook, usbService, rs232Room, usbRoom };

    void threadProc();
    void openLinks();
    void serveSource(Source source);
    bool linkHasRoom(std::uint32_t commDirect) const;
    bool readUsb();
    bool serveInbound();
    void selectUsbIdentity();
    // An answer of the Brain's, to the origin its command came from.
    void answer(const PcRequestOrigin& origin, const std::string& text);
    void answerWritten(std::uint32_t commDirect, platform::PortWrite written);
    bool leftTheLine(std::uint32_t pcSession, const std::string& text);

    platform::PcLinkOptions m_options;
    std::unique_ptr<platform::UsbFunction> m_usb;
    std::unique_ptr<platform::SerialPort> m_rs232;
    bool m_queueSaturated = false;
    bool m_streamSending = false;
    bool m_usbAttached = false;
    MessageQueue<ToPcCommsModule::Message> m_toModuleQueue;
    MessageQueue<FromPcCommsModule::Message> m_toManagerQueue;
    std::unique_ptr<UartRx> m_uartRx;
    platform::Event m_never{platform::Event::Reset::Manual};
    platform::Event m_stop{platform::Event::Reset::Manual};
    // Commands waiting for the Brain, by CommDirect; the Brain's read of one
    // from a full link sets the event.
    std::array<std::atomic<std::uint32_t>, 3> m_waitingFrom{};
    platform::Event m_managerTook{platform::Event::Reset::Auto};
    UsbRequestIds m_usbIds;
    std::array<DropBurst, 3> m_answerDrops;  // by CommDirect
    std::array<DropBurst, 3> m_streamDrops;
    DropBurst m_postedStreamDrops;  // Brain thread

    std::mutex m_mutex;  // guards what other threads read: the endpoints and the kept messages
    std::condition_variable m_opened;
    std::condition_variable m_servedChanged;
    std::uint64_t m_posted = 0;  // messages for thread PC so far
    std::uint64_t m_served = 0;  // of them handled or kept
    bool m_linksOpen = false;
    Endpoints m_endpoints;
    bool m_keep = false;
    std::vector<std::unique_ptr<ToPcCommsModule::Message>> m_kept;

    platform::Thread m_thread;
};
