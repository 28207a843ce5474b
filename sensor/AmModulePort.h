#pragma once
// What the sensor manager uses of the "AM" thread: its two queues. The
// manager normally owns an AmModule; a test hands it a port of its own to see
// every command and feed every answer without the thread.

#include <memory>

#include "platform/Wait.h"
#include "sensor/FromAmModule.h"
#include "sensor/ToAmModule.h"

class AmModulePort {
public:
    virtual void sendMessage(std::unique_ptr<ToAmModule::Message> message) = 0;
    // The same, marked for the queue as urgent: a command that opens a new session.
    virtual void sendAlertMessage(std::unique_ptr<ToAmModule::Message> message) = 0;
    // The next response, failure or stream data; empty when none waits.
    virtual std::unique_ptr<FromAmModule::Message> getMessage() = 0;
    // Signalled while getMessage has something.
    virtual platform::Handle fromModuleReadHandle() = 0;

protected:
    ~AmModulePort() = default;
};
