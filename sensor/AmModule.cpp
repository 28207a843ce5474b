/*
 * Runs the worker thread that talks to the analog module. The thread opens the driver, then loops
 * on three events: stream data, a queued command, the stop. A command goes through accept to its
 * handler, which turns the stream off, exchanges text with the module and posts a response or
 * failure to the outgoing queue. An answer with an unexpected first byte starts a rate-limited
 * flag query, at once or later from the loop. The mode, nesting and query fields carry no lock,
 * because other threads reach this one just through the two queues and the stop event.
 */
#include "sensor/AmModule.h"

#include <algorithm>
#include <system_error>
#include <type_traits>

#include "core/Failure.h"
#include "core/ThreadGuard.h"
#include "platform/Board.h"
#include "platform/Debug.h"
#include "platform/LastError.h"
#include "platform/Tick.h"
#include "core/StringUtil.h"

namespace {
// Counts the first send too, so a command is resent at most twice.
constexpr int maxTries = 3;
// Event flags are asked at most so many times a second, so that a module
// whose every answer stays tagged (one that sits in its boot loader) cannot
// keep the thread busy; after a query that got no usable answer the next
// waits a second.
constexpr std::uint32_t flagQueriesPerSecond = 20;
constexpr std::uint32_t flagQueryBackOffMs = 1000;
}

// Streaming stays off from the first command handler that starts to the
// last one that ends (the error-flag query nests inside another command).
class AmModule::CommandScope {
public:
    explicit CommandScope(AmModule& module) : m_module(module) { m_module.beginCommand(); }
    ~CommandScope() { m_module.endCommand(); }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    AmModule& m_module;
};

// The thread starts in the body, not in the initializer list: it uses m_stop and other members
// declared after m_thread, which must be constructed first.
AmModule::AmModule() {
    try {
        m_thread = core::startThread(L"AM", [this] { threadProc(); });
    } catch (const std::system_error& e) {
        platform::debugPrint(L"ERROR: %s line %d: ", std::wstring(L"AmModule"), __LINE__);
        platform::debugPrint(L"AmModule CreateThread returned 0. Error: %u\r\n", static_cast<std::uint32_t>(e.code().value()));
    }
}

// The event must be set before the join, or the loop would never end. It is manual-reset, so it
// stays set for both the main loop and the retry loop to see.
AmModule::~AmModule() {
    m_stop.set();
    m_thread.join();
}

void AmModule::sendMessage(std::unique_ptr<ToAmModule::Message> message) { m_toModuleMessageQueue.write(message); }

void AmModule::sendAlertMessage(std::unique_ptr<ToAmModule::Message> message) {
    m_toModuleMessageQueue.writeAlert(message);
}

std::unique_ptr<FromAmModule::Message> AmModule::getMessage() { return m_fromModuleMessageQueue.read(); }

void AmModule::post(std::unique_ptr<FromAmModule::Message> message) { m_fromModuleMessageQueue.write(message); }

// ---- The thread ---------------------------------------------------------------

void AmModule::threadProc() {
    m_analogModule = anm::openAnalogModule();
    core::verifyValidHandle(m_analogModule.get(), "anm::openAnalogModule()", __FILE__, __LINE__);
    platform::Handle streamReady = anm::getStreamingReadyEvent(m_analogModule.get());
    core::verifyValidHandle(streamReady, "anm::getStreamingReadyEvent(m_analogModule.get())", __FILE__, __LINE__);
    // The order is fixed: run() tells the events apart by index, 0 for the stream, 1 for the queue
    // and 2 for the stop.
    m_eventHandles = {streamReady, m_toModuleMessageQueue.readHandle(), &m_stop};
    powerEnable(true);
    setStreaming(m_defaultStreamMode);
    run();
}

void AmModule::run() {
    for (;;) {
        // Checked first: the stream and the queue may be signalled without a pause.
        if (stopping()) return;
        // While a flag query is owed the stream is left unread (it holds only
        // the tag until the flags are asked); commands and the stop still come.
        const bool owed = m_flagQueryOwed;
        const std::uint32_t waited = core::verifyWaitResult(
            owed ? platform::waitAny({m_eventHandles[1], m_eventHandles[2]}, flagQueryWait())
                 : platform::waitAny(m_eventHandles, platform::INFINITE),
            "WaitForMultipleObjects(m_eventHandles.size(), &m_eventHandles[0], FALSE, INFINITE)", __FILE__,
            __LINE__);
        // The shorter wait leaves out the stream, so its indexes are one too low. The queue comes
        // back as WAIT_OBJECT_0 and becomes WAIT_OBJECT_0 + 1, its place in m_eventHandles. A
        // timeout is no index and stays unshifted.
        const std::uint32_t result = owed && waited != platform::WAIT_TIMEOUT ? waited + 1 : waited;
        if (result == platform::WAIT_TIMEOUT) {
            if (m_flagQueryOwed) queryErrorFlags();
        } else if (result == platform::WAIT_OBJECT_0) {
            readStream();
        } else if (result == platform::WAIT_OBJECT_0 + 1) {
            std::unique_ptr<ToAmModule::Message> message = m_toModuleMessageQueue.read();
            if (!message) break;
            message->accept(*this);
        } else if (result == platform::WAIT_OBJECT_0 + 2) {
            return;  // the owner is going
        }
    }
    // Reached just through the break, when the queue was signalled but gave no message. The thread
    // then ends; a normal stop returns without this line.
    platform::debugPrint(L"AmModule m_toModuleMessageQueue.getMessage Error\r\n");
}

void AmModule::readStream() {
    char buffer[anm::bufferSize];
    std::uint32_t count = 0;
    if (!anm::readStreamData(m_analogModule.get(), buffer, count)) {
        platform::debugPrint(L"Stream read failed - GetLastError %u\r\n", platform::lastError());
        // Code 3 marks a failed stream read, next to 1 and 2 from transactWithRetry. It belongs to
        // no command, so no session is set.
        auto failure = std::make_unique<FromAmModule::CommunicationFailure>(3);
        post(std::move(failure));
        // With no bytes counted, both blocks below leave the buffer alone, which may hold nothing
        // valid after a failure.
        count = 0;
    }
    count = std::min<std::uint32_t>(count, anm::bufferSize);
    if (!m_pcControlMode) {
        if (count != 0 && buffer[0] != m_expectedTag) {
            // The module raised event flags; no reading rides on this answer.
            queryErrorFlags();
        } else if (count >= 2 && m_streamDataToManager) {
            // Byte 0 is the tag and the text follows it: a count of 6 gives five characters from
            // buffer + 1. A lone tag, count 1, posts nothing.
            auto data = std::make_unique<FromAmModule::StreamData>(std::string(buffer + 1, count - 1),
                                                                   m_clock.microseconds());
            data->sessionId = m_streamSessionId;
            post(std::move(data));
        }
    }
    // Independent of the block above: in continuous send mode without control mode one line can go
    // out twice, as StreamData and as PcStreamData. The tag is not looked at here.
    if ((m_pcControlMode || m_pcContinuousSendMode) && count >= 2)
        post(std::make_unique<FromAmModule::PcStreamData>(std::string(buffer + 1, count - 1)));
}

// ---- Transactions -------------------------------------------------------------

bool AmModule::transact(const std::string& command, std::string& reply) {
    platform::debugPrint(L"Sending: %hs\r\n", StringUtil::printable(command));
    char buffer[anm::bufferSize];
    std::uint32_t count = 0;
    if (!anm::transact(m_analogModule.get(), command.data(), static_cast<std::uint32_t>(command.size()), buffer,
                       count)) {
        platform::debugPrint(L"AmModule write/read failed. Error: %u\r\n", platform::lastError());
        return false;
    }
    count = std::min<std::uint32_t>(count, anm::bufferSize);
    // An empty answer counts as success and leaves reply untouched, so it is not resent; for a
    // formatted command the parser then decides on an empty text.
    if (count == 0) return true;
    // The nested query runs a whole transaction before this one returns. It has its own buffer and
    // reply, so the answer held here survives it.
    if (!m_pcControlMode && buffer[0] != m_expectedTag) queryErrorFlags();
    reply.assign(buffer + 1, count - 1);
    platform::debugPrint(L"Received: %hs\r\n", reply);
    return true;
}

// Frames the text for the module: "AB" is sent as '$', "AB" and a newline, hence the two extra
// characters reserved.
bool AmModule::sendCommand(const std::string& text, std::string& reply) {
    std::string line;
    line.reserve(text.size() + 2);
    line += '$';
    line += text;
    line += '\n';
    return transact(line, reply);
}

// Word supplies the format and the parser of one command. A failed driver exchange is repeated; an
// answer that arrives but is refused or unreadable gives 2 at once, without a resend.
template <typename Word>
int AmModule::transactWithRetry(const typename Word::Parameters& parameters, typename Word::Result& result) {
    std::string reply;
    int tries = 0;
    for (;;) {
        ++tries;
        if (sendCommand(Word::format(parameters), reply)) break;
        // The stop is checked after each failure, so a dead link delays the shutdown by the
        // attempt in progress, not by all the tries left.
        if (tries >= maxTries || stopping()) return 1;
    }
    if (reply.find("?NO CR") != std::string::npos || reply.find("?NO DOLLAR") != std::string::npos) return 2;
    if (!Word::parse(reply, result)) return 2;
    if (tries > 1) platform::debugPrint(L"looper----------------------------------------: %d\n", tries);
    return 0;
}

// Response derives from Word::Result, so the parser fills the outgoing message directly. The scope
// lasts to the end of the function, which keeps the stream off during the follow-up as well.
template <typename Word, typename Response, typename FollowUp>
void AmModule::runCommand(const ToAmModule::Message& command, const typename Word::Parameters& parameters,
                          const FollowUp& followUp) {
    CommandScope scope(*this);
    auto response = std::make_unique<Response>();
    const int result = transactWithRetry<Word>(parameters, static_cast<typename Word::Result&>(*response));
    // Must come before the follow-up and for failures too, since the outcome sets the pause before
    // the next flag query.
    if constexpr (std::is_same_v<Word, DeviceCommand::Ge>) flagQueryDone(result == 0);
    if (result == 0) {
        response->sessionId = command.sessionId;
        post(std::move(response));
        // Runs after the response is posted, so the receiver need not wait for the save, and is
        // skipped when the command failed.
        runFollowUp(followUp);
    } else {
        auto failure = std::make_unique<FromAmModule::CommunicationFailure>(result);
        failure->sessionId = command.sessionId;
        post(std::move(failure));
    }
}

// A save after a set: its outcome is not reported.
void AmModule::runFollowUp(const std::optional<DeviceCommand::Hc::Parameters>& save) {
    DeviceCommand::Hc::Result ignored;
    if (save) transactWithRetry<DeviceCommand::Hc>(*save, ignored);
}

void AmModule::runFollowUp(const std::optional<DeviceCommand::Ic::Parameters>& save) {
    DeviceCommand::Ic::Result ignored;
    if (save) transactWithRetry<DeviceCommand::Ic>(*save, ignored);
}

// Just the outermost level switches the driver. With a flag query inside a command the count goes
// 0, 1, 2, 1, 0: off at the first step, on again at the last. With the default mode off neither
// end touches it.
void AmModule::beginCommand() {
    if (m_commandNesting == 0 && m_defaultStreamMode) setStreaming(false);
    ++m_commandNesting;
}

void AmModule::endCommand() {
    --m_commandNesting;
    if (m_commandNesting == 0 && m_defaultStreamMode) setStreaming(true);
}

// An answer whose tag is not '@' tells that the module raised event flags:
// ask them at once, so the manager hears of them before the answer itself. An
// answer to this query that is tagged again is not queried further. A query
// that comes too soon after the last one is owed, and run when the pause ends.
void AmModule::queryErrorFlags() {
    if (m_queryingErrorFlags) return;
    if (flagQueryWait() != 0) {
        m_flagQueryOwed = true;
        return;
    }
    m_flagQueryOwed = false;
    const std::uint32_t now = platform::tickMs();
    // Opens a new one-second window. The unsigned difference stays right when the tick counter
    // wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (m_flagQueriesInWindow == 0 || now - m_flagQueryWindowStart >= 1000) {
        m_flagQueryWindowStart = now;
        m_flagQueriesInWindow = 0;
    }
    ++m_flagQueriesInWindow;
    m_queryingErrorFlags = true;
    // Clears the flag however the function is left, by an exception too; left set, it would block
    // each later query.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_queryingErrorFlags};
    const ToAmModule::GeCommand query;
    handle(query);
}

// Sets the earliest time of the next query. If the window began at tick 5000 and its 20th query is
// answered at 5400, the next may run at 6000, when a new window opens. An answer below the limit
// lifts the pause.
void AmModule::flagQueryDone(bool answered) {
    const std::uint32_t now = platform::tickMs();
    if (!answered)
        m_nextFlagQueryAt = now + flagQueryBackOffMs;
    else if (m_flagQueriesInWindow >= flagQueriesPerSecond)
        m_nextFlagQueryAt = m_flagQueryWindowStart + 1000;
    else
        m_nextFlagQueryAt.reset();
}

std::uint32_t AmModule::flagQueryWait() const {
    if (!m_nextFlagQueryAt) return 0;
    // The signed difference turns a time already past into a negative number: for 6000 the wait is
    // 600 at tick 5400 and 0 at tick 6100.
    const auto left = static_cast<std::int32_t>(*m_nextFlagQueryAt - platform::tickMs());
    return left > 0 ? static_cast<std::uint32_t>(left) : 0;
}

bool AmModule::stopping() const { return m_stop.isSet(); }

void AmModule::setStreaming(bool on) { setDriverMode(m_analogModule.get(), on ? 1 : 0); }

void AmModule::powerEnable(bool on) { platform::board().setAnalogModulePower(on); }

// ---- Handlers -----------------------------------------------------------------

#define LPM_AM_TRANSACTION(Class, Word, Parameters, Response, FollowUp)                               \
    void AmModule::handle(const ToAmModule::Class& command) {                                         \
        const Parameters& parameters = command;                                                       \
        runCommand<DeviceCommand::Word, FromAmModule::Response>(command, parameters, FollowUp(parameters)); \
    }
// Expands to nothing: the messages listed as local get their handlers by hand below, while the
// others become a runCommand call.
#define LPM_AM_LOCAL(Class, Payload)
LPM_TO_AM_MODULE_MESSAGES(LPM_AM_TRANSACTION, LPM_AM_LOCAL)
#undef LPM_AM_TRANSACTION
#undef LPM_AM_LOCAL

void AmModule::handle(const ToAmModule::SetAMPower& message) {
    // The stream goes off before the power changes and is not restored here; the end of a later
    // command does that if the default mode is on.
    setStreaming(false);
    powerEnable(message.on);
}

void AmModule::handle(const ToAmModule::PowerOffAndOn&) {
    setStreaming(false);
    powerEnable(false);
    // Blocks the whole thread, so no command or stream line is handled during the pause.
    platform::sleepMs(10);
    powerEnable(true);
}

// Controls forwarding to the manager, not the driver: while it is off, lines are still read and
// their tags checked. The session id is stored first and stamped on each StreamData.
void AmModule::handle(const ToAmModule::StartStreamData& message) {
    m_streamSessionId = message.streamSessionId;
    m_streamDataToManager = true;
    platform::debugPrint(L"m_streamDataToManager = true;\r\n");
}

void AmModule::handle(const ToAmModule::StopStreamData&) {
    m_streamDataToManager = false;
    platform::debugPrint(L"m_streamDataToManager = false;\r\n");
}

// While on, tags are not checked, so no flag query starts from an answer, and stream lines go out
// as PcStreamData instead of StreamData.
void AmModule::handle(const ToAmModule::PcControlMode& message) { m_pcControlMode = message.on; }

void AmModule::handle(const ToAmModule::PcContinuousSendMode& message) { m_pcContinuousSendMode = message.on; }

void AmModule::handle(const ToAmModule::DefaultStreamMode& message) {
    m_defaultStreamMode = message.on;
    // Inside a command the stream must stay off; endCommand then turns it on if the new mode asks
    // for it.
    if (m_commandNesting == 0) setStreaming(message.on);
}

// Sends the text as given, without the '$' and newline framing, and tries once. The origin fields
// are copied back on success and failure alike, so the requester can be found either way.
void AmModule::handle(const ToAmModule::PassThroughCommand& command) {
    CommandScope scope(*this);
    std::string reply;
    if (transact(command.text, reply)) {
        platform::debugPrint(L"->PassThrough command + response:%hs %hs\r\n", StringUtil::printable(command.text),
                             StringUtil::printable(reply));
        auto response = std::make_unique<FromAmModule::PassThroughResponse>(std::move(reply));
        response->sessionId = command.sessionId;
        response->originPort = command.originPort;
        response->originRequest = command.originRequest;
        post(std::move(response));
    } else {
        const std::uint32_t error = platform::lastError();
        platform::debugPrint(L"PassThrough command %hs failed: GetLastError: %u\r\n",
                             StringUtil::printable(command.text), error);
        auto failure = std::make_unique<FromAmModule::PassThroughCommunicationFailure>();
        failure->sessionId = command.sessionId;
        failure->originPort = command.originPort;
        failure->originRequest = command.originRequest;
        post(std::move(failure));
    }
}
