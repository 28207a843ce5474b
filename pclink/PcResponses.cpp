/*
 * Turns replies into the texts that go to the PC. Each reply class has its own format overload, so
 * the static type of the message picks the layout, and a REPLY entry in the message table needs a
 * matching overload here. The functions keep no state and leave the line end to the sender. The
 * constants are fixed answers, where a leading '*' marks a positive one and '?' a refusal.
 */
#include "pclink/PcResponses.h"

#include <boost/format.hpp>

#include "core/StringUtil.h"

namespace PcResponses {

const std::string positive = "*";
const std::string one = "*1";
const std::string saved = "*SAVED";
const std::string unchanged = "*UNCHANGED";
const std::string zeroingInProgress = "*ZEROING IN PROGRESS";
const std::string zeroingNotStarted = "*ZEROING NOT STARTED";
const std::string zeroingAborted = "*ZEROING ABORTED";
const std::string zeroingCompleted = "*ZEROING COMPLETED";
const std::string zeroingFailed = "*ZEROING FAILED";
const std::string event = "*EVENT";
const std::string paramError = "?PARAM ERROR";
const std::string noDollar = "?NO DOLLAR";
const std::string noTerminator = "?NO TERMINATOR";
const std::string notRecognized = "?NOT RECOGNIZED";
const std::string checksumError = "?CHECKSUM ERROR";
const std::string countError = "?COUNT ERROR";
const std::string verifyError = "?VERIFY ERROR";
const std::string analogModuleError = "?ANALOG MODULE ERROR";
// Has the same words as zeroingInProgress; only the first character tells the refusal from the
// status.
const std::string refusedZeroingInProgress = "?ZEROING IN PROGRESS";
const std::string refusedZeroingNotStarted = "?ZEROING NOT STARTED";
const std::string notRecognizedState = "?NOT RECOGNIZED STATE";

// Echoes the characters unescaped: "7x" gives "?UC '7x'", and an empty text leaves just the two
// quotes.
std::string unknownCharacters(const std::string& parameters) { return "?UC '" + parameters + "'"; }

namespace {

std::string starred(const std::string& text) { return "*" + text; }
// Types narrower than int promote to this overload, so they print as numbers and not as
// characters. The unsigned overload below keeps values above the int range positive.
std::string starredNumber(int value) { return (boost::format("*%d") % value).str(); }
std::string starredNumber(std::uint32_t value) { return (boost::format("*%u") % value).str(); }

}  // namespace

using namespace ToPcCommsModule;

// The plain positive answers.
#define LPM_PC_PLAIN_REPLY(Class) \
    std::string format(const Class&) { return positive; }
// The message parameter has no name because nothing in it affects the answer.
LPM_PC_PLAIN_REPLY(MzResponse)
LPM_PC_PLAIN_REPLY(CtResponse)
LPM_PC_PLAIN_REPLY(CdResponse)
LPM_PC_PLAIN_REPLY(SkResponse)
LPM_PC_PLAIN_REPLY(WkResponse)
LPM_PC_PLAIN_REPLY(WsResponse)
LPM_PC_PLAIN_REPLY(HpResponse)
LPM_PC_PLAIN_REPLY(SdResponse)
LPM_PC_PLAIN_REPLY(ReResponse)
LPM_PC_PLAIN_REPLY(ZeResponse)
LPM_PC_PLAIN_REPLY(KfResponse)
#undef LPM_PC_PLAIN_REPLY

std::string format(const AeResponse&) { return one; }

// The text must come without its star, since one is added here; an empty text gives a bare "*".
std::string format(const DeResponse& m) { return starred(m.text); }
std::string format(const GeResponse& m) { return starred(m.text); }
std::string format(const CsResponse& m) { return starred(m.text); }
// The capture's slices are binary: "*%u" of a text is "*" and the text.
std::string format(const DiResponse& m) { return starred(m.text); }
// Passed on unchanged, so whoever fills the text must include the leading '*' or '?'.
std::string format(const KpResponse& m) { return m.text; }
std::string format(const Response& m) { return m.text; }

// The module's answer already ends in LF; sending adds the one line end.
std::string format(const AzResponse& m) {
    // Testing for empty first matters, as back() on an empty string is undefined. Just one LF
    // goes: "A\n\n" becomes "A\n".
    if (!m.text.empty() && m.text.back() == '\n') return m.text.substr(0, m.text.size() - 1);
    return m.text;
}

std::string format(const HrpwResponse& m) { return starredNumber(m.value); }
std::string format(const HrprResponse& m) { return starredNumber(m.value); }
std::string format(const HwResponse& m) { return starredNumber(m.value); }
std::string format(const CvResponse& m) { return starredNumber(m.value); }
std::string format(const AdResponse& m) { return starredNumber(m.value); }
std::string format(const BvResponse& m) { return starredNumber(m.value); }
// Before the first battery poll the status is -1, which the PC reads as "*-1".
std::string format(const BsResponse& m) { return starredNumber(m.value); }
// Here -1 stands for "no number" and gives a bare "*", unlike BsResponse, which sends it; 0 still
// gives "*0".
std::string format(const RcResponse& m) { return m.value == -1 ? positive : starredNumber(m.value); }

std::string format(const QtResponse& m) {
    return (boost::format("*%02u:%02u") % m.time.hour() % m.time.minute()).str();
}

// Month comes before day: 9 March 2024 gives "*03/09/2024".
std::string format(const QdResponse& m) {
    return (boost::format("*%02u/%02u/%04u") % TimeUtil::monthNumber(m.date.month()) % m.date.day() %
            m.date.year())
        .str();
}

// Address and words are hex, the count between them decimal: address 0x1A0 with words 1 and 0xBEEF
// gives "*01A0 2 0001 BEEF". With no words the text ends after the count 0.
std::string format(const RkResponse& m) {
    std::string text = (boost::format("*%04X %u") % m.address % m.words.size()).str();
    for (std::uint16_t word : m.words) text += (boost::format(" %04X") % word).str();
    return text;
}

// The name comes last, so spaces in it do not shift the fields before it.
std::string format(const IiResponse& m) {
    return (boost::format("*%s %u %s") % StringUtil::toNarrow(m.code) % m.serial % StringUtil::toNarrow(m.name))
        .str();
}

// The version is held in hundredths: 1205 gives "*12.05", and 7 gives "*0.07".
std::string format(const VbResponse& m) {
    return (boost::format("*%d.%02d") % (m.version / 100) % (m.version % 100)).str();
}

// Code and version join without a space: code "AB", version 312 and build 4 give "*AB3.12.04". A
// build of 100 or more simply takes more digits.
std::string format(const VfResponse& m) {
    return (boost::format("*%s%d.%02d.%02d") % StringUtil::toNarrow(m.code) % (m.version / 100) %
            (m.version % 100) % m.build)
        .str();
}

std::string format(const VeResponse& m) {
    return (boost::format("*%s%d.%02d") % StringUtil::toNarrow(m.code) % (m.version / 100) % (m.version % 100))
        .str();
}

}  // namespace PcResponses
