#pragma once
// The transport side of the PC link: the RS232 port "COM2:" and the USB
// function "PCU0:", and thread "PC", which waits on everything that can
// arrive (RS232 lines from "UartRx", USB requests, answers from the Brain,
// USB attach and detach), parses the PC's texts and sends the answers on the
// port their origin names.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/MessageQueue.h"
#include "pclink/FromPcCommsModule.h"
#include "core/PcRequestOrigin.h"
#include "pclink/ToPcCommsModule.h"
#include "pclink/UartRx.h"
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

    // Brain thread: an answer, stream text or control for thread PC.
    void post(std::unique_ptr<ToPcCommsModule::Message> message, const PcRequestOrigin& origin);
    // Signalled while readMessage has something.
    platform::Handle getManagerQueueEvent() { return m_toManagerQueue.readHandle(); }
    // The next command or link event; empty when none waits. Never waits.
    std::unique_ptr<FromPcCommsModule::Message> readMessage() { return m_toManagerQueue.read(); }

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
    void parseMessage(CommDirect commDirect, std::uint32_t requestId, const char* data, std::uint32_t size);
    void send(std::uint32_t commDirect, std::uint32_t requestId, const std::string& text);
    void sendStream(const std::string& text, std::uint32_t commDirect);

#define LPM_PC_MODULE_SLOT(Class, Payload) void handle(const ToPcCommsModule::Class& message) override;
    LPM_TO_PC_COMMS_MESSAGES(LPM_PC_MODULE_SLOT, LPM_PC_MODULE_SLOT)
#undef LPM_PC_MODULE_SLOT

    // The rate an RS232 setting stands for: one of the port's rates, else 115200.
    static std::uint32_t serialRate(std::uint32_t baud);

private:
    void threadProc();
    void openLinks();
    void serveHandle(std::uint32_t index);
    void readUsb();
    void serveInbound();
    void selectUsbIdentity();
    bool writeRs232(const std::string& text, std::size_t& sent);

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
