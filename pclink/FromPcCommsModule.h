#pragma once
// Commands and link events from the "PC" thread to the PC command manager on
// the Brain thread. Each class carries its payload as a base, so a handler
// reads `command.value`, `command.port` and so on; the origin is stamped by
// the sender.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/TimeUtil.h"
#include "pclink/PcLinkMessage.h"
#include "pclink/PcMessageTables.h"

namespace FromPcCommsModule {

class Handler;

using Message = PcLinkMessage<Handler>;

struct NoPayload {};
struct Value {
    std::uint32_t value = 0;
};
struct SignedValue {
    std::int32_t value = 0;
};
struct WordRange {  // RK: EEPROM words from a word address
    std::uint32_t address = 0;
    std::uint32_t count = 0;
};
struct PortPin {
    std::uint32_t port = 0;
    std::uint32_t pin = 0;
};
struct PortPinLevel {
    std::uint32_t port = 0;
    std::uint32_t pin = 0;
    std::uint32_t level = 0;
};
struct DateValue {
    TimeUtil::Date date{2000, TimeUtil::january, 1};
};
struct TimeValue {
    TimeUtil::TimeOfDay time{0, 0, 0};
};
struct Letter {  // FP: "f", "F", "l", "L" or empty
    std::string letter;
};
struct Text {  // AZ: the parameters with their line end, as received
    std::string text;
};
struct Words {  // WK: data words for a word address
    std::uint16_t address = 0;
    std::vector<std::uint16_t> words;
};
struct UnknownWord {
    std::string word;  // as received, not upper-cased
    std::string parameters;
};

#define LPM_FROM_PC_CLASS(Class, Payload)                                         \
    class Class final : public Message, public Payload {                          \
    public:                                                                       \
        template <typename... Args>                                               \
        explicit Class(Args&&... args) : Payload{std::forward<Args>(args)...} {}  \
        void accept(Handler& handler) const override;                             \
    };
LPM_FROM_PC_COMMS_MESSAGES(LPM_FROM_PC_CLASS)

// The receiving side: one slot per class, in table order.
class Handler {
public:
#define LPM_FROM_PC_SLOT(Class, Payload) virtual void handle(const Class& message) = 0;
    LPM_FROM_PC_COMMS_MESSAGES(LPM_FROM_PC_SLOT)
#undef LPM_FROM_PC_SLOT

protected:
    ~Handler() = default;
};

#define LPM_FROM_PC_ACCEPT(Class, Payload) \
    inline void Class::accept(Handler& handler) const { handler.handle(*this); }
LPM_FROM_PC_COMMS_MESSAGES(LPM_FROM_PC_ACCEPT)
#undef LPM_FROM_PC_ACCEPT
#undef LPM_FROM_PC_CLASS

}  // namespace FromPcCommsModule
