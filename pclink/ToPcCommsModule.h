#pragma once
// Answers, stream data and transport controls from the PC command manager
// to the "PC" thread. Each class carries its payload as a base (`text`,
// `value`, `code`...); the origin is stamped by PcCommsModule::post.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/TimeUtil.h"
#include "pclink/PcLinkMessage.h"
#include "pclink/PcMessageTables.h"

namespace ToPcCommsModule {

class Handler;

using Message = PcLinkMessage<Handler>;

struct NoPayload {};
struct Flag {
    bool on = false;
};
struct Baud {
    std::uint32_t baud = 0;
};
struct Text {
    std::string text;
};
struct IntValue {  // BS: a PowerStatus; RC: -1 when nothing was asked
    int value = 0;
};
struct Level {
    std::uint32_t value = 0;
};
struct DateValue {
    TimeUtil::Date date{2000, TimeUtil::january, 1};
};
struct TimeValue {
    TimeUtil::TimeOfDay time{0, 0, 0};
};
struct Words {  // RK: words read from a word address
    std::uint16_t address = 0;
    std::vector<std::uint16_t> words;
};
struct Version {  // hundredths: 156 is 1.56
    int version = 0;
};
struct CodeVersion {
    std::wstring code;
    int version = 0;
};
struct CodeVersionBuild {
    std::wstring code;
    int version = 0;
    int build = 0;
};
struct Identity {
    std::wstring code;
    std::uint32_t serial = 0;
    std::wstring name;
};

#define LPM_TO_PC_CLASS(Class, Payload)                                           \
    class Class final : public Message, public Payload {                          \
    public:                                                                       \
        template <typename... Args>                                               \
        explicit Class(Args&&... args) : Payload{std::forward<Args>(args)...} {}  \
        void accept(Handler& handler) const override;                             \
    };
LPM_TO_PC_COMMS_MESSAGES(LPM_TO_PC_CLASS, LPM_TO_PC_CLASS)

// The receiving side: one slot per class, in table order.
class Handler {
public:
#define LPM_TO_PC_SLOT(Class, Payload) virtual void handle(const Class& message) = 0;
    LPM_TO_PC_COMMS_MESSAGES(LPM_TO_PC_SLOT, LPM_TO_PC_SLOT)
#undef LPM_TO_PC_SLOT

protected:
    ~Handler() = default;
};

#define LPM_TO_PC_ACCEPT(Class, Payload) \
    inline void Class::accept(Handler& handler) const { handler.handle(*this); }
LPM_TO_PC_COMMS_MESSAGES(LPM_TO_PC_ACCEPT, LPM_TO_PC_ACCEPT)
#undef LPM_TO_PC_ACCEPT
#undef LPM_TO_PC_CLASS

}  // namespace ToPcCommsModule
