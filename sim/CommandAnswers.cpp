/*
 * Answers the application's commands. commandAnswer() finds the word in a table and calls its
 * handler, which checks the arguments, reads or changes the ModuleCore and returns the text. A
 * null m.profile means that no head is plugged. Many settings share one pattern: 0 only asks,
 * another number sets the value and calls settingChanged(), and both get the resulting value back.
 * Changes go into m.head and m.instrument; "HC", "ZS" and "IC" copy them to m.saved and persist
 * them.
 */
#include "sim/CommandAnswers.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/LocalTime.h"
#include "sim/FirmwareImage.h"
#include "sim/ModuleText.h"
#include "sim/StreamLines.h"

namespace sim {

namespace {

// Answers to "ZQ", by the module's zeroing state.
const char* const zeroTexts[5] = {"ZEROING FAILED", "ZEROING IN PROGRESS", "ZEROING NOT STARTED", "ZEROING ABORTED",
                                  "ZEROING COMPLETED"};

// The selected number counts from 1 and comes before the names: the averaging periods at their
// default give "*1 NONE 0.5sec 1sec 10sec 1min 1hour".
std::string choiceAnswer(const ChoiceSetting& c) {
    std::string out = "*" + std::to_string(c.current);
    for (const auto& choice : c.choices) out += " " + choice;
    return out;
}

std::string onHrdn(ModuleCore&, const Command&) { return "*"; }

std::string onVe(ModuleCore& m, const Command&) { return "*" + m.versionText(); }

std::string onEv(ModuleCore& m, const Command& c) {
    long mode;
    if (c.args.size() != 1 || !integer(c.args[0], mode) || (mode != 1 && mode != 2)) return badParameter;
    m.eventMode = static_cast<int>(mode);
    return "*" + std::to_string(mode);
}

std::string onTs(ModuleCore& m, const Command& c) {
    long mode;
    if (c.args.size() != 1 || !integer(c.args[0], mode) || (mode != 1 && mode != 2)) return badParameter;
    m.timestampMode = static_cast<int>(mode);
    return "*" + std::to_string(mode);
}

std::string onRr(ModuleCore& m, const Command&) { return "*" + std::to_string(m.slowChannel); }

std::string onWr(ModuleCore& m, const Command& c) {
    long channel;
    if (c.args.size() != 1 || !integer(c.args[0], channel) || channel < 0 || channel > 15) return badParameter;
    m.slowChannel = static_cast<int>(channel);
    return "*";
}

// The reading is made from the channel alone: channel 3 gives 0.01234 + 0.0003, answered as
// "*0.01264".
std::string onSa(ModuleCore& m, const Command&) { return formatted("*%.5f", 0.01234 + 0.0001 * m.slowChannel); }

std::string onSr(ModuleCore& m, const Command&) { return "*" + std::to_string(1234 + m.slowChannel); }

std::string onAd(ModuleCore&, const Command& c) {
    long code;
    if (c.args.size() != 1 || !integer(c.args[0], code) || !(code == 0 || code == 1 || (code >= 10 && code <= 15)))
        return badParameter;
    return "*" + std::to_string(2048 + code);
}

std::string onHrrl(ModuleCore& m, const Command&) { return "*A=0 B=1 " + m.versionText(); }

std::string onIi(ModuleCore& m, const Command&) { return "*AM " + m.instrument.serialNumber + " R1"; }

std::string onMa(ModuleCore& m, const Command& c) {
    long n;
    if (c.args.size() != 1 || !integer(c.args[0], n)) return badParameter;
    ChoiceSetting& setting = m.instrument.lineFrequency;
    // 0 leaves the setting alone and only asks. The bound is checked before the write, so a
    // refused number changes nothing.
    if (n != 0) {
        if (n < 1 || n > static_cast<long>(setting.choices.size())) return badParameter;
        setting.current = static_cast<int>(n);
        m.settingChanged();
    }
    return choiceAnswer(setting);
}

std::string onDs(ModuleCore& m, const Command& c) {
    long volts;
    if (c.args.size() != 1 || !integer(c.args[0], volts)) return badParameter;
    if (volts != 0) {
        if (volts != 1 && volts != 2 && volts != 5 && volts != 10) return badParameter;
        m.instrument.analogOutputVolts = static_cast<int>(volts);
        m.settingChanged();
    }
    return "*" + std::to_string(m.instrument.analogOutputVolts);
}

std::string onZe(ModuleCore& m, const Command&) {
    if (!m.profile) return notSupported;
    // A "ZE" during a run leaves its end time and sums alone and gets the same answer. From any
    // other state a new run starts with the sums cleared, so that nothing measured earlier counts
    // in it.
    if (m.zeroStatus != zeroInProgress) {
        m.zeroStatus = zeroInProgress;
        m.zeroEndsAtMs = m.nowMs + m.options.zeroingMs;
        m.zeroSum = 0.0;
        m.zeroSeconds = 0.0;
    }
    return std::string("*") + zeroTexts[zeroInProgress];
}

// The state is the index into zeroTexts, so the state constants and the order of the texts must
// stay in step.
std::string onZq(ModuleCore& m, const Command&) { return std::string("*") + zeroTexts[m.zeroStatus]; }

std::string onZa(ModuleCore& m, const Command&) {
    // With no run to stop, the answer is "NOT STARTED" but the state stays: after a completed run
    // "ZQ" still says so and "ZS" can still save.
    if (m.zeroStatus != zeroInProgress) return std::string("*") + zeroTexts[zeroNotStarted];
    m.zeroStatus = zeroAborted;
    return std::string("*") + zeroTexts[zeroAborted];
}

std::string onZs(ModuleCore& m, const Command&) {
    // The zero is what the run measured, whatever the head sees since.
    if (m.zeroStatus != zeroCompleted) return "?NOT COMPLETED";
    m.head.zeroOffset = m.measuredZero;
    if (m.profile) {
        // The whole working head is saved under the profile's name, so other settings changed
        // since the last "HC" are kept along with the zero.
        m.saved.heads[m.profile->name] = m.head;
        m.persist();
    }
    return "*SAVED";
}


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
    // Counting in days lets the subtraction cross months and years. On 1 March 2025 the answer is
    // "29-2-2024 28-2-2025", without leading zeros.
    return text(today - days(366)) + " " + text(today - days(1));
}


std::string onDc(ModuleCore& m, const Command& c) {
    long which;
    if (c.args.size() != 1 || !integer(c.args[0], which) || (which != 0 && which != 1)) return badParameter;
    if (which == 1 && !m.profile) return notSupported;
    // The argument and the head are checked first, so the overdue option changes the dates but not
    // which requests are refused. Instrument (0) and head (1) then get the same pair.
    if (m.options.calibrationOverdue) return "*" + overdueCalibrationDates();
    return "*" + (which == 0 ? m.instrument.calibrationDates : m.head.calibrationDates);
}

std::string onHi(ModuleCore& m, const Command&) {
    // Without a head the answer keeps the layout that identification() builds: type, serial
    // number, a name 12 characters wide (here blank) and capabilities.
    if (!m.profile) return "*XX 0 " + std::string(12, ' ') + " 0";
    return "*" + m.profile->identification;
}

// A plugged head can have "NO" as its finer type too, so this answer alone does not tell that the
// head is missing.
std::string onHt(ModuleCore& m, const Command&) { return m.profile ? "*" + m.profile->finerType : "*NO"; }

std::string onVh(ModuleCore& m, const Command&) {
    if (!m.profile || m.profile->headVersion.empty()) return notSupported;
    return "*" + m.profile->headVersion;
}

std::string onRq(ModuleCore& m, const Command& c) {
    long raw;
    if (c.args.size() != 1 || !integer(c.args[0], raw)) return badParameter;
    if (!m.profile || !m.head.response) return notSupported;
    if (raw != 0) {
        if (raw < 1 || raw > 65535) return badParameter;
        // The factor arrives in ten-thousandths: 10500 sets 1.05, answered as "*1.0500".
        m.head.response = static_cast<double>(raw) / 10000.0;
        m.settingChanged();
    }
    return formatted("*%.4f", *m.head.response);
}

std::string onCq(ModuleCore& m, const Command& c) {
    long kind, raw = 0;
    if (c.args.empty() || c.args.size() > 2 || !integer(c.args[0], kind)) return badParameter;
    if (!m.profile) return notSupported;
    // A kind of 0 or below only reads, and a second argument is then ignored. Kind 1 sets the
    // overall factor and kind 2 the laser's, both in ten-thousandths.
    if (kind > 0) {
        if (c.args.size() != 2 || !integer(c.args[1], raw) || raw < 1 || raw > 65535 || kind > 2) return badParameter;
        (kind == 1 ? m.head.overall : m.head.laser) = static_cast<double>(raw) / 10000.0;
        m.settingChanged();
    }
    return formatted("*%.4f %.4f %.4f %.6f", m.head.overall, m.head.laser, m.head.unused, m.head.sensitivity);
}

std::string onMm(ModuleCore& m, const Command& c) {
    long mode;
    if (c.args.size() != 1 || !integer(c.args[0], mode)) return badParameter;
    if (!m.profile) return notSupported;
    if (mode != 0) {
        if (std::find(m.profile->modes.begin(), m.profile->modes.end(), mode) == m.profile->modes.end())
            return "?BAD MODE";
        m.head.mode = static_cast<int>(mode);
        // A mode that lists no "dBm" ranges automatically in its place.
        if (m.head.range == -2 && !m.dbmListed()) m.head.range = -1;
        // Called once mode and range both have their new values, so that the reset does not work
        // from the old ones.
        m.resetMeasurement();
        m.settingChanged();
    }
    std::string out = "*" + std::to_string(m.head.mode);
    for (int code : m.profile->modes) out += " " + std::to_string(code);
    return out;
}

// Asking can itself fix the range: when ranging is automatic and no step is chosen yet, the step
// is chosen now and kept in m.autoRange, where later code finds the same one.
std::string onGu(ModuleCore& m, const Command&) {
    if (!m.profile) return notSupported;
    // The range reported is the one chosen: any later step raises its flag.
    if (m.head.range < 0 && m.autoRange < 0 && m.rangeCount()) m.autoRange = m.chooseRange(-1);
    return "*" + std::to_string(m.rangeInUse());
}

std::string onSi(ModuleCore& m, const Command&) {
    if (!m.profile) return notSupported;
    // The unit is one letter that depends on the mode: the photodiode gives "w" in mode 9 and "j"
    // in mode 10. A mode without an entry is answered as "W".
    auto it = m.profile->unitByMode.find(m.head.mode);
    return "*" + (it != m.profile->unitByMode.end() ? it->second : std::string("W"));
}

std::string onAw(ModuleCore& m, const Command&) {
    const Wavelengths& w = m.head.wavelengths;
    if (!m.profile || w.kind == "N/A" || w.entries.empty()) return "*N/A";
    std::string out = "*" + w.kind;
    // Only a continuous head has limits to report. The thermopile's defaults give "*CONTINUOUS 190
    // 20000 1 1064 10.6 532 NONE NONE NONE", the photodiode's "*DISCRETE 2 633 1064 532"; the
    // number before the entries is the selected one.
    if (w.kind == "CONTINUOUS") out += " " + std::to_string(w.minNm) + " " + std::to_string(w.maxNm);
    out += " " + std::to_string(w.current);
    for (const auto& e : w.entries) out += " " + e;
    return out;
}

// The settings answered as a choice list: "ET", "AQ", "FQ", "DQ", "PL", "Bq".
std::string onChoice(ModuleCore& m, const Command& c) {
    long n;
    if (c.args.size() != 1 || !integer(c.args[0], n)) return badParameter;
    // The command word is itself the key into the head's choices, so a profile offers a setting by
    // listing it under that word. Without a head the end iterator stands in, and the next line
    // covers both cases.
    auto it = m.profile ? m.head.choices.find(c.word) : m.head.choices.end();
    // "PL" is accepted with an empty answer where the head lacks it; the other words are refused.
    if (it == m.head.choices.end()) return c.word == "PL" ? "*" : notSupported;
    ChoiceSetting& setting = it->second;
    if (n != 0) {
        if (n < 1 || n > static_cast<long>(setting.choices.size())) return badParameter;
        setting.current = static_cast<int>(n);
        m.settingChanged(setting.extraFlags);
    }
    return choiceAnswer(setting);
}

std::string onEp(ModuleCore& m, const Command& c) {
    long value;
    if (c.args.size() != 1 || !integer(c.args[0], value)) return badParameter;
    // The optional also marks that the head has this setting. It is tested before the write, so a
    // command cannot give a pulse length to a head without one.
    if (!m.profile || !m.head.pulseLength) return notSupported;
    if (value != 0) {
        if (value < 1 || value > 10000) return badParameter;
        m.head.pulseLength = static_cast<int>(value);
        m.settingChanged();
    }
    return "*" + std::to_string(*m.head.pulseLength);
}

std::string onAapc(ModuleCore& m, const Command& c) {
    long value;
    if (c.args.size() != 1 || !integer(c.args[0], value)) return badParameter;
    if (!m.profile || !m.head.lowFrequencyPeriodUs) return notSupported;
    if (value != 0) {
        if (value < 1 || value > 200000) return badParameter;
        m.head.lowFrequencyPeriodUs = static_cast<int>(value);
        m.settingChanged();
    }
    return "*" + std::to_string(*m.head.lowFrequencyPeriodUs);
}

std::string onAr(ModuleCore& m, const Command&) {
    // The lines below read m.profile and m.ranges() without a check of their own: they rely on
    // rangeCount() being 0 when no head is plugged.
    if (!m.rangeCount()) return notSupported;
    std::string out = "*" + std::to_string(m.head.range);
    if (m.dbmListed()) out += " dBm";
    if (m.profile->autoRange) out += " AUTO";
    // Range numbers count these full scales from 0, leaving out "dBm" and "AUTO": "WN 0" picks the
    // first one named here.
    for (int i = 0; i < m.rangeCount(); ++i) out += " " + rangeName(m.fullScaleOf(i), m.ranges()->unit);
    return out;
}

std::string onWn(ModuleCore& m, const Command& c) {
    long range;
    if (c.args.size() != 1 || !integer(c.args[0], range)) return badParameter;
    if (!m.rangeCount()) return notSupported;
    // -2 stands for dBm and -1 for automatic. A head with three full scales, automatic ranging and
    // no dBm thus accepts -1 to 2.
    const long lowest = m.dbmListed() ? -2 : m.profile->autoRange ? -1 : 0;
    if (range < lowest || range >= m.rangeCount()) return badParameter;
    m.head.range = static_cast<int>(range);
    // The step found automatically so far is dropped, so that a return to automatic ranging
    // chooses again.
    m.autoRange = -1;
    m.settingChanged();
    return "*";
}

std::string onGe(ModuleCore& m, const Command&) {
    const std::uint32_t flags = m.flags;
    // Reading the flags clears them. The clearing must come before signalIfWaiting(): in the other
    // order, a flag it raises for lines still in the stream would be wiped without being reported.
    m.flags = 0;
    if (!m.stream.empty()) m.signalIfWaiting();
    return formatted("*%X", flags);
}

std::string onSo(ModuleCore&, const Command& c) {
    // The offset is stored only: the instrument applies its own.
    if (c.args.size() != 1) return badParameter;
    char* end = nullptr;
    std::strtod(c.args[0].c_str(), &end);
    // strtod stops at the first character it cannot use, so the whole word must be consumed: "0.5"
    // passes, "0.5x" and "x" are refused.
    if (end == c.args[0].c_str() || *end != '\0') return badParameter;
    return "*";
}

std::string onHc(ModuleCore& m, const Command& c) {
    if (c.args.size() != 1 || (c.args[0] != "S" && c.args[0] != "C" && c.args[0] != "R")) return badParameter;
    if (!m.profile) return notSupported;
    // "S", "C" and "R" have the same effect: the complete working settings replace those saved for
    // this profile.
    m.saved.heads[m.profile->name] = m.head;
    m.persist();
    return "*";
}

std::string onIc(ModuleCore& m, const Command&) {
    // Only these two fields are copied; whatever else the saved instrument holds stays as it was.
    m.saved.instrument.lineFrequency = m.instrument.lineFrequency;
    m.saved.instrument.analogOutputVolts = m.instrument.analogOutputVolts;
    m.persist();
    return "*";
}

std::string onXp(ModuleCore& m, const Command& c) {
    if (c.args.size() != 1 || (c.args[0] != "R" && c.args[0] != "P" && c.args[0] != "I")) return badParameter;
    if (c.args[0] == "R") {
        m.exposureRunning = true;
    } else if (c.args[0] == "P") {
        m.exposureRunning = false;
    } else {
        // Clearing the totals leaves exposureRunning alone: a running exposure goes on from zero,
        // a paused one stays paused.
        m.exposureSum = 0.0;
        m.exposurePulses = 0;
        m.exposureMs = 0;
    }
    return "*";
}

std::string onSp(ModuleCore& m, const Command&) {
    if (!m.profile) return notSupported;
    return formatted("*%.4E", m.powerReading(m.shown));
}

std::string onSe(ModuleCore& m, const Command&) {
    if (!m.profile) return notSupported;
    return formatted("*%.4E", m.energyReading(m.lastPulseEnergy));
}

std::string onUt(ModuleCore& m, const Command& c) {
    long raw;
    if (c.args.size() != 1 || !integer(c.args[0], raw)) return badParameter;
    if (!m.profile || !m.head.threshold) return "*";  // no threshold setting
    Threshold& t = *m.head.threshold;
    if (raw != 0) {
        // A threshold outside the limits is moved to the nearest one, not refused, so the answer
        // tells what was really set. std::clamp needs a minimum no greater than the maximum.
        t.current = static_cast<int>(std::clamp<long>(raw, t.minimum, t.maximum));
        m.settingChanged();
    }
    return formatted("*%d %d %d", t.current, t.minimum, t.maximum);
}

std::string onBi2(ModuleCore& m, const Command&) {
    if (!m.profile || !m.profile->beamTrack) return notSupported;
    return formatted("*%d 0", m.profile->beamTrack->capabilities);
}

std::string onBi5(ModuleCore& m, const Command&) {
    if (!m.profile || !m.profile->beamTrack) return notSupported;
    return formatted("*%.1f %.1f", m.profile->beamTrack->extentX, m.profile->beamTrack->extentY);
}

std::string onQp(ModuleCore& m, const Command&) {
    if (!m.profile || !m.profile->beamTrack) return notSupported;
    // A property of the head, not of the beam on it.
    const BeamTrack& track = *m.profile->beamTrack;
    return formatted("*X %.2f Y %.2f", track.referenceX, track.referenceY);
}

std::string onBt(ModuleCore& m, const Command&) {
    if (!m.profile || !m.profile->beamTrack) return notSupported;
    // The first character of trackFields() gives way to "*". The text must not be empty, since
    // substr(1) would throw.
    return "*" + trackFields(m).substr(1);
}

// ---- Wavelengths ----------------------------------------------------------------
// The instrument selects an entry (WI), changes the one in use (WL), erases
// one (WE) and defines one (WD); each accepted change raises "setting
// changed", and the follow-up "HC S" keeps it.

// The entry n (1-based) of a continuous list, or null.
std::string* wavelengthEntry(ModuleCore& m, const Command& c, std::size_t argument, std::string& refusal) {
    // Serves "WE" and "WD". The refusal is filled in only when the result is null. The pointer
    // leads into the head's own entries, so use it before that vector is resized or replaced.
    Wavelengths& w = m.head.wavelengths;
    long n;
    if (c.args.size() <= argument || !integer(c.args[argument], n)) {
        refusal = badParameter;
        return nullptr;
    }
    if (!m.profile || w.kind != "CONTINUOUS") {
        refusal = notSupported;
        return nullptr;
    }
    if (n < 1 || n > static_cast<long>(w.entries.size())) {
        refusal = "?NO WL DEFINED AT INDEX";
        return nullptr;
    }
    return &w.entries[static_cast<std::size_t>(n - 1)];
}

std::string onWi(ModuleCore& m, const Command& c) {
    Wavelengths& w = m.head.wavelengths;
    long n;
    if (c.args.size() != 1 || !integer(c.args[0], n)) return badParameter;
    if (!m.profile || w.kind == "N/A") return notSupported;
    // The index is tested before the entry is read: || stops at the first true part, which keeps
    // the access in bounds.
    if (n < 1 || n > static_cast<long>(w.entries.size()) || w.entries[static_cast<std::size_t>(n - 1)] == "NONE")
        return "?NO WL DEFINED AT INDEX";
    // A discrete list, such as the photodiode's, has limits of 0, and comparing with them would
    // refuse its entries.
    if (w.kind == "CONTINUOUS") {
        const long nm = wavelengthNm(w.entries[static_cast<std::size_t>(n - 1)]);
        if (nm < w.minNm || nm > w.maxNm) return "?WAVELENGTH OUT OF RANGE";
    }
    w.current = static_cast<int>(n);
    m.settingChanged();
    return "*";
}

std::string onWl(ModuleCore& m, const Command& c) {
    Wavelengths& w = m.head.wavelengths;
    long nm;
    if (c.args.size() != 1 || !integer(c.args[0], nm)) return badParameter;
    if (!m.profile || w.kind != "CONTINUOUS" || w.current < 1 || w.current > static_cast<int>(w.entries.size()))
        return notSupported;
    if (nm < w.minNm || nm > w.maxNm) return "?WAVELENGTH OUT OF RANGE";
    // Stored in whole nanometres even where micrometres stood: "10.6" set to 9400 becomes "9400".
    // wavelengthNm() reads both forms.
    w.entries[static_cast<std::size_t>(w.current - 1)] = std::to_string(nm);
    m.settingChanged();
    return "*";
}

// The entry in use cannot go: the instrument selects another one first.
std::string onWe(ModuleCore& m, const Command& c) {
    std::string refusal;
    std::string* entry = wavelengthEntry(m, c, 0, refusal);
    if (!entry) return refusal;
    // The distance from the first entry counts from 0 while current counts from 1, hence the + 1:
    // entry 2 has index 1.
    const auto index = static_cast<int>(entry - m.head.wavelengths.entries.data());
    if (index + 1 == m.head.wavelengths.current) return "?WAVELENGTH IN USE";
    *entry = "NONE";
    m.settingChanged();
    return "*";
}

// Only an empty entry is defined: the instrument erases a defined one first.
std::string onWd(ModuleCore& m, const Command& c) {
    std::string refusal;
    long nm;
    if (c.args.size() != 2 || !integer(c.args[1], nm)) return badParameter;
    std::string* entry = wavelengthEntry(m, c, 0, refusal);
    if (!entry) return refusal;
    if (*entry != "NONE") return "?WL DEFINED AT INDEX";
    const Wavelengths& w = m.head.wavelengths;
    if (nm < w.minNm || nm > w.maxNm) return "?WAVELENGTH OUT OF RANGE";
    *entry = std::to_string(nm);
    m.settingChanged();
    return "*";
}

// Into the boot loader, which then answers everything but the application's words.
std::string onDl(ModuleCore& m, const Command&) {
    m.bootLoader = true;
    // Each entry into the boot loader starts at the beginning of the flash, so an address left by
    // an earlier update is not carried over.
    m.writeAddress = flashBase;
    return "*";
}

}  // namespace

// m.bootLoader is not looked at here: the caller has to decide which of the two answers while it
// is set.
std::string commandAnswer(ModuleCore& m, const Command& command) {
    using Handler = std::string (*)(ModuleCore&, const Command&);
    // Built on the first call and kept. Words match exactly, case included. Several may share a
    // handler that tells them apart by c.word, as onChoice does.
    static const std::map<std::string, Handler> handlers = {
        {"HRDN", onHrdn}, {"VE", onVe},     {"__EV", onEv},
        {"__TS", onTs},   {"RR", onRr},     {"WR", onWr},
        {"SA", onSa},     {"SR", onSr},     {"AD", onAd},
        {"HRRL", onHrrl}, {"II", onIi},     {"MA", onMa},
        {"DS", onDs},     {"ZE", onZe},     {"ZQ", onZq},
        {"ZA", onZa},     {"ZS", onZs},     {"DC", onDc},
        {"HI", onHi},     {"HT", onHt},     {"VH", onVh},
        {"RQ", onRq},     {"CQ", onCq},     {"MM", onMm},
        {"GU", onGu},     {"SI", onSi},     {"AW", onAw},
        {"AQ", onChoice}, {"ET", onChoice}, {"FQ", onChoice},
        {"DQ", onChoice}, {"PL", onChoice}, {"BQ", onChoice},
        {"EP", onEp},     {"AAPC", onAapc}, {"AR", onAr},
        {"WN", onWn},     {"GE", onGe},     {"SO", onSo},
        {"HC", onHc},     {"IC", onIc},     {"__XP", onXp},
        {"SP", onSp},     {"SE", onSe},     {"BT", onBt},
        {"BI2", onBi2},   {"BI5", onBi5},   {"QP", onQp},
        {"UT", onUt},     {"DL", onDl},     {"WI", onWi},
        {"WL", onWl},     {"WE", onWe},     {"WD", onWd},
    };
    auto it = handlers.find(command.word);
    if (it == handlers.end()) return "?UNKNOWN COMMAND";
    return it->second(m, command);
}

}  // namespace sim
