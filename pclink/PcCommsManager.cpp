/*
 * Turns each parsed PC command into calls on m_out, the board or the stored configuration, and
 * posts the result back to the port and request id that asked. processMessage takes one message
 * from thread PC, ends a running stream, and lets the message pick its handle overload. In
 * PC-control mode (m_hostMode) the measuring and zeroing words go to the analog module through
 * forward; otherwise the Brain carries them out. Forwarded words are counted in m_forwardsWaiting
 * until sendPassThroughResponse or sendPassThroughFailure releases them. Handlers whose effect may
 * end the process post their answer first and then wait for thread PC to serve it.
 */
#include "pclink/PcCommsManager.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <exception>

#include "core/CTimeStamp.h"
#include "core/ConfigurationManager.h"
#include "core/HeadType.h"
#include "core/TimeUtil.h"
#include "pclink/PcResponses.h"
#include "platform/Board.h"
#include "platform/Debug.h"
#include "platform/Memory.h"
#include "platform/ProcessEnd.h"
#include "platform/Tick.h"
#include "platform/Windowing.h"

namespace {

// Words the table does not hold that go to the analog module as they came.
constexpr std::array<const char*, 67> moduleWords = {
    "AAHR", "AAPC", "AN", "AQ", "AR", "AW", "BI", "BT", "BQ", "CQ", "DC", "DP", "DQ", "DS", "EF", "EE", "EP",
    "ER",   "ES",   "ET", "FO", "FQ", "FX", "GU", "GS", "HC", "HI", "HT", "IC", "MA", "MS", "MF", "PL", "RA",
    "RB",   "RN",   "RO", "RQ", "RR", "SA", "SE", "SF", "SI", "SM", "SO", "SP", "SR", "SS", "SX", "TB", "TQ",
    "UT",   "VH",   "VM", "WA", "WB", "WD", "WE", "WI", "WL", "WN", "WR", "XX", "XY", "XZ", "ZH", "ZI"};

// The service words of the instrument itself (exactly five letters).
constexpr std::array<const char*, 5> localWords = {"REUSB", "AVMEM", "EXAPP", "NORES", "RSPRN"};
// The values are positions in localWords, which handle(UnknownCommand) passes to localWord, so
// both lists must keep the same order.
enum LocalWord : std::size_t { reusb, avmem, exapp, nores, rsprn };

// The text brings its own CR LF and PcCommsModule::send adds another line end, so the PC sees an
// empty line after it.
const std::string rs232Test = "*RS232 test\r\n";

// SK's key numbers as the keypad's virtual keys.
constexpr std::array<platform::WORD, 10> skKeys = {
    platform::VK_F5, platform::VK_F8,   platform::VK_F9, platform::VK_F10,    platform::VK_RIGHT,
    platform::VK_LEFT, platform::VK_UP, platform::VK_DOWN, platform::VK_RETURN, platform::VK_F4};

// A bound for the wait before an effect that may end the process: the PC
// thread sends an answer in well under a millisecond.
constexpr std::uint32_t answerDrainMs = 2000;

// The pause between power off and power on when MZ asks for both.
constexpr std::uint32_t powerCycleMs = 100;

// toupper is undefined for negative values other than EOF, and a char above 0x7F may be negative,
// hence the step through unsigned char.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Memory figures of the AVMEM report are 32-bit, as on the device.
std::uint32_t availableMemory() {
    // The minimum is taken in 64 bits before the cast, so a large figure saturates instead of
    // wrapping: 5 GiB gives 0xFFFFFFFF, where a bare cast would give 1 GiB.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(platform::availablePhysicalMemory(), 0xFFFFFFFFu));
}

// For messages that answer no request (baud rate, USB reconnect, end of a stream); their handlers
// on thread PC don't read the origin.
const PcRequestOrigin noOrigin{0, 0};

}  // namespace

// Constructing m_pcCommsModule starts thread PC, so commands may queue up from here on; they wait
// until processMessage is called. The memory figure taken here is the baseline that AVMEM compares
// with.
PcCommsManager::PcCommsManager(PcCommsManagerOutInterface& out)
    : m_out(out), m_memoryAtStart(availableMemory()), m_shutdownTimer(out), m_powerCycleTimer(out) {}

// No thread is started here, so waitUntilAnswersSent returns at once and posted answers stay
// queued until the caller serves the module.
PcCommsManager::PcCommsManager(PcCommsManagerOutInterface& out, const platform::PcLinkOptions& options,
                               PcCommsModule::OnCallingThread onCallingThread)
    : m_out(out),
      m_pcCommsModule(options, onCallingThread),
      m_memoryAtStart(availableMemory()),
      m_shutdownTimer(out),
      m_powerCycleTimer(out) {}

// Both timer callbacks capture this and use other members, so the timers are stopped before any
// member is destroyed.
PcCommsManager::~PcCommsManager() {
    m_shutdownTimer.stop();
    m_powerCycleTimer.stop();
}

// A call without a waiting message does nothing and leaves a stream running. Because the stream
// ends before the handler runs, a second CS 2 starts afresh and the stream moves to the new
// request's origin.
void PcCommsManager::processMessage() {
    std::unique_ptr<FromPcCommsModule::Message> message = m_pcCommsModule.readMessage();
    if (!message) return;
    // Whatever the PC sends next ends a stream, link events included.
    exitFromStreamMode();
    message->accept(*this);
}

// Clears the manager's own records without calling m_out. Emptying m_forwardsWaiting gives forward
// all its places back, so an answer that still arrives for an older word finds no entry to
// release.
void PcCommsManager::reset() {
    m_hostMode = false;
    m_streaming = false;
    m_keypadFrozen = false;
    m_screenCapture.reset();
    m_forwardsWaiting.clear();
}

// Hands the message over to thread PC, which formats and sends it; the call doesn't wait for that.
void PcCommsManager::post(std::unique_ptr<ToPcCommsModule::Message> message, const PcRequestOrigin& origin) {
    m_pcCommsModule.post(std::move(message), origin);
}

// The text needs no line end: PcCommsModule::send appends LF for USB and CR LF for RS232.
void PcCommsManager::answer(const std::string& text, const PcRequestOrigin& origin) {
    reply<ToPcCommsModule::Response>(origin, text);
}

// Expired entries are dropped first, so a module that was off doesn't block new words for good.
// Entries are in the order they were sent, so checking from the front is enough. The unsigned
// difference survives a wrap of the tick: sent at 0xFFFFFF00 and checked at 0x100 gives 512 ms.
void PcCommsManager::forward(const std::string& text, const PcRequestOrigin& origin) {
    const std::uint32_t now = platform::tickMs();
    while (!m_forwardsWaiting.empty() && now - m_forwardsWaiting.front() >= forwardAnswerMs)
        m_forwardsWaiting.pop_front();
    // With 64 words waiting the 65th is answered with the error here and doesn't reach the module,
    // so it takes no entry either.
    if (m_forwardsWaiting.size() >= maxForwardsWaiting) {
        if (m_refusedForwards.dropped())
            platform::debugPrint(L"%u module words wait for the module: the next are refused\r\n",
                                 static_cast<std::uint32_t>(m_forwardsWaiting.size()));
        answer(PcResponses::analogModuleError, origin);
        return;
    }
    // Entered before the word is sent, so that even an answer arriving during the call would find
    // its entry.
    m_forwardsWaiting.push_back(now);
    m_out.sendToAnalogModule(text, origin);
}

// Thread PC maps the rate through serialRate, where a rate outside its list becomes 115200; 14400,
// for example, opens the line at 115200.
void PcCommsManager::setBaudRate(std::uint32_t baud) { reply<ToPcCommsModule::SetBaudRate>(noOrigin, baud); }

// The module answers in the order it was asked.
void PcCommsManager::sendPassThroughResponse(const std::string& text, const PcRequestOrigin& origin) {
    // The list can be empty here, after reset or once the entry has expired, and pop_front on an
    // empty deque is undefined.
    if (!m_forwardsWaiting.empty()) m_forwardsWaiting.pop_front();
    reply<ToPcCommsModule::AzResponse>(origin, text);
}

// A failure also settles the oldest waiting word, so its place is freed just as for an answer.
void PcCommsManager::sendPassThroughFailure(const PcRequestOrigin& origin) {
    if (!m_forwardsWaiting.empty()) m_forwardsWaiting.pop_front();
    answer(PcResponses::analogModuleError, origin);
}

// Events go to the origin of the CS command that started the stream; without a stream nothing is
// posted.
void PcCommsManager::sendEvent() {
    if (m_streaming) reply<ToPcCommsModule::Stream>(m_currentRequest, PcResponses::event + "\n");
}

// m_streaming isn't checked here. Thread PC drops stream text while its own flag, set by
// CsModeChanged, is off or while its queue is saturated.
void PcCommsManager::sendStreamData(const std::string& text) {
    reply<ToPcCommsModule::Stream>(m_currentRequest, text);
}

// Does nothing without a stream, so processMessage can call it ahead of every message.
void PcCommsManager::exitFromStreamMode() {
    if (!m_streaming) return;
    platform::debugPrint(L"exitFromStreamMode\r\n");
    // Outside PC-control mode the module's own streaming comes back on.
    m_out.setPcStreaming(!m_hostMode);
    // Cleared before the continuous send stops, so a sendEvent made during that call posts nothing
    // more.
    m_streaming = false;
    m_out.setContinuousSend(false);
    reply<ToPcCommsModule::CsModeChanged>(noOrigin, false);
}

// Thread PC only writes a debug line for this message; the USB link stays as it is.
void PcCommsManager::ReconnectUSB() {
    platform::debugPrint(L"  PcCommsManager::ReconnectUSB  Available Memory=%ld\r\n", availableMemory());
    reply<ToPcCommsModule::ReconnectUSB>(noOrigin);
}

// The same value serves as request and mode: 0 asks for the current mode, 1 opens the set-up
// screen, anything else selects that mode. A returned mode 3 is answered as "*3".
void PcCommsManager::answerMeasuringMode(int value, const PcRequestOrigin& origin) {
    // No number: the module's answer comes back as a pass-through one.
    if (const auto mode = m_out.reportMeasuringMode(value, value, origin))
        answer("*" + std::to_string(*mode), origin);
}

// Blocks the calling thread for up to answerDrainMs. A timeout is only logged and the caller goes
// on with its effect, so a PC that takes no answers can't hold up a restart or shutdown.
void PcCommsManager::waitUntilAnswersSent() {
    if (!m_pcCommsModule.waitUntilServed(answerDrainMs))
        platform::debugPrint(L"Answers to the PC still waiting after %u ms\r\n", answerDrainMs);
}

// ---- link events and the words outside the table ---------------------------

void PcCommsManager::handle(const FromPcCommsModule::UsbAttach&) { m_out.usbConnectionChanged(true); }
void PcCommsManager::handle(const FromPcCommsModule::UsbDetach&) { m_out.usbConnectionChanged(false); }

// Goes to the module unchanged, whether PC-control mode is on or not.
void PcCommsManager::handle(const FromPcCommsModule::AzCommand& command) { forward(command.text, command.origin); }

// PC-control mode is tested first, so there even the instrument's own service words go to the
// module: EXAPP then doesn't end the process. Outside it, module words are forwarded, service
// words run here, and the rest is answered as not recognized. The upper-case copy serves the
// lookups only.
void PcCommsManager::handle(const FromPcCommsModule::UnknownCommand& command) {
    const std::string word = upper(command.word);
    // The word keeps the case it came in: "$ar 3" reaches the module so.
    const std::string forwarded = "$" + command.word + command.parameters + "\n";
    if (m_hostMode ||
        std::find(moduleWords.begin(), moduleWords.end(), word) != moduleWords.end()) {
        forward(forwarded, command.origin);
        return;
    }
    if (word.size() == 5) {
        const auto local = std::find(localWords.begin(), localWords.end(), word);
        if (local != localWords.end()) {
            localWord(static_cast<std::size_t>(local - localWords.begin()), command.origin);
            return;
        }
    }
    answer(PcResponses::notRecognized, command.origin);
}

void PcCommsManager::localWord(std::size_t index, const PcRequestOrigin& origin) {
    switch (index) {
    case reusb:
        answer(PcResponses::positive, origin);
        ReconnectUSB();
        break;
    case avmem: {
        const std::uint32_t now = availableMemory();
        // A zero baseline would divide by zero, so it reports 0.00. With 200000000 bytes at start
        // and 150000000 now, Ref is 50000000 and the share 75.00.
        const double percent = m_memoryAtStart ? now * 100.0 / m_memoryAtStart : 0.0;
        char text[160];
        // The unsigned difference is printed as signed, so memory gained since the start shows as
        // a negative Ref: start 100 and now 150 give -50.
        std::snprintf(text, sizeof text, "*AvMemStart=0x%X AvMemNow=0x%X Ref=%d %0.2f Precent \n", m_memoryAtStart,
                      now, static_cast<int>(m_memoryAtStart - now), percent);
        answer(text, origin);
        break;
    }
    case exapp:
        // The answer goes out first; the orderly end then closes the data
        // logger's file before the process ends.
        answer(PcResponses::positive, origin);
        waitUntilAnswersSent();
        platform::endProcess();
        break;
    // The word is accepted without any answer.
    case nores:
        break;
    case rsprn:
        // A PC on USB gets the text on its own link as well as on the RS232 line; a PC on RS232
        // gets it once. Session 0 addresses whoever holds the line, so leftTheLine doesn't hold it
        // back.
        if (origin.port == CommDirectUsb) answer(rs232Test, origin);
        answer(rs232Test, PcRequestOrigin{CommDirectRs232, 0});
        break;
    }
}

// ---- the command words --------------------------------------------------------

void PcCommsManager::handle(const FromPcCommsModule::VeCommand& c) {
    reply<ToPcCommsModule::VeResponse>(c.origin, ConfigurationManager::editionCode2(), softwareVersion);
}

void PcCommsManager::handle(const FromPcCommsModule::VfCommand& c) {
    reply<ToPcCommsModule::VfResponse>(c.origin, ConfigurationManager::editionCode2(), softwareVersion, 0);
}

void PcCommsManager::handle(const FromPcCommsModule::VbCommand& c) {
    const platform::BoardVersion v = platform::board().bspVersion();
    // Major and minor share one number: 2 and 5 give 205. The two stay distinct as long as minor
    // is below 100.
    reply<ToPcCommsModule::VbResponse>(c.origin, static_cast<int>(v.major * 100 + v.minor));
}

void PcCommsManager::handle(const FromPcCommsModule::IiCommand& c) {
    reply<ToPcCommsModule::IiResponse>(c.origin, ConfigurationManager::editionCode4(),
                                       ConfigurationManager::serialNumber(), ConfigurationManager::editionName());
}

// 0 and 1 release and freeze the keypad, 2 and 3 leave and enter PC-control mode. Asking again for
// a state already reached skips the call to m_out, except for 0, which always releases. Other
// values change nothing but still get the answer.
void PcCommsManager::handle(const FromPcCommsModule::KfCommand& c) {
    switch (c.value) {
    case 0:
        m_out.freezeKeypad(false);
        m_keypadFrozen = false;
        break;
    case 1:
        if (!m_keypadFrozen) {
            m_out.freezeKeypad(true);
            m_keypadFrozen = true;
        }
        break;
    case 2:
        if (m_hostMode) {
            m_out.setPcControlMode(false);
            m_hostMode = false;
            // Puts the keypad back to what the last KF 0 or 1 asked for: after 1, 3, 2 it is still
            // frozen, after 0, 3, 2 it is free.
            m_out.freezeKeypad(m_keypadFrozen);
        }
        break;
    case 3:
        if (!m_hostMode) {
            m_out.setPcControlMode(true);
            m_hostMode = true;
        }
        break;
    }
    reply<ToPcCommsModule::KfResponse>(c.origin);
}

void PcCommsManager::handle(const FromPcCommsModule::AeCommand& c) { reply<ToPcCommsModule::AeResponse>(c.origin); }

void PcCommsManager::handle(const FromPcCommsModule::GeCommand& c) {
    reply<ToPcCommsModule::GeResponse>(c.origin, m_out.takeEventText());
}

// In PC-control mode the word is rebuilt from the parsed number, so value 5 reaches the module as
// "$MM 5".
void PcCommsManager::handle(const FromPcCommsModule::MmCommand& c) {
    if (m_hostMode)
        forward("$MM " + std::to_string(c.value) + "\n", c.origin);
    else
        answerMeasuringMode(static_cast<int>(c.value), c.origin);
}

void PcCommsManager::handle(const FromPcCommsModule::BqCommand& c) {
    forward("$BQ " + std::to_string(c.value) + "\n", c.origin);
}

void PcCommsManager::handle(const FromPcCommsModule::FsCommand& c) {
    if (m_hostMode) {
        forward("$FS " + std::to_string(c.value) + "\n", c.origin);
        return;
    }
    // 7 and 8 have no mode of their own in the mapping: they keep their codes.
    int mode;
    // The FS codes are not the Brain's mode numbers: FS 0 selects mode 2 and FS 1 mode 3, while FS
    // 2 and 3 both give request 1, the set-up screen. Other codes pass unchanged.
    switch (c.value) {
    case 0: mode = 2; break;
    case 1: mode = 3; break;
    case 2:
    case 3: mode = 1; break;
    default: mode = static_cast<int>(c.value); break;
    }
    answerMeasuringMode(mode, c.origin);
}

void PcCommsManager::handle(const FromPcCommsModule::FpCommand& c) {
    if (m_hostMode) {
        forward(c.letter.empty() ? "$FP\n" : "$FP " + c.letter + "\n", c.origin);
        return;
    }
    // Mode 2 holds for every head but the two photodiode ones. A lumen head has the one mode 13;
    // on a lux head the letter picks 7 or 8 in either case, and any other letter or none keeps the
    // mode the Brain reports.
    int mode = 2;
    switch (m_out.headType()) {
    case core::headPhotodiodeLumen: mode = 13; break;
    case core::headPhotodiodeLux:
        if (c.letter == "l" || c.letter == "L")
            mode = 7;
        else if (c.letter == "f" || c.letter == "F")
            mode = 8;
        else
            mode = static_cast<int>(m_out.measuringModeForPc());
        break;
    }
    answerMeasuringMode(mode, c.origin);
}

// Outside PC-control mode this selects the same mode 3 as FS 1.
void PcCommsManager::handle(const FromPcCommsModule::FeCommand& c) {
    if (m_hostMode)
        forward("$FE\n", c.origin);
    else
        answerMeasuringMode(3, c.origin);
}

void PcCommsManager::handle(const FromPcCommsModule::FbCommand& c) {
    if (m_hostMode)
        forward("$FB\n", c.origin);
    else
        answerMeasuringMode(5, c.origin);
}

void PcCommsManager::handle(const FromPcCommsModule::ZeCommand& c) {
    if (m_hostMode)
        forward("$ZE", c.origin);
    else
        answer(m_out.zeroStarted() ? PcResponses::positive : PcResponses::refusedZeroingInProgress, c.origin);
}

void PcCommsManager::handle(const FromPcCommsModule::ZaCommand& c) {
    if (m_hostMode) {
        forward("$ZA", c.origin);
        return;
    }
    // State 3 or 4 means the zeroing had already finished, so there was nothing left to abort; 0
    // means none was started. Every other state is answered as aborted.
    const std::uint32_t state = m_out.zeroAborted();
    answer(state == 0                 ? PcResponses::zeroingNotStarted
           : state == 3 || state == 4 ? PcResponses::zeroingCompleted
                                      : PcResponses::zeroingAborted,
           c.origin);
}

void PcCommsManager::handle(const FromPcCommsModule::ZsCommand& c) {
    if (m_hostMode) {
        forward("$ZS", c.origin);
        return;
    }
    std::uint32_t state = m_out.zeroFinished();
    // Saving is tried only on a completed zeroing (4), and the state it returns replaces the first
    // one. A save that reaches 3 answers saved; a repeated ZS finds 3 at once, skips the save and
    // answers unchanged.
    if (state == 4 && (state = m_out.zeroSaved()) == 3) {
        answer(PcResponses::saved, c.origin);
        return;
    }
    switch (state) {
    case 0: answer(PcResponses::refusedZeroingNotStarted, c.origin); break;
    case 1: answer(PcResponses::refusedZeroingInProgress, c.origin); break;
    case 3: answer(PcResponses::unchanged, c.origin); break;
    case 5: answer(PcResponses::zeroingFailed, c.origin); break;
    default: answer(PcResponses::zeroingAborted, c.origin); break;
    }
}

// Saved (3) and completed (4) give the same answer, so a PC that polls sees no difference after
// ZS.
void PcCommsManager::handle(const FromPcCommsModule::ZqCommand& c) {
    if (m_hostMode) {
        forward("$ZQ", c.origin);
        return;
    }
    switch (m_out.zeroFinished()) {
    case 0: answer(PcResponses::zeroingNotStarted, c.origin); break;
    case 1: answer(PcResponses::zeroingInProgress, c.origin); break;
    case 2: answer(PcResponses::zeroingAborted, c.origin); break;
    case 3:
    case 4: answer(PcResponses::zeroingCompleted, c.origin); break;
    case 5: answer(PcResponses::zeroingFailed, c.origin); break;
    default: answer(PcResponses::notRecognizedState, c.origin); break;
    }
}

// By the time this runs, processMessage has already ended any earlier stream, whatever the value.
// So 1 answers STOPPED even if nothing was streaming, and values other than 1 and 2 answer with an
// empty state.
void PcCommsManager::handle(const FromPcCommsModule::CsCommand& c) {
    std::string state;
    if (c.value == 2 && !m_streaming) {
        m_out.setPcStreaming(true);
        m_streaming = true;
        m_out.setContinuousSend(true);
        // Stream text and events carry this origin until the next start, so they reach the port
        // that asked for the stream.
        m_currentRequest = c.origin;
        // Opens the gate on thread PC; without it the stream text would be dropped there.
        reply<ToPcCommsModule::CsModeChanged>(c.origin, true);
        state = " STARTED";
    } else if (c.value == 1) {
        exitFromStreamMode();
        state = " STOPPED";
    }
    reply<ToPcCommsModule::CsResponse>(c.origin, state);
}

// Value 1 reads the board itself; any other value reports the revision from the configuration.
void PcCommsManager::handle(const FromPcCommsModule::HwCommand& c) {
    const std::uint32_t value =
        c.value == 1 ? platform::board().hardwareVersion() : ConfigurationManager::hardwareRevision();
    reply<ToPcCommsModule::HwResponse>(c.origin, value);
}

// The answer is posted before any restart, since afterwards there may be no process to send it.
// The board reset also waits for it to go out; restarting the analog module alone (1) needs no
// wait. Values other than 1 and 2 restart the application.
void PcCommsManager::handle(const FromPcCommsModule::ReCommand& c) {
    reply<ToPcCommsModule::ReResponse>(c.origin);
    switch (c.value) {
    case 2:
        waitUntilAnswersSent();
        platform::board().resetSoftware();
        break;
    case 1:
        m_out.restartAnalogModule();
        break;
    default:
        m_out.RestartApplication();
        break;
    }
}

void PcCommsManager::handle(const FromPcCommsModule::SdCommand& c) {
    reply<ToPcCommsModule::SdResponse>(c.origin);
    // The timer leaves the manager free to handle commands during the delay, which c.value gives
    // in the same unit as powerCycleMs. The wait inside the callback also covers answers posted
    // meanwhile.
    m_shutdownTimer.start(
        [this] {
            waitUntilAnswersSent();
            platform::board().shutDownDevice();
        },
        c.value, false);
}

void PcCommsManager::handle(const FromPcCommsModule::HpCommand& c) { reply<ToPcCommsModule::HpResponse>(c.origin); }

void PcCommsManager::handle(const FromPcCommsModule::KpCommand& c) {
    const std::uint32_t keys = platform::board().readKeys();
    std::string text = "*";
    // Bit 9 comes first and bit 0 last: keys 0x201 give "* 1 0 0 0 0 0 0 0 0 1".
    for (int bit = 9; bit >= 0; --bit) text += (keys >> bit & 1) ? " 1" : " 0";
    reply<ToPcCommsModule::KpResponse>(c.origin, text);
}

void PcCommsManager::handle(const FromPcCommsModule::WsCommand& c) {
    ConfigurationManager::setSerialNumber(c.value);
    reply<ToPcCommsModule::WsResponse>(c.origin);
}

void PcCommsManager::handle(const FromPcCommsModule::WkCommand& c) {
    // The PC addresses 16-bit words and the store takes byte offsets, so word 0x10 becomes offset
    // 0x20. Widening first keeps the top address whole: 0xFFFF gives 0x1FFFE.
    switch (ConfigurationManager::writeRawWords(std::uint32_t{c.address} * 2, c.words)) {
    case ConfigurationManager::RawWrite::outOfRange: answer(PcResponses::paramError, c.origin); break;
    case ConfigurationManager::RawWrite::verifyFailed: answer(PcResponses::verifyError, c.origin); break;
    case ConfigurationManager::RawWrite::written: reply<ToPcCommsModule::WkResponse>(c.origin); break;
    }
}

void PcCommsManager::handle(const FromPcCommsModule::RkCommand& c) {
    std::vector<std::uint16_t> words;
    // The address is bounded before it is doubled, so the product can't wrap back into the valid
    // range, and the later cast to 16 bits loses nothing.
    if (c.address > 0xFFFF || !ConfigurationManager::readRawWords(c.address * 2, c.count, words))
        answer(PcResponses::paramError, c.origin);
    else
        reply<ToPcCommsModule::RkResponse>(c.origin, static_cast<std::uint16_t>(c.address), std::move(words));
}

// m_screenCapture is passed along so that a capture can last from one DI command to the next;
// reset discards it. A standard exception is logged and leaves the PC without an answer, but it
// doesn't escape to the Brain thread.
void PcCommsManager::handle(const FromPcCommsModule::DiCommand& c) {
    try {
        DiAnswer result = answerDiCommand(m_screenCapture, c.value);
        if (result.data)
            reply<ToPcCommsModule::DiResponse>(c.origin, std::move(result.text));
        else
            answer(result.text, c.origin);
    } catch (const std::exception&) {
        platform::debugPrint(L"exception $DI Command\r\n");
    }
}

void PcCommsManager::handle(const FromPcCommsModule::SkCommand& c) {
    // The value is signed, so both ends are checked before it indexes skKeys: 0 is F5, 9 is F4,
    // and -1 or 10 is a parameter error.
    if (c.value < 0 || c.value >= static_cast<std::int32_t>(skKeys.size())) {
        answer(PcResponses::paramError, c.origin);
        return;
    }
    // A key press as the keypad gives it: down, then up, to the UI thread.
    platform::INPUT inputs[2];
    inputs[0].ki.wVk = skKeys[static_cast<std::size_t>(c.value)];
    inputs[1].ki.wVk = inputs[0].ki.wVk;
    inputs[1].ki.dwFlags = platform::KEYEVENTF_KEYUP;
    platform::SendInput(2, inputs, sizeof(platform::INPUT));
    reply<ToPcCommsModule::SkResponse>(c.origin);
}

void PcCommsManager::handle(const FromPcCommsModule::CdCommand& c) {
    // Only the date changes; the time of day is read from the clock and put back with it.
    TimeUtil::setSystemTime(CTimeStamp(c.date, CTimeStamp::now().time));
    reply<ToPcCommsModule::CdResponse>(c.origin);
}

void PcCommsManager::handle(const FromPcCommsModule::QdCommand& c) {
    reply<ToPcCommsModule::QdResponse>(c.origin, CTimeStamp::now().date);
}

void PcCommsManager::handle(const FromPcCommsModule::CtCommand& c) {
    // The date stays and the seconds start from zero: 14:35 sets the clock to 14:35:00.
    TimeUtil::setSystemTime(
        CTimeStamp(CTimeStamp::now().date, TimeUtil::TimeOfDay(c.time.hour(), c.time.minute(), 0)));
    reply<ToPcCommsModule::CtResponse>(c.origin);
}

void PcCommsManager::handle(const FromPcCommsModule::QtCommand& c) {
    reply<ToPcCommsModule::QtResponse>(c.origin, CTimeStamp::now().time);
}

void PcCommsManager::handle(const FromPcCommsModule::MzCommand& c) {
    switch (c.value) {
    case 0:
        m_out.guardedAction(false);
        break;
    case 1:
        m_out.guardedAction(true);
        break;
    case 2:
        m_out.guardedAction(false);
        // Power comes back from a timer rather than after a sleep, so this thread isn't held up
        // and the answer is posted during the pause.
        m_powerCycleTimer.start([this] { m_out.guardedAction(true); }, powerCycleMs, false);
        break;
    }
    reply<ToPcCommsModule::MzResponse>(c.origin);
}

void PcCommsManager::handle(const FromPcCommsModule::BvCommand& c) {
    reply<ToPcCommsModule::BvResponse>(c.origin, static_cast<int>(m_out.batteryPercent()));
}

void PcCommsManager::handle(const FromPcCommsModule::BsCommand& c) {
    reply<ToPcCommsModule::BsResponse>(c.origin, static_cast<int>(m_out.powerStatus()));
}

void PcCommsManager::handle(const FromPcCommsModule::RcCommand& c) {
    // 0 and 1 switch the charger, with 1 disabling it, and pass -1 in place of a status; any other
    // value only asks for the status.
    if (c.value == 0 || c.value == 1) {
        m_out.disableCharger(c.value != 0);
        reply<ToPcCommsModule::RcResponse>(c.origin, -1);
    } else {
        reply<ToPcCommsModule::RcResponse>(c.origin, m_out.isBatteryStatusZero() ? 1 : 0);
    }
}

void PcCommsManager::handle(const FromPcCommsModule::AdCommand& c) {
    std::int32_t first = 0, second = 0;
    // AD and CV make the same call; AD reports the first of the two figures and CV the second.
    // Value 0 reads input 8.
    platform::board().analogValue(c.value + 8, first, second);
    reply<ToPcCommsModule::AdResponse>(c.origin, first);
}

void PcCommsManager::handle(const FromPcCommsModule::CvCommand& c) {
    std::int32_t first = 0, second = 0;
    platform::board().analogValue(c.value + 8, first, second);
    reply<ToPcCommsModule::CvResponse>(c.origin, second);
}

void PcCommsManager::handle(const FromPcCommsModule::HrprCommand& c) {
    // Ports have 32 pins each, numbered straight through: port 2, pin 5 is 69.
    const int level = platform::board().gpioLevel(c.port * 32 + c.pin);
    reply<ToPcCommsModule::HrprResponse>(c.origin, static_cast<std::uint32_t>(level));
}

void PcCommsManager::handle(const FromPcCommsModule::HrpwCommand& c) {
    const std::uint32_t gpio = c.port * 32 + c.pin;
    platform::board().setGpioLevel(gpio, c.level != 0);
    // The level is read back after the write, so the PC learns what the pin shows and not merely
    // what it asked for.
    reply<ToPcCommsModule::HrpwResponse>(c.origin, static_cast<std::uint32_t>(platform::board().gpioLevel(gpio)));
}

void PcCommsManager::handle(const FromPcCommsModule::DeCommand& c) {
    std::wstring folder;
    // Only whether there is a log folder is answered, as 1 or 0; the path itself isn't sent.
    reply<ToPcCommsModule::DeResponse>(c.origin, std::string(m_out.logFolder(folder) ? "1" : "0"));
}
