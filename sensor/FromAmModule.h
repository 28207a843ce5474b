#pragma once
// Responses, failures and stream data from the "AM" thread to the sensor
// manager. A response carries its word's result record as a base, at the
// record's initial values until the reply is parsed into it.

#include <cstdint>
#include <string>
#include <utility>

#include "sensor/AmMessageTables.h"
#include "sensor/DeviceCommands.h"

namespace FromAmModule {

class Handler;

class Message {
public:
    virtual ~Message() = default;
    virtual void accept(Handler& handler) const = 0;

    std::uint32_t sessionId = 0;
    std::uint32_t originPort = 0;
    std::uint32_t originRequest = 0;

protected:
    Message() = default;
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
};

struct NoPayload {};
struct ReplyText {
    std::string reply;
};
struct StreamText {
    std::string text;
};
struct TimedStreamText {
    std::string text;
    std::uint64_t time = 0;  // microseconds of the AM thread's clock when it was read
};
// 1 no answer after 3 tries, 2 bad reply, 3 stream read failed.
struct FailureCode {
    std::int32_t code = 0;
};

#define LPM_FROM_AM_CLASS(Class, Payload)                                               \
    class Class final : public Message, public Payload {                                \
    public:                                                                             \
        template <typename... Args>                                                     \
        explicit Class(Args&&... args) : Payload{std::forward<Args>(args)...} {}        \
        void accept(Handler& handler) const override;                                   \
    };
LPM_FROM_AM_MODULE_MESSAGES(LPM_FROM_AM_CLASS)
#undef LPM_FROM_AM_CLASS

class Handler {
public:
#define LPM_FROM_AM_SLOT(Class, Payload) virtual void handle(const Class& message) = 0;
    LPM_FROM_AM_MODULE_MESSAGES(LPM_FROM_AM_SLOT)
#undef LPM_FROM_AM_SLOT

protected:
    ~Handler() = default;
};

#define LPM_FROM_AM_ACCEPT(Class, Payload) \
    inline void Class::accept(Handler& handler) const { handler.handle(*this); }
LPM_FROM_AM_MODULE_MESSAGES(LPM_FROM_AM_ACCEPT)
#undef LPM_FROM_AM_ACCEPT

}  // namespace FromAmModule
