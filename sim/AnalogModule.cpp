/*
 * Wraps the module's state in a lock, a clock and a layer of injected faults, so that the driver,
 * a bench and the real-time worker can share it across threads. A command enters transact(), which
 * applies the faults and the tag byte, and goes on to respond(), which picks an override, the boot
 * loader or the normal command answers. Time enters through advance(), which steps the state and
 * queues the stream lines that readStreamData() later hands out. The mutex is not recursive: code
 * that already holds it must call advanceLocked() and respond(), not the public methods.
 */
#include "sim/AnalogModule.h"

#include <algorithm>
#include <chrono>

#include "platform/LastError.h"
#include "sim/FirmwareImage.h"
#include "sim/BootLoader.h"
#include "sim/CommandAnswers.h"
#include "sim/ModuleText.h"
#include "sim/StreamLines.h"

namespace sim {

AnalogModule::AnalogModule(Options options) : m_core(std::move(options)) {
    if (m_core.options.timing == Timing::RealTime) {
        m_clock.start([this] {
            using clock = std::chrono::steady_clock;
            // `last` moves by the whole milliseconds handed on, not to `now`, so fractions are not
            // lost: after 10.7 ms the clock gets 10 and the other 0.7 count in the next round.
            auto last = clock::now();
            // One wait serves as both pace and stop signal: a timeout means another round, and
            // setting m_stopClock ends the loop at once.
            while (platform::waitOne(&m_stopClock, 10) == platform::WAIT_TIMEOUT) {
                const auto now = clock::now();
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
                if (ms <= 0) continue;
                last += std::chrono::milliseconds(ms);
                advance(static_cast<std::uint32_t>(ms));
            }
        });
    }
}

// The event must be set before the join, or the worker would loop on and the join would not
// return. The mutex is not taken here, because the worker may need it to finish a last advance().
AnalogModule::~AnalogModule() {
    m_stopClock.set();
    m_clock.join();
}

// ---- Power and streaming ------------------------------------------------------

void AnalogModule::setPower(bool on) {
    std::lock_guard lock(m_mutex);
    // Logged before the comparison, so the log also shows requests that change nothing; a repeated
    // "on" does not restart the module.
    m_powerLog.push_back(on);
    if (on == m_core.powered) return;
    m_core.powered = on;
    if (on) {
        m_core.powerOn();
    } else {
        m_core.powerOff();
    }
}

// Logs the request and reports success even without power.
bool AnalogModule::setStreaming(bool on) {
    std::lock_guard lock(m_mutex);
    m_streamingLog.push_back(on);
    m_core.driverStreaming = on;
    if (on) m_core.signalIfWaiting();
    return true;
}

// The result is true on every path; "nothing to read" shows only as returned == 0.
bool AnalogModule::readStreamData(char* buffer, std::size_t capacity, std::size_t& returned) {
    std::lock_guard lock(m_mutex);
    returned = 0;
    // The capacity check also protects the writes to buffer[0] and the `capacity - 1` further
    // down.
    if (!m_core.powered || capacity == 0) return true;
    if (m_core.flags) {
        // The tag alone: the stream text waits until the flags were asked.
        buffer[0] = '#';
        returned = 1;
        return true;
    }
    if (m_core.stream.empty()) return true;
    buffer[0] = '@';
    std::size_t used = 1;
    // Takes whole queue entries while they fit. With a capacity of 64 and three entries of 30
    // bytes, `used` goes 1, 31, 61; the third would make 91, so it stays queued.
    while (!m_core.stream.empty() && used + m_core.stream.front().size() <= capacity) {
        m_core.stream.front().copy(buffer + used, m_core.stream.front().size());
        used += m_core.stream.front().size();
        m_core.stream.pop_front();
    }
    if (used == 1) {
        // Text longer than one read: as much as fits, the rest next time.
        std::string& front = m_core.stream.front();
        // One byte belongs to the tag. With a capacity of 64 and an entry of 100 bytes, 63 go out
        // now and 37 stay at the front of the queue.
        const std::size_t part = capacity - 1;
        front.copy(buffer + 1, part);
        front.erase(0, part);
        used = capacity;
    }
    returned = used;
    // Signals again for what is left, so a reader that does one read per signal comes back for the
    // rest.
    if (!m_core.stream.empty()) m_core.ready.set();
    return true;
}

// ---- The clock and the readings -----------------------------------------------

void AnalogModule::advance(std::uint32_t ms) {
    std::lock_guard lock(m_mutex);
    advanceLocked(m_core.nowMs + ms);
}

// Needs the mutex held. Moves in steps from one due line to the next, so each line is made from
// the state at its own time: from 0 to 250 with a period of 100 and the first line due at 100, it
// steps to 100, 200 and then 250.
void AnalogModule::advanceLocked(std::uint64_t to) {
    ModuleCore& m = m_core;
    // A period of 0 means no lines, and without this test it would make the loop endless, as the
    // due time would not move.
    while (m.options.streamPeriodMs && m.nextLineAtMs <= to) {
        // A due time may already lie behind the clock; the max keeps time from running backwards.
        m.step(std::max(m.nextLineAtMs, m.nowMs));
        // The due time moves on even when no line is made, so no backlog bursts out once readings
        // are switched on.
        m.nextLineAtMs += m.options.streamPeriodMs;
        for (std::uint32_t n = 0; n < std::max(m.options.linesPerPeriod, 1u); ++n) {
            if (!m.powered || m.eventMode != 1 || !m.profile || m.bootLoader) break;
            std::string line = streamLine(m);
            if (!line.empty()) m.queueStream(std::move(line));
        }
    }
    if (to > m.nowMs) m.step(to);
}

// ---- Transactions -------------------------------------------------------------

bool AnalogModule::transact(std::string_view command, char* answer, std::size_t capacity, std::size_t& returned) {
    // Cleared first, so the failing paths and the empty answer report 0 bytes.
    returned = 0;
    std::uint32_t latency;
    bool fail = false;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the power and fault checks, so the transcript also holds commands that
        // got no answer.
        m_transcript.push_back(std::string(command));
        if (!m_core.powered) {
            platform::setLastError(platform::ERROR_DEVICE_NOT_CONNECTED);
            return false;
        }
        latency = m_latencyMs;
        // This counter and the word's own below are independent: a command that meets both uses up
        // one of each.
        if (m_failNext > 0) {
            --m_failNext;
            fail = true;
        }
        auto silent = m_failWords.find(commandWord(command));
        if (silent != m_failWords.end() && silent->second > 0) {
            if (--silent->second == 0) m_failWords.erase(silent);
            fail = true;
        }
    }
    // The wait runs without the lock, so the clock, stream reads and bench calls go on meanwhile.
    // The state the answer is made from may thus differ from the one at the call.
    if (latency) platform::sleepMs(latency);
    // A failed command never reaches respond(): it changes no module state and uses up no
    // override, empty answer or injected tag. It still takes the full latency.
    if (fail) {
        platform::setLastError(platform::ERROR_TIMEOUT);
        return false;
    }
    std::lock_guard lock(m_mutex);
    // Here too the command is not carried out, but the call succeeds.
    if (m_emptyNext > 0) {
        --m_emptyNext;
        return true;
    }
    // Raised flags show in the tag of every answer but the one that asks them.
    char tag = m_core.flags ? '#' : '@';
    // The tag was chosen before respond() runs, so flags that the command itself raises or clears
    // do not alter the tag of its own answer.
    std::string word;
    std::string body = respond(command, word);
    if (word == "GE") tag = '@';
    if (m_tagNext > 0) {
        --m_tagNext;
        tag = m_tag;
    }
    // A set's own flags ride on the next answer.
    if (m_core.raiseAfterAnswer) {
        m_core.raise(m_core.raiseAfterAnswer);
        m_core.raiseAfterAnswer = 0;
    }
    std::string out;
    out.reserve(body.size() + 3);
    out += tag;
    out += body;
    out += m_core.options.answerLineEnd;
    // An answer longer than the buffer is cut without an error, and no terminating zero is added:
    // 20 bytes into a capacity of 8 give returned == 8.
    returned = std::min(out.size(), capacity);
    out.copy(answer, returned);
    return true;
}

// The reply to one received command line, under the lock.
std::string AnalogModule::respond(std::string_view received, std::string& word) {
    // A data block carries binary bytes, which may look like spaces or line ends.
    const bool block = commandWord(received) == "WY";
    Command command;
    if (block)
        command.word = "WY";
    else if (!parseCommand(received, command))
        return "?NO DOLLAR";
    // Handed out before the override lookup, so an overridden "GE" is still recognised by
    // transact(). After a line that does not parse, it stays empty.
    word = command.word;
    auto found = m_overrides.find(command.word);
    if (found != m_overrides.end()) {
        // Copied first, because the erase below destroys the stored string. With times 2 the entry
        // serves two answers and goes; -1 is never counted down.
        std::string reply = found->second.reply;
        if (found->second.times > 0 && --found->second.times == 0) m_overrides.erase(found);
        return reply;
    }
    // Cuts off the three bytes "$WY" and passes the rest on raw, line end included.
    if (block) return m_core.bootLoader ? writeBlock(m_core, received.substr(3)) : "?UNKNOWN COMMAND";
    if (m_core.bootLoader) return bootLoaderAnswer(m_core, command);
    return commandAnswer(m_core, command);
}

// ---- The bench, faults and records --------------------------------------------

bool AnalogModule::plug(const std::string& profile) {
    const HeadProfile* found = findHeadProfile(profile);
    // An unknown name leaves the present head in place.
    if (!found) return false;
    std::lock_guard lock(m_mutex);
    m_core.plugHead(found);
    return true;
}

void AnalogModule::unplug() {
    std::lock_guard lock(m_mutex);
    m_core.plugHead(nullptr);
}

bool AnalogModule::scheduleHead(std::uint64_t atMs, const std::string& profile) {
    // Null has two meanings here, "unplug" and "not found"; the next line tells them apart by the
    // name.
    const HeadProfile* found = profile == "none" ? nullptr : findHeadProfile(profile);
    if (!found && profile != "none") return false;
    std::lock_guard lock(m_mutex);
    // upper_bound keeps the list sorted by time and puts a new step behind those of the same time,
    // so equal times keep the order of the calls.
    const auto at = std::upper_bound(m_core.headSchedule.begin(), m_core.headSchedule.end(), atMs,
                                     [](std::uint64_t t, const auto& step) { return t < step.first; });
    m_core.headSchedule.insert(at, {atMs, found});
    return true;
}

void AnalogModule::raise(std::uint32_t flags) {
    std::lock_guard lock(m_mutex);
    if (m_core.powered) m_core.raise(flags);
}

void AnalogModule::setLaserPower(double watts) {
    std::lock_guard lock(m_mutex);
    // Each setter replaces the whole source, so continuous power and pulses are never both left
    // set.
    m_core.source = Source{watts, 0.0, 0.0};
    m_core.sourceSetByBench = true;
}

void AnalogModule::setPulsedLaser(double pulseEnergyJ, double repetitionHz) {
    std::lock_guard lock(m_mutex);
    m_core.source = Source{0.0, pulseEnergyJ, repetitionHz};
    m_core.sourceSetByBench = true;
}

void AnalogModule::scheduleLaserPower(std::uint64_t atMs, double watts) {
    std::lock_guard lock(m_mutex);
    const auto at = std::upper_bound(m_core.laserSchedule.begin(), m_core.laserSchedule.end(), atMs,
                                     [](std::uint64_t t, const auto& step) { return t < step.first; });
    m_core.laserSchedule.insert(at, {atMs, watts});
}

void AnalogModule::placeBeam(const BeamPlace& place) {
    std::lock_guard lock(m_mutex);
    m_core.beam = place;
}

void AnalogModule::scheduleBeam(std::uint64_t atMs, const BeamPlace& place) {
    std::lock_guard lock(m_mutex);
    const auto at = std::upper_bound(m_core.beamSchedule.begin(), m_core.beamSchedule.end(), atMs,
                                     [](std::uint64_t t, const auto& step) { return t < step.first; });
    m_core.beamSchedule.insert(at, {atMs, place});
}

void AnalogModule::setTimeConstant(double seconds) {
    std::lock_guard lock(m_mutex);
    m_core.timeConstantS = seconds;
}

void AnalogModule::toggleFilter() {
    std::lock_guard lock(m_mutex);
    if (!m_core.powered) return;
    std::uint32_t flags = flagFilterChanged;
    for (const char* word : {"FQ", "BQ"}) {
        // Without a head the search is skipped and end() stands for "no such setting", which the
        // next test handles along with a missing word.
        auto it = m_core.profile ? m_core.head.choices.find(word) : m_core.head.choices.end();
        if (it == m_core.head.choices.end() || it->second.choices.empty()) continue;
        ChoiceSetting& filter = it->second;
        // Choices count from 1 and wrap: with three of them, 2 gives 3, and 3 gives 3 % 3 + 1 = 1.
        filter.current = filter.current % static_cast<int>(filter.choices.size()) + 1;
        flags |= flagSettingChanged;
    }
    // Raised once for both words, and also when the head has neither setting; then only the filter
    // flag is sent.
    m_core.raise(flags);
}

void AnalogModule::failZeroing(bool fail) {
    std::lock_guard lock(m_mutex);
    m_core.failZeroing = fail;
}

void AnalogModule::stallZeroing(bool stall) {
    std::lock_guard lock(m_mutex);
    m_core.stallZeroing = stall;
}

void AnalogModule::eraseFlash() {
    std::lock_guard lock(m_mutex);
    m_core.flashImage.assign(flashSize, 0xFF);
    // The running mode is not touched, so an application that is running goes on until the
    // restart.
    m_core.saved.instrument.applicationValid = false;
    m_core.persist();
}

void AnalogModule::failWord(const std::string& word, int times) {
    std::lock_guard lock(m_mutex);
    // Replaces an earlier count instead of adding to it: 5 and then 2 leaves 2.
    m_failWords[upper(word)] = times;
}

void AnalogModule::corruptNextBlocks(int n) {
    std::lock_guard lock(m_mutex);
    m_core.corruptBlocks = n;
}

void AnalogModule::stayInBootLoader(bool stay) {
    std::lock_guard lock(m_mutex);
    m_core.stayInBootLoader = stay;
}

void AnalogModule::failNext(int n) {
    std::lock_guard lock(m_mutex);
    m_failNext = n;
}

void AnalogModule::emptyNext(int n) {
    std::lock_guard lock(m_mutex);
    m_emptyNext = n;
}

void AnalogModule::tagNext(char tag, int n) {
    std::lock_guard lock(m_mutex);
    m_tag = tag;
    m_tagNext = n;
}

void AnalogModule::overrideReply(const std::string& word, const std::string& reply, int times) {
    std::lock_guard lock(m_mutex);
    m_overrides[upper(word)] = Override{reply, times};
}

void AnalogModule::clearOverrides() {
    std::lock_guard lock(m_mutex);
    m_overrides.clear();
}

void AnalogModule::setLatency(std::uint32_t ms) {
    std::lock_guard lock(m_mutex);
    m_latencyMs = ms;
}

void AnalogModule::injectStreamText(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_core.queueStream(text);
}

std::vector<std::string> AnalogModule::transcript() const {
    std::lock_guard lock(m_mutex);
    // A copy, oldest entry first, made under the lock, so the caller can read it while commands
    // keep arriving.
    return {m_transcript.begin(), m_transcript.end()};
}

void AnalogModule::clearTranscript() {
    std::lock_guard lock(m_mutex);
    m_transcript.clear();
}

std::vector<bool> AnalogModule::powerLog() const {
    std::lock_guard lock(m_mutex);
    return {m_powerLog.begin(), m_powerLog.end()};
}

std::vector<bool> AnalogModule::streamingLog() const {
    std::lock_guard lock(m_mutex);
    return {m_streamingLog.begin(), m_streamingLog.end()};
}

bool AnalogModule::powered() const {
    std::lock_guard lock(m_mutex);
    return m_core.powered;
}

int AnalogModule::eventMode() const {
    std::lock_guard lock(m_mutex);
    return m_core.eventMode;
}

int AnalogModule::timestampMode() const {
    std::lock_guard lock(m_mutex);
    return m_core.timestampMode;
}

int AnalogModule::measuringMode() const {
    std::lock_guard lock(m_mutex);
    return m_core.head.mode;
}

std::uint32_t AnalogModule::pendingFlags() const {
    std::lock_guard lock(m_mutex);
    return m_core.flags;
}

std::string AnalogModule::head() const {
    std::lock_guard lock(m_mutex);
    return m_core.profile ? m_core.profile->name : std::string();
}

std::uint64_t AnalogModule::timeMs() const {
    std::lock_guard lock(m_mutex);
    return m_core.nowMs;
}

double AnalogModule::reading() const {
    std::lock_guard lock(m_mutex);
    return m_core.shown;
}

Source AnalogModule::source() const {
    std::lock_guard lock(m_mutex);
    return m_core.source;
}

bool AnalogModule::inBootLoader() const {
    std::lock_guard lock(m_mutex);
    return m_core.bootLoader;
}

int AnalogModule::firmwareVersion() const {
    std::lock_guard lock(m_mutex);
    return m_core.saved.instrument.firmwareVersion;
}

std::vector<std::uint8_t> AnalogModule::flash() const {
    std::lock_guard lock(m_mutex);
    // An empty image stands for the factory contents, which are built for the caller here and not
    // stored.
    return m_core.flashImage.empty() ? m_core.factoryFlash() : m_core.flashImage;
}

}  // namespace sim
