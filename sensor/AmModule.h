#pragma once
// The transport of the sensor link: the "AM" thread, the only user of the
// analog-module driver "ANM0:". For each command from the sensor manager it
// runs one text transaction with the module and posts the response or a
// failure; between commands it reads the module's stream and posts it. The
// driver's streaming is off while a command runs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/MessageQueue.h"
#include "platform/AnmDriver.h"
#include "platform/Thread.h"
#include "platform/Wait.h"
#include "sensor/AmModulePort.h"
#include "sensor/FromAmModule.h"
#include "sensor/ToAmModule.h"

class AmModule final : public ToAmModule::Handler, public AmModulePort {
public:
    // Starts the "AM" thread.
    AmModule();
    // Stops the thread and waits for it before the queues go.
    ~AmModule();
    AmModule(const AmModule&) = delete;
    AmModule& operator=(const AmModule&) = delete;

    // Brain thread.
    void sendMessage(std::unique_ptr<ToAmModule::Message> message) override;
    // The same, marked for the queue as urgent: a command that opens a new session.
    void sendAlertMessage(std::unique_ptr<ToAmModule::Message> message) override;
    // The next response, failure or stream data; empty when none waits.
    std::unique_ptr<FromAmModule::Message> getMessage() override;
    // Signalled while getMessage has something.
    platform::Handle fromModuleReadHandle() override { return m_fromModuleMessageQueue.readHandle(); }

    // AM thread: one handler per command.
#define LPM_AM_MODULE_SLOT(Class, ...) void handle(const ToAmModule::Class& message) override;
    LPM_TO_AM_MODULE_MESSAGES(LPM_AM_MODULE_SLOT, LPM_AM_MODULE_SLOT)
#undef LPM_AM_MODULE_SLOT

private:
    class CommandScope;

    void threadProc();
    void run();
    void readStream();
    void post(std::unique_ptr<FromAmModule::Message> message);

    bool transact(const std::string& command, std::string& reply);
    bool sendCommand(const std::string& text, std::string& reply);
    // 0 success, 1 no answer after 3 tries, 2 bad reply.
    template <typename Word>
    int transactWithRetry(const typename Word::Parameters& parameters, typename Word::Result& result);
    template <typename Word, typename Response, typename FollowUp>
    void runCommand(const ToAmModule::Message& command, const typename Word::Parameters& parameters,
                    const FollowUp& followUp);
    void runFollowUp(const std::optional<DeviceCommand::Hc::Parameters>& save);
    void runFollowUp(const std::optional<DeviceCommand::Ic::Parameters>& save);
    void beginCommand();
    void endCommand();
    void queryErrorFlags();
    // Milliseconds until the next flag query may run (0: now).
    std::uint32_t flagQueryWait() const;
    void flagQueryDone(bool answered);
    bool stopping() const;
    void setStreaming(bool on);
    void powerEnable(bool on);

    MessageQueue<ToAmModule::Message> m_toModuleMessageQueue;
    MessageQueue<FromAmModule::Message> m_fromModuleMessageQueue;
    platform::Thread m_thread;
    anm::DriverHandle m_analogModule;
    const char m_expectedTag = '@';
    std::vector<platform::Handle> m_eventHandles;
    std::uint32_t m_commandNesting = 0;
    bool m_defaultStreamMode = true;
    bool m_pcControlMode = false;
    bool m_pcContinuousSendMode = false;
    bool m_streamDataToManager = false;
    std::uint32_t m_streamSessionId = 0;
    Clock m_clock;
    // The error-flag query runs inside another transaction at most one deep.
    bool m_queryingErrorFlags = false;
    std::optional<std::uint32_t> m_nextFlagQueryAt;  // tick before which no flag query runs
    std::uint32_t m_flagQueryWindowStart = 0;
    std::uint32_t m_flagQueriesInWindow = 0;
    bool m_flagQueryOwed = false;  // a tagged answer met while queries pause
    platform::Event m_stop{platform::Event::Reset::Manual};
};
