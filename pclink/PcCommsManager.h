#pragma once
// The logic side of the PC link, on the Brain thread: it handles the
// commands that thread PC parsed, asks the Brain for what they need through
// PcCommsManagerOutInterface, and posts the answers back to the port and
// request id they came from. It keeps the PC-control (host) mode, the
// stream mode, the keypad freeze the PC asked for and the screen capture.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "core/PcRequestOrigin.h"
#include "core/Timer.h"
#include "pclink/DropBurst.h"
#include "pclink/FromPcCommsModule.h"
#include "pclink/PcCommsManagerOutInterface.h"
#include "pclink/PcCommsModule.h"
#include "pclink/ScreenCapture.h"
#include "pclink/ToPcCommsModule.h"
#include "platform/Wait.h"

class PcCommsManager final : public FromPcCommsModule::Handler {
public:
    // The version that VE and VF report, in hundredths.
    static constexpr int softwareVersion = 156;
    // Module words forwarded and not answered yet, at most: the module
    // answers one at a time, and a PC that sends faster has the words beyond
    // answered "?ANALOG MODULE ERROR" at once rather than queued without end.
    static constexpr std::size_t maxForwardsWaiting = 64;
    // A forwarded word without an answer after this long (the module was
    // off) no longer counts.
    static constexpr std::uint32_t forwardAnswerMs = 5000;

    explicit PcCommsManager(PcCommsManagerOutInterface& out);
    // Tests: the module is served by the test's own thread.
    PcCommsManager(PcCommsManagerOutInterface& out, const platform::PcLinkOptions& options,
                   PcCommsModule::OnCallingThread);
    ~PcCommsManager();
    PcCommsManager(const PcCommsManager&) = delete;
    PcCommsManager& operator=(const PcCommsManager&) = delete;

    platform::Handle getEvent() { return m_pcCommsModule.getManagerQueueEvent(); }
    // Handles at most one waiting command or link event.
    void processMessage();
    // The application restarts in place: the modes end, the capture goes.
    void reset();

    bool isStreaming() const { return m_streaming; }
    void setStreaming(bool on) { m_streaming = on; }
    bool isHostMode() const { return m_hostMode; }
    PcRequestOrigin currentRequest() const { return m_currentRequest; }
    void setBaudRate(std::uint32_t baud);
    void sendPassThroughResponse(const std::string& text, const PcRequestOrigin& origin);
    void sendPassThroughFailure(const PcRequestOrigin& origin);
    void sendEvent();
    void sendStreamData(const std::string& text);

    PcCommsModule& module() { return m_pcCommsModule; }

#define LPM_PC_MANAGER_SLOT(Class, Payload) void handle(const FromPcCommsModule::Class& message) override;
    LPM_FROM_PC_COMMS_MESSAGES(LPM_PC_MANAGER_SLOT)
#undef LPM_PC_MANAGER_SLOT

private:
    void post(std::unique_ptr<ToPcCommsModule::Message> message, const PcRequestOrigin& origin);
    template <typename Reply, typename... Args>
    void reply(const PcRequestOrigin& origin, Args&&... args) {
        post(std::make_unique<Reply>(std::forward<Args>(args)...), origin);
    }
    // A plain answer text.
    void answer(const std::string& text, const PcRequestOrigin& origin);
    // An analog-module command; its answer comes back as a pass-through one.
    void forward(const std::string& text, const PcRequestOrigin& origin);
    void exitFromStreamMode();
    void ReconnectUSB();
    void answerMeasuringMode(int value, const PcRequestOrigin& origin);
    void localWord(std::size_t index, const PcRequestOrigin& origin);
    // Before an effect that may end this process: every answer posted so
    // far has gone out (a bounded wait).
    void waitUntilAnswersSent();

    PcCommsManagerOutInterface& m_out;
    PcRequestOrigin m_currentRequest{CommDirectUsb, 0};
    PcCommsModule m_pcCommsModule;
    bool m_hostMode = false;
    bool m_streaming = false;
    bool m_keypadFrozen = false;
    std::uint32_t m_memoryAtStart;
    Timer m_shutdownTimer;
    Timer m_powerCycleTimer;
    std::unique_ptr<ScreenCapture> m_screenCapture;
    std::deque<std::uint32_t> m_forwardsWaiting;  // the tick each went at
    DropBurst m_refusedForwards;
};
