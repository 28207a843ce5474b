#pragma once
// Commands from the sensor manager to the "AM" thread. Each class carries its
// payload as a base, so a handler reads `command.value`, `command.on` and so
// on. Every constructor leaves the header at 0; the sender fills it.

#include <cstdint>
#include <string>
#include <utility>

#include "sensor/AmMessageTables.h"
#include "sensor/DeviceCommands.h"

namespace ToAmModule {

class Handler;

class Message {
public:
    virtual ~Message() = default;
    virtual void accept(Handler& handler) const = 0;

    std::uint32_t sessionId = 0;
    std::uint32_t originPort = 0;     // the PC request a pass-through command answers
    std::uint32_t originRequest = 0;

protected:
    Message() = default;
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
};

// Payloads of the commands that run no transaction.
struct NoPayload {};
struct Flag {
    bool on = false;
};
struct StreamSession {
    std::uint32_t streamSessionId = 0;
};
struct PassThroughText {
    std::string text;  // sent as it stands: the PC supplies "$" and the line end
};
// "DC" asks one of two date pairs: 0 the instrument's, 1 the sensor's.
struct Dc0Parameters : DeviceCommand::IntParameter {
    Dc0Parameters() : IntParameter{0} {}
};
struct Dc1Parameters : DeviceCommand::IntParameter {
    Dc1Parameters() : IntParameter{1} {}
};

#define LPM_TO_AM_CLASS(Class, Payload)                                                 \
    class Class final : public Message, public Payload {                                \
    public:                                                                             \
        template <typename... Args>                                                     \
        explicit Class(Args&&... args) : Payload{std::forward<Args>(args)...} {}        \
        void accept(Handler& handler) const override;                                   \
    };
#define LPM_TO_AM_COMMAND_CLASS(Class, Word, Parameters, Response, FollowUp) LPM_TO_AM_CLASS(Class, Parameters)
LPM_TO_AM_MODULE_MESSAGES(LPM_TO_AM_COMMAND_CLASS, LPM_TO_AM_CLASS)
#undef LPM_TO_AM_COMMAND_CLASS

// The receiving side: one slot per class, in table order.
class Handler {
public:
#define LPM_TO_AM_SLOT(Class, ...) virtual void handle(const Class& message) = 0;
    LPM_TO_AM_MODULE_MESSAGES(LPM_TO_AM_SLOT, LPM_TO_AM_SLOT)
#undef LPM_TO_AM_SLOT

protected:
    ~Handler() = default;
};

#define LPM_TO_AM_ACCEPT(Class, ...) \
    inline void Class::accept(Handler& handler) const { handler.handle(*this); }
LPM_TO_AM_MODULE_MESSAGES(LPM_TO_AM_ACCEPT, LPM_TO_AM_ACCEPT)
#undef LPM_TO_AM_ACCEPT
#undef LPM_TO_AM_CLASS

}  // namespace ToAmModule
