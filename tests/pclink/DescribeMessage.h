/*
 * Turns a message into its class name followed by its payload. describe() lets the message call
 * back into a Describe object, whose handle() for that class was generated from the message list;
 * it then picks the fields() overload by payload type.
 */
#pragma once
// A message for the manager as text ("KfCommand 3"), so that tests compare
// what the PC thread made of a text in one line.

#include <string>

#include "pclink/FromPcCommsModule.h"

namespace pclinktest {

using namespace FromPcCommsModule;

// Writes CR and LF as the two-character texts \r and \n, so that a description stays on one line
// and a stray line end shows in a failed comparison.
inline std::string visible(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Gives no space either, so such a message reads as its bare class name.
inline std::string fields(const NoPayload&) { return ""; }
inline std::string fields(const Value& p) { return " " + std::to_string(p.value); }
inline std::string fields(const SignedValue& p) { return " " + std::to_string(p.value); }
inline std::string fields(const WordRange& p) { return " " + std::to_string(p.address) + " " + std::to_string(p.count); }
inline std::string fields(const PortPin& p) { return " " + std::to_string(p.port) + " " + std::to_string(p.pin); }
inline std::string fields(const PortPinLevel& p) {
    return " " + std::to_string(p.port) + " " + std::to_string(p.pin) + " " + std::to_string(p.level);
}
// Numbers are not padded: 5 March 2024 becomes "2024-3-5".
inline std::string fields(const DateValue& p) {
    return " " + std::to_string(p.date.year()) + "-" + std::to_string(TimeUtil::monthNumber(p.date.month())) + "-" +
           std::to_string(p.date.day());
}
inline std::string fields(const TimeValue& p) {
    return " " + std::to_string(p.time.hour()) + ":" + std::to_string(p.time.minute()) + ":" +
           std::to_string(p.time.second());
}
inline std::string fields(const Letter& p) { return " '" + p.letter + "'"; }
inline std::string fields(const Text& p) { return " '" + visible(p.text) + "'"; }
inline std::string fields(const Words& p) {
    std::string text = " " + std::to_string(p.address);
    for (auto w : p.words) text += " " + std::to_string(w);
    return text;
}
inline std::string fields(const UnknownWord& p) { return " " + p.word + " '" + visible(p.parameters) + "'"; }

// A message as "Class fields".
class Describe : public Handler {
public:
    std::string text;
// #Class turns the class name into text. The cast to the payload type selects the fields()
// overload, so a payload without a matching one does not compile.
#define DESCRIBE_SLOT(Class, Payload) \
    void handle(const Class& m) override { text = #Class + fields(static_cast<const Payload&>(m)); }
    LPM_FROM_PC_COMMS_MESSAGES(DESCRIBE_SLOT)
#undef DESCRIBE_SLOT
};

inline std::string describe(const Message& message) {
    Describe d;
    message.accept(d);
    return d.text;
}

}  // namespace pclinktest
