#include "sim/AnalogModule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "platform/Debug.h"
#include "platform/LastError.h"
#include "platform/LocalTime.h"
#include "sim/FirmwareImage.h"

namespace sim {

namespace {

// Answers to "ZQ", by the module's zeroing state.
const char* const zeroTexts[5] = {"ZEROING FAILED", "ZEROING IN PROGRESS", "ZEROING NOT STARTED", "ZEROING ABORTED",
                                  "ZEROING COMPLETED"};
enum { zeroFailed, zeroInProgress, zeroNotStarted, zeroAborted, zeroCompleted };

// The module's own stream buffer: 200 lines, or a tenth of a second of
// them at fast rates, so that the bursts of the clock's steps all fit.
std::size_t streamBufferLines(const AnalogModule::Options& o) {
    const std::uint64_t perSecond =
        o.streamPeriodMs ? std::uint64_t{std::max(o.linesPerPeriod, 1u)} * 1000 / o.streamPeriodMs : 0;
    return std::max<std::size_t>(200, static_cast<std::size_t>(perSecond / 10));
}

const char* const badParameter = "?BAD PARAMETER";
const char* const notSupported = "?NOT SUPPORTED";

std::string upper(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A whole decimal integer, or false.
bool integer(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && errno == 0;
}

std::string printf1(const char* format, auto... values) {
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, format, values...);
    return std::string(buf, n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1) : 0);
}

// The command word of a received line, upper case: "$WY" and its data give "WY".
std::string commandWord(std::string_view command) {
    if (command.empty() || command.front() != '$') return {};
    std::string word;
    for (char c : command.substr(1)) {
        if (c == ' ' || c == '\r' || c == '\n') break;
        word += c;
    }
    word = upper(word);
    if (word.rfind("WY", 0) == 0) return "WY";
    return word;
}

// Nanometres of a wavelength entry ("1064", "10.6" in micrometres); 0 for "NONE".
long wavelengthNm(const std::string& entry) {
    if (entry.find('.') != std::string::npos) return std::lround(std::strtod(entry.c_str(), nullptr) * 1000.0);
    return std::strtol(entry.c_str(), nullptr, 10);
}

// The boot loader's own version, "DA1.00".
constexpr int bootLoaderVersion = 100;

std::string choiceAnswer(const ChoiceSetting& c) {
    std::string out = "*" + std::to_string(c.current);
    for (const auto& choice : c.choices) out += " " + choice;
    return out;
}

}  // namespace

void AnalogModule::Options::setStreamRate(std::uint32_t linesPerSecond) {
    const std::uint32_t rate = std::max(linesPerSecond, 1u);
    streamPeriodMs = rate >= 1000 ? 1 : (1000 + rate / 2) / rate;
    linesPerPeriod = rate >= 1000 ? rate / 1000 : 1;
}

AnalogModule::AnalogModule(Options options) : m_options(std::move(options)), m_random(m_options.seed) {
    m_bootLoaderAtPowerOn = m_options.startInBootLoader;
    m_saved.head = headProfiles().front().name;
    std::string why;
    if (!m_options.stateFile.empty() && !loadModuleState(m_options.stateFile, m_saved, &why) && !why.empty())
        platform::debugPrint(L"Simulated module: %hs ignored (%hs); starting from the defaults\r\n",
                             m_options.stateFile.string(), why);
    m_instrument = m_saved.instrument;
    m_profile = findHeadProfile(m_saved.head);
    if (m_profile) m_source = m_profile->source;
    loadHeadLocked();
    if (m_options.timing == Timing::RealTime) {
        m_clock.start([this] {
            using clock = std::chrono::steady_clock;
            auto last = clock::now();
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

AnalogModule::~AnalogModule() {
    m_stopClock.set();
    m_clock.join();
}

// ---- Power and streaming ------------------------------------------------------

void AnalogModule::setPower(bool on) {
    std::lock_guard lock(m_mutex);
    m_powerLog.push_back(on);
    if (on == m_powered) return;
    m_powered = on;
    if (on) {
        powerOnLocked();
    } else {
        m_stream.clear();
        m_flags = 0;
    }
}

// Everything that is not kept starts afresh; unsaved settings are gone.
void AnalogModule::powerOnLocked() {
    m_eventMode = 2;
    m_timestampMode = 1;
    m_flags = 0;
    m_raiseAfterAnswer = 0;
    m_zeroStatus = zeroNotStarted;
    // The boot loader keeps the module while its flash holds no whole image.
    m_bootLoader = m_bootLoaderAtPowerOn || !m_saved.instrument.applicationValid;
    m_bootLoaderAtPowerOn = false;
    m_writeAddress = flashBase;
    m_poweredAtMs = m_nowMs;
    m_nextLineAtMs = m_nowMs + m_options.streamPeriodMs;
    // Only a thermopile takes time to see the light; the others range on it
    // from the first answer on.
    if (m_profile && m_profile->response != Response::Thermal) m_shown = m_source.averagePowerW();
    m_stream.clear();
    m_instrument = m_saved.instrument;
    loadHeadLocked();
    m_exposureRunning = false;
    m_exposureSum = 0.0;
    m_exposurePulses = 0;
    m_exposureMs = 0;
    resetMeasurementLocked();
}

// What a reading of the current mode and range remembers.
void AnalogModule::resetMeasurementLocked() {
    m_held = 0.0;
    m_autoRange = -1;
    m_pulsesSinceLine = 0;
}

void AnalogModule::loadHeadLocked() {
    if (!m_profile) return;
    auto saved = m_saved.heads.find(m_profile->name);
    m_head = saved != m_saved.heads.end() ? saved->second : m_profile->defaults;
}

void AnalogModule::persistLocked() {
    if (m_options.stateFile.empty()) return;
    const bool saved = saveModuleState(m_options.stateFile, m_saved);
    // Said once, not at every setting; a later success lets the next failure be said again.
    if (!saved && !m_saveFailureSaid)
        platform::debugPrint(L"Simulated module: %hs cannot be written; its state will not be kept\r\n",
                             m_options.stateFile.string());
    m_saveFailureSaid = !saved;
}

bool AnalogModule::setStreaming(bool on) {
    std::lock_guard lock(m_mutex);
    m_streamingLog.push_back(on);
    m_driverStreaming = on;
    if (on) signalIfWaitingLocked();
    return true;
}

void AnalogModule::signalIfWaitingLocked() {
    if (m_powered && m_driverStreaming && (m_flags || !m_stream.empty())) m_ready.set();
}

void AnalogModule::raiseLocked(std::uint32_t flags) {
    const bool newlyRaised = (flags & ~m_flags) != 0;
    m_flags |= flags;
    if (newlyRaised) signalIfWaitingLocked();
}

void AnalogModule::queueStreamLocked(std::string text) {
    if (!m_powered || !m_driverStreaming) return;  // nobody takes it
    const bool wasEmpty = m_stream.empty();
    m_stream.push_back(std::move(text));
    while (m_stream.size() > streamBufferLines(m_options)) m_stream.pop_front();
    if (wasEmpty) signalIfWaitingLocked();
}

bool AnalogModule::readStreamData(char* buffer, std::size_t capacity, std::size_t& returned) {
    std::lock_guard lock(m_mutex);
    returned = 0;
    if (!m_powered || capacity == 0) return true;
    if (m_flags) {
        // The tag alone: the stream text waits until the flags were asked.
        buffer[0] = '#';
        returned = 1;
        return true;
    }
    if (m_stream.empty()) return true;
    buffer[0] = '@';
    std::size_t used = 1;
    while (!m_stream.empty() && used + m_stream.front().size() <= capacity) {
        m_stream.front().copy(buffer + used, m_stream.front().size());
        used += m_stream.front().size();
        m_stream.pop_front();
    }
    if (used == 1) {
        // Text longer than one read: as much as fits, the rest next time.
        std::string& front = m_stream.front();
        const std::size_t part = capacity - 1;
        front.copy(buffer + 1, part);
        front.erase(0, part);
        used = capacity;
    }
    returned = used;
    if (!m_stream.empty()) m_ready.set();
    return true;
}

// ---- The clock and the readings -----------------------------------------------

void AnalogModule::advance(std::uint32_t ms) {
    std::lock_guard lock(m_mutex);
    advanceLocked(m_nowMs + ms);
}

void AnalogModule::advanceLocked(std::uint64_t to) {
    auto step = [this](std::uint64_t t) {
        const std::uint64_t ms = t - m_nowMs;
        const double dt = static_cast<double>(ms) / 1000.0;
        m_nowMs = t;
        while (!m_laserSchedule.empty() && m_laserSchedule.front().first <= m_nowMs) {
            m_source = Source{m_laserSchedule.front().second, 0.0, 0.0};
            m_sourceSetByBench = true;
            m_laserSchedule.erase(m_laserSchedule.begin());
        }
        const double watts = m_source.averagePowerW();
        if (!m_profile) {
            m_shown = 0.0;
        } else if (m_profile->response == Response::Thermal) {
            const double tau = std::max(m_timeConstantS.value_or(m_profile->timeConstantS), 1e-3);
            m_shown += (watts - m_shown) * (1.0 - std::exp(-dt / tau));
        } else {
            m_shown = watts;
        }
        std::uint32_t pulses = 0;
        if (m_profile && m_source.pulsed()) {
            m_pulsePhase += dt * m_source.repetitionHz;
            const double whole = std::floor(m_pulsePhase);
            m_pulsePhase -= whole;
            pulses = static_cast<std::uint32_t>(std::min(whole, 1e9));
            if (pulses) {
                m_pulsesSinceLine += pulses;
                m_lastPulseEnergy = m_source.pulseEnergyJ * (1.0 + m_profile->noise * m_gauss(m_random));
            }
        }
        if (m_powered && m_exposureRunning) {
            m_exposureSum += watts * dt;
            m_exposurePulses += pulses;
            m_exposureMs += ms;
        }
        if (m_powered && m_zeroStatus == zeroInProgress && !m_stallZeroing && m_nowMs >= m_zeroEndsAtMs)
            m_zeroStatus = m_failZeroing ? zeroFailed : zeroCompleted;
        if (m_profile && m_head.range < 0 && !m_profile->ranges.empty()) {
            const int chosen = chooseRangeLocked(m_autoRange);
            if (m_autoRange >= 0 && chosen != m_autoRange && m_powered && m_options.reportAutoRange)
                raiseLocked(flagRangeChanged);
            m_autoRange = chosen;
        }
    };
    while (m_options.streamPeriodMs && m_nextLineAtMs <= to) {
        step(std::max(m_nextLineAtMs, m_nowMs));
        m_nextLineAtMs += m_options.streamPeriodMs;
        for (std::uint32_t n = 0; n < std::max(m_options.linesPerPeriod, 1u); ++n) {
            if (!m_powered || m_eventMode != 1 || !m_profile || m_bootLoader) break;
            std::string line = streamLineLocked();
            if (!line.empty()) queueStreamLocked(std::move(line));
        }
    }
    if (to > m_nowMs) step(to);
}

int AnalogModule::rangeInUseLocked() const {
    if (!m_profile || m_profile->ranges.empty()) return 0;
    const int count = static_cast<int>(m_profile->ranges.size());
    if (m_head.range >= 0) return std::min(m_head.range, count - 1);
    return m_autoRange >= 0 ? m_autoRange : chooseRangeLocked(-1);
}

// Auto-ranging: the smallest range that holds the level, with a margin
// before stepping down so that noise does not make it hop.
int AnalogModule::chooseRangeLocked(int from) const {
    const auto& ranges = m_profile->ranges;
    const int count = static_cast<int>(ranges.size());
    const double level = std::fabs(levelLocked());
    auto fullScale = [&](int i) { return ranges[static_cast<std::size_t>(i)].fullScale; };
    if (from < 0) {
        int chosen = 0;
        for (int i = 0; i < count; ++i)
            if (level <= fullScale(i)) chosen = i;
        return chosen;
    }
    int range = std::min(from, count - 1);
    while (range > 0 && level > fullScale(range)) --range;
    while (range + 1 < count && level < 0.9 * fullScale(range + 1)) ++range;
    return range;
}

double AnalogModule::fullScaleLocked() const {
    if (!m_profile || m_profile->ranges.empty()) return 1.0;
    return m_profile->ranges[static_cast<std::size_t>(rangeInUseLocked())].fullScale;
}

// What the head's ranges measure in the current mode: the pulses' energy,
// or the light in the mode's unit.
double AnalogModule::levelLocked() const {
    if (m_head.mode == 3 || m_head.mode == 14) return m_source.pulsed() ? m_source.pulseEnergyJ : 0.0;
    return modeValueLocked(m_shown);
}

// Watts on the head in the unit of the mode: photometric modes see the light
// as the eye does (683 lm/W over a 1 cm² aperture), irradiance over 1 cm².
double AnalogModule::modeValueLocked(double watts) const {
    switch (m_head.mode) {
    case 7: return watts * 683.0 / 1e-4;            // lx
    case 8: return watts * 683.0 / 1e-4 / 10.764;   // fc
    case 13: return watts * 683.0;                  // lm
    default: return watts;                          // W, and W/cm² over 1 cm²
    }
}

// One reading line of the current measuring mode; empty for a mode whose
// lines this head does not stream.
std::string AnalogModule::streamLineLocked() {
    std::string line;
    const bool pyro = m_profile->response == Response::Pyroelectric;
    switch (m_head.mode) {
    case 4:  // the sum, its pulses and tenths of a second
        return printf1("*%.4E %u %u\n", m_exposureSum, m_exposurePulses,
                       static_cast<unsigned>(m_exposureMs / 100));
    case 10:  // the sum over the 1 cm² aperture and tenths of a second
        return printf1("*%.4E %u\n", m_exposureSum, static_cast<unsigned>(m_exposureMs / 100));
    case 3:
    case 14:
        line = pulseLineLocked();
        break;
    case 5:
        line = m_profile->beamTrack ? powerLineLocked(nullptr) + trackFieldsLocked() : std::string();
        break;
    default:
        line = powerLineLocked(pyro && m_source.pulsed() ? "FREQ" : nullptr);
        break;
    }
    if (line.empty()) return line;
    if (m_timestampMode == 2) {
        const std::uint64_t us = (m_nowMs - m_poweredAtMs) * 1000;
        line += printf1(" T %X", static_cast<unsigned>(us & 0xFFFFFF));
    }
    line += "\n";
    return line;
}

// A power-like reading: the light in the mode's unit with the head's noise.
std::string AnalogModule::powerLineLocked(const char* extra) {
    const int mode = m_head.mode;
    const double fullScale = fullScaleLocked();
    double value = modeValueLocked(m_shown - m_head.zeroOffset) + m_profile->noise * fullScale * m_gauss(m_random);
    if (mode == 11) value = m_held = std::max(m_held, value);  // "Hold" keeps the highest
    std::string line;
    const double largest = m_profile->ranges.empty() ? 0.0 : m_profile->ranges.front().fullScale;
    if (m_profile->response == Response::Photodiode && largest > 0 && value > largest * 1.05)
        line = "*SAT";
    else if (m_head.range >= 0 && value > fullScale * 1.05)
        line = "*Over";
    else
        line = printf1("*%.4E", value);
    if (extra) line += printf1(" FREQ %.1f", m_source.repetitionHz);
    return line;
}

// Energy modes: one line per pulse; while none came, the head waits armed.
std::string AnalogModule::pulseLineLocked() {
    if (m_pulsesSinceLine == 0) return "*WAITING";
    m_pulsesSinceLine = 0;
    const bool pyro = m_profile->response == Response::Pyroelectric;
    double value = m_lastPulseEnergy;
    // "Pulsed Power": the pulse's energy over its length (ms).
    if (m_head.mode == 14) value /= std::max(m_head.pulseLength.value_or(1), 1) * 0.001;
    if (m_head.range >= 0 && value > fullScaleLocked() * 1.05) return pyro ? "*ENERGY OVER" : "*over";
    std::string line = printf1("*%.4E", value);
    if (pyro) line += printf1(" FREQ %.1f", m_source.repetitionHz);
    return line;
}

// " F <flags> X <mm> Y <mm> S <mm>": the beam wanders slowly about the
// centre. Without light there is no position (bit 15) and no size (bit 31).
std::string AnalogModule::trackFieldsLocked() {
    const BeamTrack& track = *m_profile->beamTrack;
    const double smallest = m_profile->ranges.empty() ? 0.0 : m_profile->ranges.back().fullScale;
    if (m_shown < smallest * 0.01) return " F 80008000 X 0.00 Y 0.00 S 0.00";
    const double t = static_cast<double>(m_nowMs) / 1000.0;
    const double x = 0.5 * std::sin(t * 2 * std::numbers::pi / 7.0) + 0.02 * m_gauss(m_random);
    const double y = 0.3 * std::sin(t * 2 * std::numbers::pi / 11.0 + 1.0) + 0.02 * m_gauss(m_random);
    const double size = track.sizeMm * (1.0 + 0.01 * m_gauss(m_random));
    return printf1(" F 0 X %.2f Y %.2f S %.2f", x, y, size);
}

// ---- Transactions -------------------------------------------------------------

bool AnalogModule::transact(std::string_view command, char* answer, std::size_t capacity, std::size_t& returned) {
    returned = 0;
    std::uint32_t latency;
    bool fail = false;
    {
        std::lock_guard lock(m_mutex);
        m_transcript.emplace_back(command);
        if (!m_powered) {
            platform::setLastError(platform::ERROR_DEVICE_NOT_CONNECTED);
            return false;
        }
        latency = m_latencyMs;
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
    if (latency) platform::sleepMs(latency);
    if (fail) {
        platform::setLastError(platform::ERROR_TIMEOUT);
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (m_emptyNext > 0) {
        --m_emptyNext;
        return true;
    }
    // Raised flags show in the tag of every answer but the one that asks them.
    char tag = m_flags ? '#' : '@';
    std::string word;
    std::string body = respond(command, word);
    if (word == "GE") tag = '@';
    if (m_tagNext > 0) {
        --m_tagNext;
        tag = m_tag;
    }
    // A set's own flags ride on the next answer.
    if (m_raiseAfterAnswer) {
        raiseLocked(m_raiseAfterAnswer);
        m_raiseAfterAnswer = 0;
    }
    std::string out;
    out.reserve(body.size() + 3);
    out += tag;
    out += body;
    out += m_options.answerLineEnd;
    returned = std::min(out.size(), capacity);
    out.copy(answer, returned);
    return true;
}

// The reply to one received command line, under the lock.
std::string AnalogModule::respond(std::string_view received, std::string& word) {
    if (commandWord(received) == "WY") {
        // A data block: binary bytes, which may look like spaces or line ends.
        word = "WY";
        auto found = m_overrides.find(word);
        if (found != m_overrides.end()) {
            std::string reply = found->second.reply;
            if (found->second.times > 0 && --found->second.times == 0) m_overrides.erase(found);
            return reply;
        }
        if (!m_bootLoader) return "?UNKNOWN COMMAND";
        return onWy(received.substr(3));
    }
    std::string_view text = received;
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n")
        text.remove_suffix(2);
    else if (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text.empty() || text.front() != '$') return "?NO DOLLAR";
    text.remove_prefix(1);
    Command command;
    const std::size_t space = text.find(' ');
    command.word = upper(text.substr(0, space));
    word = command.word;
    if (space != std::string_view::npos) {
        std::string_view rest = text.substr(space + 1);
        while (!rest.empty()) {
            const std::size_t next = rest.find(' ');
            if (next != 0) command.args.emplace_back(rest.substr(0, next));
            if (next == std::string_view::npos) break;
            rest.remove_prefix(next + 1);
        }
    }
    auto found = m_overrides.find(command.word);
    if (found != m_overrides.end()) {
        std::string reply = found->second.reply;
        if (found->second.times > 0 && --found->second.times == 0) m_overrides.erase(found);
        return reply;
    }
    if (m_bootLoader) return bootLoaderWord(command);
    return dispatch(command);
}

std::string AnalogModule::dispatch(const Command& command) {
    static const std::map<std::string, Handler> handlers = {
        {"HRDN", &AnalogModule::onHrdn}, {"VE", &AnalogModule::onVe},     {"__EV", &AnalogModule::onEv},
        {"__TS", &AnalogModule::onTs},   {"RR", &AnalogModule::onRr},     {"WR", &AnalogModule::onWr},
        {"SA", &AnalogModule::onSa},     {"SR", &AnalogModule::onSr},     {"AD", &AnalogModule::onAd},
        {"HRRL", &AnalogModule::onHrrl}, {"II", &AnalogModule::onIi},     {"MA", &AnalogModule::onMa},
        {"DS", &AnalogModule::onDs},     {"ZE", &AnalogModule::onZe},     {"ZQ", &AnalogModule::onZq},
        {"ZA", &AnalogModule::onZa},     {"ZS", &AnalogModule::onZs},     {"DC", &AnalogModule::onDc},
        {"HI", &AnalogModule::onHi},     {"HT", &AnalogModule::onHt},     {"VH", &AnalogModule::onVh},
        {"RQ", &AnalogModule::onRq},     {"CQ", &AnalogModule::onCq},     {"MM", &AnalogModule::onMm},
        {"GU", &AnalogModule::onGu},     {"SI", &AnalogModule::onSi},     {"AW", &AnalogModule::onAw},
        {"AQ", &AnalogModule::onChoice}, {"ET", &AnalogModule::onChoice}, {"FQ", &AnalogModule::onChoice},
        {"DQ", &AnalogModule::onChoice}, {"PL", &AnalogModule::onChoice}, {"BQ", &AnalogModule::onChoice},
        {"EP", &AnalogModule::onEp},     {"AAPC", &AnalogModule::onAapc}, {"AR", &AnalogModule::onAr},
        {"WN", &AnalogModule::onWn},     {"GE", &AnalogModule::onGe},     {"SO", &AnalogModule::onSo},
        {"HC", &AnalogModule::onHc},     {"IC", &AnalogModule::onIc},     {"__XP", &AnalogModule::onXp},
        {"SP", &AnalogModule::onSp},     {"SE", &AnalogModule::onSe},     {"BT", &AnalogModule::onBt},
        {"BI2", &AnalogModule::onBi2},   {"BI5", &AnalogModule::onBi5},   {"QP", &AnalogModule::onQp},
        {"UT", &AnalogModule::onUt},     {"DL", &AnalogModule::onDl},     {"WI", &AnalogModule::onWi},
        {"WL", &AnalogModule::onWl},     {"WE", &AnalogModule::onWe},     {"WD", &AnalogModule::onWd},
    };
    auto it = handlers.find(command.word);
    if (it == handlers.end()) return "?UNKNOWN COMMAND";
    return (this->*(it->second))(command);
}

std::string AnalogModule::versionText() const {
    const int v = m_instrument.firmwareVersion;
    return printf1("SA%d.%02d", v / 100, v % 100);
}

std::string AnalogModule::onHrdn(const Command&) { return "*"; }

std::string AnalogModule::onVe(const Command&) { return "*" + versionText(); }

std::string AnalogModule::onEv(const Command& c) {
    long mode;
    if (c.args.size() != 1 || !integer(c.args[0], mode) || (mode != 1 && mode != 2)) return badParameter;
    m_eventMode = static_cast<int>(mode);
    return "*" + std::to_string(mode);
}

std::string AnalogModule::onTs(const Command& c) {
    long mode;
    if (c.args.size() != 1 || !integer(c.args[0], mode) || (mode != 1 && mode != 2)) return badParameter;
    m_timestampMode = static_cast<int>(mode);
    return "*" + std::to_string(mode);
}

std::string AnalogModule::onRr(const Command&) { return "*" + std::to_string(m_slowChannel); }

std::string AnalogModule::onWr(const Command& c) {
    long channel;
    if (c.args.size() != 1 || !integer(c.args[0], channel) || channel < 0 || channel > 15) return badParameter;
    m_slowChannel = static_cast<int>(channel);
    return "*";
}

std::string AnalogModule::onSa(const Command&) { return printf1("*%.5f", 0.01234 + 0.0001 * m_slowChannel); }

std::string AnalogModule::onSr(const Command&) { return "*" + std::to_string(1234 + m_slowChannel); }

std::string AnalogModule::onAd(const Command& c) {
    long code;
    if (c.args.size() != 1 || !integer(c.args[0], code) || !(code == 0 || code == 1 || (code >= 10 && code <= 15)))
        return badParameter;
    return "*" + std::to_string(2048 + code);
}

std::string AnalogModule::onHrrl(const Command&) { return "*A=0 B=1 " + versionText(); }

std::string AnalogModule::onIi(const Command&) { return "*AM " + m_instrument.serialNumber + " R1"; }

std::string AnalogModule::onMa(const Command& c) {
    long n;
    if (c.args.size() != 1 || !integer(c.args[0], n)) return badParameter;
    ChoiceSetting& setting = m_instrument.lineFrequency;
    if (n != 0) {
        if (n < 1 || n > static_cast<long>(setting.choices.size())) return badParameter;
        setting.current = static_cast<int>(n);
        settingChanged();
    }
    return choiceAnswer(setting);
}

std::string AnalogModule::onDs(const Command& c) {
    long volts;
    if (c.args.size() != 1 || !integer(c.args[0], volts)) return badParameter;
    if (volts != 0) {
        if (volts != 1 && volts != 2 && volts != 5 && volts != 10) return badParameter;
        m_instrument.analogOutputVolts = static_cast<int>(volts);
        settingChanged();
    }
    return "*" + std::to_string(m_instrument.analogOutputVolts);
}

std::string AnalogModule::onZe(const Command&) {
    if (!m_profile) return notSupported;
    if (m_zeroStatus != zeroInProgress) {
        m_zeroStatus = zeroInProgress;
        m_zeroEndsAtMs = m_nowMs + m_options.zeroingMs;
    }
    return std::string("*") + zeroTexts[zeroInProgress];
}

std::string AnalogModule::onZq(const Command&) { return std::string("*") + zeroTexts[m_zeroStatus]; }

std::string AnalogModule::onZa(const Command&) {
    if (m_zeroStatus != zeroInProgress) return std::string("*") + zeroTexts[zeroNotStarted];
    m_zeroStatus = zeroAborted;
    return std::string("*") + zeroTexts[zeroAborted];
}

std::string AnalogModule::onZs(const Command&) {
    if (m_zeroStatus != zeroCompleted) return "?NOT COMPLETED";
    m_head.zeroOffset = m_shown;
    if (m_profile) {
        m_saved.heads[m_profile->name] = m_head;
        persistLocked();
    }
    return "*SAVED";
}

namespace {

// "Calibrated a year ago, due yesterday" by the device clock (day-month-year).
std::string overdueCalibrationDates() {
    using namespace std::chrono;
    const platform::SystemTime now = platform::localTime();
    const sys_days today{year(now.year) / month(now.month) / day(now.day)};
    auto text = [](sys_days d) {
        const year_month_day ymd{d};
        return std::to_string(unsigned(ymd.day())) + "-" + std::to_string(unsigned(ymd.month())) + "-" +
               std::to_string(int(ymd.year()));
    };
    return text(today - days(366)) + " " + text(today - days(1));
}

}  // namespace

std::string AnalogModule::onDc(const Command& c) {
    long which;
    if (c.args.size() != 1 || !integer(c.args[0], which) || (which != 0 && which != 1)) return badParameter;
    if (which == 1 && !m_profile) return notSupported;
    if (m_options.calibrationOverdue) return "*" + overdueCalibrationDates();
    return "*" + (which == 0 ? m_instrument.calibrationDates : m_head.calibrationDates);
}

std::string AnalogModule::onHi(const Command&) {
    if (!m_profile) return "*XX 0 " + std::string(12, ' ') + " 0";
    return "*" + m_profile->identification;
}

std::string AnalogModule::onHt(const Command&) { return m_profile ? "*" + m_profile->finerType : "*NO"; }

std::string AnalogModule::onVh(const Command&) {
    if (!m_profile || m_profile->headVersion.empty()) return notSupported;
    return "*" + m_profile->headVersion;
}

std::string AnalogModule::onRq(const Command& c) {
    long raw;
    if (c.args.size() != 1 || !integer(c.args[0], raw)) return badParameter;
    if (!m_profile || !m_head.response) return notSupported;
    if (raw != 0) {
        if (raw < 1 || raw > 65535) return badParameter;
        m_head.response = static_cast<double>(raw) / 10000.0;
        settingChanged();
    }
    return printf1("*%.4f", *m_head.response);
}

std::string AnalogModule::onCq(const Command& c) {
    long kind, raw = 0;
    if (c.args.empty() || c.args.size() > 2 || !integer(c.args[0], kind)) return badParameter;
    if (!m_profile) return notSupported;
    if (kind > 0) {
        if (c.args.size() != 2 || !integer(c.args[1], raw) || raw < 1 || raw > 65535 || kind > 2) return badParameter;
        (kind == 1 ? m_head.overall : m_head.laser) = static_cast<double>(raw) / 10000.0;
        settingChanged();
    }
    return printf1("*%.4f %.4f %.4f %.6f", m_head.overall, m_head.laser, m_head.unused, m_head.sensitivity);
}

std::string AnalogModule::onMm(const Command& c) {
    long mode;
    if (c.args.size() != 1 || !integer(c.args[0], mode)) return badParameter;
    if (!m_profile) return notSupported;
    if (mode != 0) {
        if (std::find(m_profile->modes.begin(), m_profile->modes.end(), mode) == m_profile->modes.end())
            return "?BAD MODE";
        m_head.mode = static_cast<int>(mode);
        resetMeasurementLocked();
        settingChanged();
    }
    std::string out = "*" + std::to_string(m_head.mode);
    for (int m : m_profile->modes) out += " " + std::to_string(m);
    return out;
}

std::string AnalogModule::onGu(const Command&) {
    if (!m_profile) return notSupported;
    // The range reported is the one chosen: any later step raises its flag.
    if (m_head.range < 0 && m_autoRange < 0 && !m_profile->ranges.empty()) m_autoRange = chooseRangeLocked(-1);
    return "*" + std::to_string(rangeInUseLocked());
}

std::string AnalogModule::onSi(const Command&) {
    if (!m_profile) return notSupported;
    auto it = m_profile->unitByMode.find(m_head.mode);
    return "*" + (it != m_profile->unitByMode.end() ? it->second : std::string("W"));
}

std::string AnalogModule::onAw(const Command&) {
    const Wavelengths& w = m_head.wavelengths;
    if (!m_profile || w.kind == "N/A" || w.entries.empty()) return "*N/A";
    std::string out = "*" + w.kind;
    if (w.kind == "CONTINUOUS") out += " " + std::to_string(w.minNm) + " " + std::to_string(w.maxNm);
    out += " " + std::to_string(w.current);
    for (const auto& e : w.entries) out += " " + e;
    return out;
}

// The settings answered as a choice list: "ET", "AQ", "FQ", "DQ", "PL", "Bq".
std::string AnalogModule::onChoice(const Command& c) {
    long n;
    if (c.args.size() != 1 || !integer(c.args[0], n)) return badParameter;
    auto it = m_profile ? m_head.choices.find(c.word) : m_head.choices.end();
    if (it == m_head.choices.end()) return c.word == "PL" ? "*" : notSupported;
    ChoiceSetting& setting = it->second;
    if (n != 0) {
        if (n < 1 || n > static_cast<long>(setting.choices.size())) return badParameter;
        setting.current = static_cast<int>(n);
        settingChanged(setting.extraFlags);
    }
    return choiceAnswer(setting);
}

std::string AnalogModule::onEp(const Command& c) {
    long value;
    if (c.args.size() != 1 || !integer(c.args[0], value)) return badParameter;
    if (!m_profile || !m_head.pulseLength) return notSupported;
    if (value != 0) {
        if (value < 1 || value > 10000) return badParameter;
        m_head.pulseLength = static_cast<int>(value);
        settingChanged();
    }
    return "*" + std::to_string(*m_head.pulseLength);
}

std::string AnalogModule::onAapc(const Command& c) {
    long value;
    if (c.args.size() != 1 || !integer(c.args[0], value)) return badParameter;
    if (!m_profile || !m_head.lowFrequencyPeriodUs) return notSupported;
    if (value != 0) {
        if (value < 1 || value > 200000) return badParameter;
        m_head.lowFrequencyPeriodUs = static_cast<int>(value);
        settingChanged();
    }
    return "*" + std::to_string(*m_head.lowFrequencyPeriodUs);
}

std::string AnalogModule::onAr(const Command&) {
    if (!m_profile || m_profile->ranges.empty()) return notSupported;
    std::string out = "*" + std::to_string(m_head.range);
    if (m_profile->dbmRange) out += " dBm";
    if (m_profile->autoRange) out += " AUTO";
    for (const auto& r : m_profile->ranges) out += " " + r.name;
    return out;
}

std::string AnalogModule::onWn(const Command& c) {
    long range;
    if (c.args.size() != 1 || !integer(c.args[0], range)) return badParameter;
    if (!m_profile || m_profile->ranges.empty()) return notSupported;
    const long lowest = m_profile->dbmRange ? -2 : m_profile->autoRange ? -1 : 0;
    if (range < lowest || range >= static_cast<long>(m_profile->ranges.size())) return badParameter;
    m_head.range = static_cast<int>(range);
    m_autoRange = -1;
    settingChanged();
    return "*";
}

std::string AnalogModule::onGe(const Command&) {
    const std::uint32_t flags = m_flags;
    m_flags = 0;
    if (!m_stream.empty()) signalIfWaitingLocked();
    return printf1("*%X", flags);
}

std::string AnalogModule::onSo(const Command& c) {
    // The offset is stored only: the instrument applies its own.
    if (c.args.size() != 1) return badParameter;
    char* end = nullptr;
    std::strtod(c.args[0].c_str(), &end);
    if (end == c.args[0].c_str() || *end != '\0') return badParameter;
    return "*";
}

std::string AnalogModule::onHc(const Command& c) {
    if (c.args.size() != 1 || (c.args[0] != "S" && c.args[0] != "C" && c.args[0] != "R")) return badParameter;
    if (!m_profile) return notSupported;
    m_saved.heads[m_profile->name] = m_head;
    persistLocked();
    return "*";
}

std::string AnalogModule::onIc(const Command&) {
    m_saved.instrument.lineFrequency = m_instrument.lineFrequency;
    m_saved.instrument.analogOutputVolts = m_instrument.analogOutputVolts;
    persistLocked();
    return "*";
}

std::string AnalogModule::onXp(const Command& c) {
    if (c.args.size() != 1 || (c.args[0] != "R" && c.args[0] != "P" && c.args[0] != "I")) return badParameter;
    if (c.args[0] == "R") {
        m_exposureRunning = true;
    } else if (c.args[0] == "P") {
        m_exposureRunning = false;
    } else {
        m_exposureSum = 0.0;
        m_exposurePulses = 0;
        m_exposureMs = 0;
    }
    return "*";
}

std::string AnalogModule::onSp(const Command&) {
    if (!m_profile) return notSupported;
    return printf1("*%.4E", m_shown - m_head.zeroOffset);
}

std::string AnalogModule::onSe(const Command&) {
    if (!m_profile) return notSupported;
    return printf1("*%.4E", m_lastPulseEnergy);
}

std::string AnalogModule::onUt(const Command& c) {
    long raw;
    if (c.args.size() != 1 || !integer(c.args[0], raw)) return badParameter;
    if (!m_profile || !m_head.threshold) return "*";  // no threshold setting
    Threshold& t = *m_head.threshold;
    if (raw != 0) {
        t.current = static_cast<int>(std::clamp<long>(raw, t.minimum, t.maximum));
        settingChanged();
    }
    return printf1("*%d %d %d", t.current, t.minimum, t.maximum);
}

std::string AnalogModule::onBi2(const Command&) {
    if (!m_profile || !m_profile->beamTrack) return notSupported;
    return printf1("*%d 0", m_profile->beamTrack->capabilities);
}

std::string AnalogModule::onBi5(const Command&) {
    if (!m_profile || !m_profile->beamTrack) return notSupported;
    return printf1("*%.1f %.1f", m_profile->beamTrack->extentX, m_profile->beamTrack->extentY);
}

std::string AnalogModule::onQp(const Command&) {
    if (!m_profile || !m_profile->beamTrack) return notSupported;
    const double t = static_cast<double>(m_nowMs) / 1000.0;
    return printf1("*X %.2f Y %.2f", 0.5 * std::sin(t * 2 * std::numbers::pi / 7.0), 0.3 * std::sin(t * 2 * std::numbers::pi / 11.0 + 1.0));
}

std::string AnalogModule::onBt(const Command&) {
    if (!m_profile || !m_profile->beamTrack) return notSupported;
    return "*" + trackFieldsLocked().substr(1);
}

std::string AnalogModule::onNotSupported(const Command&) { return notSupported; }

// ---- Wavelengths ----------------------------------------------------------------
// The instrument selects an entry (WI), changes the one in use (WL), erases
// one (WE) and defines one (WD); each accepted change raises "setting
// changed", and the follow-up "HC S" keeps it.

std::string* AnalogModule::wavelengthEntry(const Command& c, std::size_t argument, std::string& refusal) {
    Wavelengths& w = m_head.wavelengths;
    long n;
    if (c.args.size() <= argument || !integer(c.args[argument], n)) {
        refusal = badParameter;
        return nullptr;
    }
    if (!m_profile || w.kind != "CONTINUOUS") {
        refusal = notSupported;
        return nullptr;
    }
    if (n < 1 || n > static_cast<long>(w.entries.size())) {
        refusal = "?NO WL DEFINED AT INDEX";
        return nullptr;
    }
    return &w.entries[static_cast<std::size_t>(n - 1)];
}

std::string AnalogModule::onWi(const Command& c) {
    Wavelengths& w = m_head.wavelengths;
    long n;
    if (c.args.size() != 1 || !integer(c.args[0], n)) return badParameter;
    if (!m_profile || w.kind == "N/A") return notSupported;
    if (n < 1 || n > static_cast<long>(w.entries.size()) || w.entries[static_cast<std::size_t>(n - 1)] == "NONE")
        return "?NO WL DEFINED AT INDEX";
    if (w.kind == "CONTINUOUS") {
        const long nm = wavelengthNm(w.entries[static_cast<std::size_t>(n - 1)]);
        if (nm < w.minNm || nm > w.maxNm) return "?WAVELENGTH OUT OF RANGE";
    }
    w.current = static_cast<int>(n);
    settingChanged();
    return "*";
}

std::string AnalogModule::onWl(const Command& c) {
    Wavelengths& w = m_head.wavelengths;
    long nm;
    if (c.args.size() != 1 || !integer(c.args[0], nm)) return badParameter;
    if (!m_profile || w.kind != "CONTINUOUS" || w.current < 1 || w.current > static_cast<int>(w.entries.size()))
        return notSupported;
    if (nm < w.minNm || nm > w.maxNm) return "?WAVELENGTH OUT OF RANGE";
    w.entries[static_cast<std::size_t>(w.current - 1)] = std::to_string(nm);
    settingChanged();
    return "*";
}

// The entry in use cannot go: the instrument selects another one first.
std::string AnalogModule::onWe(const Command& c) {
    std::string refusal;
    std::string* entry = wavelengthEntry(c, 0, refusal);
    if (!entry) return refusal;
    const auto index = static_cast<int>(entry - m_head.wavelengths.entries.data());
    if (index + 1 == m_head.wavelengths.current) return "?WAVELENGTH IN USE";
    *entry = "NONE";
    settingChanged();
    return "*";
}

// Only an empty entry is defined: the instrument erases a defined one first.
std::string AnalogModule::onWd(const Command& c) {
    std::string refusal;
    long nm;
    if (c.args.size() != 2 || !integer(c.args[1], nm)) return badParameter;
    std::string* entry = wavelengthEntry(c, 0, refusal);
    if (!entry) return refusal;
    if (*entry != "NONE") return "?WL DEFINED AT INDEX";
    const Wavelengths& w = m_head.wavelengths;
    if (nm < w.minNm || nm > w.maxNm) return "?WAVELENGTH OUT OF RANGE";
    *entry = std::to_string(nm);
    settingChanged();
    return "*";
}

// ---- The boot loader ------------------------------------------------------------
// "DL" leaves the application for the boot loader. There "BC" checks that
// the flash is blank, "ES 216" erases it, "FA <address> <address>" sets the
// write address, "WY" writes a block there and moves on by 512, and "RS 1"
// restarts: into the new application when the flash holds a whole image.

std::vector<std::uint8_t> AnalogModule::factoryFlashLocked() const {
    return m_saved.instrument.applicationValid ? makeFirmwareImage(m_saved.instrument.firmwareVersion)
                                               : std::vector<std::uint8_t>(flashSize, 0xFF);
}

std::vector<std::uint8_t>& AnalogModule::flashLocked() {
    if (m_flash.empty()) m_flash = factoryFlashLocked();
    return m_flash;
}

std::string AnalogModule::onDl(const Command&) {
    m_bootLoader = true;
    m_writeAddress = flashBase;
    return "*";
}

std::string AnalogModule::bootLoaderWord(const Command& c) {
    if (c.word == "VE") return printf1("*DA%d.%02d", bootLoaderVersion / 100, bootLoaderVersion % 100);
    if (c.word == "DL") return "*";
    if (c.word == "BC") {
        const auto& flash = flashLocked();
        return std::all_of(flash.begin(), flash.end(), [](std::uint8_t b) { return b == 0xFF; }) ? "*OK" : "*NB";
    }
    if (c.word == "ES") {
        if (c.args.size() != 1 || c.args[0] != "216") return badParameter;
        flashLocked().assign(flashSize, 0xFF);
        m_writeAddress = flashBase;
        m_saved.instrument.applicationValid = false;
        persistLocked();
        return "*";
    }
    if (c.word == "FA") {
        if (c.args.size() != 2) return badParameter;
        char* end = nullptr;
        const unsigned long address = std::strtoul(c.args[0].c_str(), &end, 16);
        if (*end != '\0' || address < flashBase || address >= flashBase + flashSize || address % 2 != 0)
            return "?BAD ADDRESS";
        m_writeAddress = static_cast<std::uint32_t>(address);
        return printf1("*%X", static_cast<unsigned>(address));
    }
    if (c.word == "RS") {
        if (c.args.size() != 1 || c.args[0] != "1") return badParameter;
        const std::optional<int> version = firmwareVersionIn(flashLocked());
        if (version) {
            m_saved.instrument.applicationValid = true;
            m_saved.instrument.firmwareVersion = *version;
            persistLocked();
        }
        // The restart: as a power-on, into whatever the flash allows.
        powerOnLocked();
        if (m_stayInBootLoader) m_bootLoader = true;
        return "*";
    }
    return "?BOOT";
}

std::string AnalogModule::onWy(std::string_view data) {
    constexpr std::size_t payload = flashBlockSize + 2;
    if (data.size() < payload) return "?BAD LENGTH";
    const std::string_view rest = data.substr(payload);
    if (!rest.empty() && rest != "\n" && rest != "\r\n" && rest != "\r") return "?BAD LENGTH";
    if (m_corruptBlocks > 0) {
        --m_corruptBlocks;
        return "?CHECKSUM";
    }
    // 256 halfwords, high byte first, then their sum.
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(data[i]); };
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < flashBlockSize; i += 2) sum += (byte(i) << 8) | byte(i + 1);
    const std::uint32_t stated = (std::uint32_t{byte(flashBlockSize)} << 8) | byte(flashBlockSize + 1);
    if ((sum & 0xFFFF) != stated) return "?CHECKSUM";
    if (m_writeAddress < flashBase || m_writeAddress + flashBlockSize > flashBase + flashSize) return "?BAD ADDRESS";
    std::vector<std::uint8_t>& flash = flashLocked();
    const std::size_t offset = m_writeAddress - flashBase;
    for (std::size_t i = 0; i < flashBlockSize; ++i)
        if (flash[offset + i] != 0xFF) return "?NOT ERASED";
    for (std::size_t i = 0; i < flashBlockSize; i += 2) {
        flash[offset + i] = byte(i + 1);
        flash[offset + i + 1] = byte(i);
    }
    m_writeAddress += flashBlockSize;
    return "*";
}

// ---- The bench, faults and records --------------------------------------------

bool AnalogModule::plug(const std::string& profile) {
    const HeadProfile* found = findHeadProfile(profile);
    if (!found) return false;
    std::lock_guard lock(m_mutex);
    m_profile = found;
    m_saved.head = found->name;
    if (!m_sourceSetByBench) m_source = found->source;
    loadHeadLocked();
    resetMeasurementLocked();
    persistLocked();
    if (m_powered) raiseLocked(flagSensorChanged);
    return true;
}

void AnalogModule::unplug() {
    std::lock_guard lock(m_mutex);
    m_profile = nullptr;
    m_saved.head.clear();
    persistLocked();
    if (m_powered) raiseLocked(flagSensorChanged);
}

void AnalogModule::raise(std::uint32_t flags) {
    std::lock_guard lock(m_mutex);
    if (m_powered) raiseLocked(flags);
}

void AnalogModule::setLaserPower(double watts) {
    std::lock_guard lock(m_mutex);
    m_source = Source{watts, 0.0, 0.0};
    m_sourceSetByBench = true;
}

void AnalogModule::setPulsedLaser(double pulseEnergyJ, double repetitionHz) {
    std::lock_guard lock(m_mutex);
    m_source = Source{0.0, pulseEnergyJ, repetitionHz};
    m_sourceSetByBench = true;
}

void AnalogModule::scheduleLaserPower(std::uint64_t atMs, double watts) {
    std::lock_guard lock(m_mutex);
    const auto at = std::upper_bound(m_laserSchedule.begin(), m_laserSchedule.end(), atMs,
                                     [](std::uint64_t t, const auto& step) { return t < step.first; });
    m_laserSchedule.insert(at, {atMs, watts});
}

void AnalogModule::setTimeConstant(double seconds) {
    std::lock_guard lock(m_mutex);
    m_timeConstantS = seconds;
}

void AnalogModule::toggleFilter() {
    std::lock_guard lock(m_mutex);
    if (!m_powered) return;
    std::uint32_t flags = flagFilterChanged;
    for (const char* word : {"FQ", "BQ"}) {
        auto it = m_profile ? m_head.choices.find(word) : m_head.choices.end();
        if (it == m_head.choices.end() || it->second.choices.empty()) continue;
        ChoiceSetting& filter = it->second;
        filter.current = filter.current % static_cast<int>(filter.choices.size()) + 1;
        flags |= flagSettingChanged;
    }
    raiseLocked(flags);
}

void AnalogModule::failZeroing(bool fail) {
    std::lock_guard lock(m_mutex);
    m_failZeroing = fail;
}

void AnalogModule::stallZeroing(bool stall) {
    std::lock_guard lock(m_mutex);
    m_stallZeroing = stall;
}

void AnalogModule::eraseFlash() {
    std::lock_guard lock(m_mutex);
    m_flash.assign(flashSize, 0xFF);
    m_saved.instrument.applicationValid = false;
    persistLocked();
}

void AnalogModule::failWord(const std::string& word, int times) {
    std::lock_guard lock(m_mutex);
    m_failWords[upper(word)] = times;
}

void AnalogModule::corruptNextBlocks(int n) {
    std::lock_guard lock(m_mutex);
    m_corruptBlocks = n;
}

void AnalogModule::stayInBootLoader(bool stay) {
    std::lock_guard lock(m_mutex);
    m_stayInBootLoader = stay;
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
    queueStreamLocked(text);
}

std::vector<std::string> AnalogModule::transcript() const {
    std::lock_guard lock(m_mutex);
    return m_transcript;
}

void AnalogModule::clearTranscript() {
    std::lock_guard lock(m_mutex);
    m_transcript.clear();
}

std::vector<bool> AnalogModule::powerLog() const {
    std::lock_guard lock(m_mutex);
    return m_powerLog;
}

std::vector<bool> AnalogModule::streamingLog() const {
    std::lock_guard lock(m_mutex);
    return m_streamingLog;
}

bool AnalogModule::powered() const {
    std::lock_guard lock(m_mutex);
    return m_powered;
}

int AnalogModule::eventMode() const {
    std::lock_guard lock(m_mutex);
    return m_eventMode;
}

int AnalogModule::timestampMode() const {
    std::lock_guard lock(m_mutex);
    return m_timestampMode;
}

int AnalogModule::measuringMode() const {
    std::lock_guard lock(m_mutex);
    return m_head.mode;
}

std::uint32_t AnalogModule::pendingFlags() const {
    std::lock_guard lock(m_mutex);
    return m_flags;
}

std::string AnalogModule::head() const {
    std::lock_guard lock(m_mutex);
    return m_profile ? m_profile->name : std::string();
}

std::uint64_t AnalogModule::timeMs() const {
    std::lock_guard lock(m_mutex);
    return m_nowMs;
}

double AnalogModule::reading() const {
    std::lock_guard lock(m_mutex);
    return m_shown;
}

Source AnalogModule::source() const {
    std::lock_guard lock(m_mutex);
    return m_source;
}

bool AnalogModule::inBootLoader() const {
    std::lock_guard lock(m_mutex);
    return m_bootLoader;
}

int AnalogModule::firmwareVersion() const {
    std::lock_guard lock(m_mutex);
    return m_saved.instrument.firmwareVersion;
}

std::vector<std::uint8_t> AnalogModule::flash() const {
    std::lock_guard lock(m_mutex);
    return m_flash.empty() ? factoryFlashLocked() : m_flash;
}

}  // namespace sim
