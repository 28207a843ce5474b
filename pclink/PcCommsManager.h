#pragma once
// The PC link on the Brain thread: it handles the commands of the "PC"
// thread and posts answers and stream data back to their origin.

#include <cstdint>
#include <memory>
#include <string>

#include "pclink/FromPcCommsModule.h"
#include "pclink/PcCommsManagerOutInterface.h"
#include "pclink/PcCommsModule.h"
#include "core/PcRequestOrigin.h"
#include "pclink/ToPcCommsModule.h"
#include "platform/Wait.h"

class PcCommsManager : public FromPcCommsModule::Handler {
public:
    explicit PcCommsManager(PcCommsManagerOutInterface& out);
    virtual ~PcCommsManager() = default;

    platform::Handle getEvent() { return m_module.getManagerQueueEvent(); }
    void processMessage();
    void reset();

    bool isStreaming() const { return m_streaming; }
    void setStreaming(bool on) { m_streaming = on; }
    void sendEvent();
    void sendStreamData(const std::string& text);
    void sendPassThroughResponse(const std::string& text, const PcRequestOrigin& origin);
    void sendPassThroughFailure(const PcRequestOrigin& origin);
    PcRequestOrigin currentRequest() const { return m_currentRequest; }
    void setBaudRate(std::uint32_t baud);

    PcCommsModule& module() { return m_module; }

#define LPM_PC_MANAGER_SLOT(Class, Payload) void handle(const FromPcCommsModule::Class& message) override;
    LPM_FROM_PC_COMMS_MESSAGES(LPM_PC_MANAGER_SLOT)
#undef LPM_PC_MANAGER_SLOT

private:
    void post(std::unique_ptr<ToPcCommsModule::Message> message, const PcRequestOrigin& origin);
    void linkEvent(const FromPcCommsModule::UsbAttach& message);
    void linkEvent(const FromPcCommsModule::UsbDetach& message);
    void linkEvent(const FromPcCommsModule::Message& message);

    PcCommsManagerOutInterface& m_out;
    PcRequestOrigin m_currentRequest{CommDirectUsb, 0};
    PcCommsModule m_module;
    bool m_streaming = false;
    bool m_continuousSend = false;
    bool m_pcControl = false;
    std::uint32_t m_counter = 0;
};
