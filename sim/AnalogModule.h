#pragma once
// The simulated analog module: the far side of the driver "ANM0:". It speaks
// the module's text protocol: commands "$WORD [parameters]" with or without a
// line end, answers of a tag byte ('@', or '#' while event flags are raised),
// "*" and data or "?" and a reason, and a line end; stream lines of readings
// while reading events are on and the driver streams.
//
// A head (sim/HeadProfiles.h) sits on it and sees a laser of a set power.
// The module clock runs in real time for the program, or moves only when a
// test advances it. Tests can also plug heads, raise flags, inject faults and
// read the transcript of everything the module received.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AnmDriver.h"
#include "platform/Thread.h"
#include "platform/Wait.h"
#include "sim/HeadProfiles.h"
#include "sim/ModuleState.h"

namespace sim {

// Event flags of "GE".
constexpr std::uint32_t flagSensorChanged = 1;
constexpr std::uint32_t flagRangeChanged = 2;
constexpr std::uint32_t flagSettingChanged = 4;
constexpr std::uint32_t flagFilterChanged = 8;

class AnalogModule : public platform::AnalogModuleLink {
public:
    enum class Timing { Deterministic, RealTime };
    struct Options {
        Timing timing = Timing::Deterministic;
        std::filesystem::path stateFile;  // empty: nothing is kept between runs
        std::uint32_t seed = 1;           // of the reading noise
        std::uint32_t streamPeriodMs = 100;
        std::uint32_t linesPerPeriod = 1;  // stream lines made each period
        std::uint32_t zeroingMs = 3000;
        std::string answerLineEnd = "\n";
        // Raise "range changed" when auto-ranging moves to another range.
        bool reportAutoRange = false;
        // The module runs its boot loader at the first power-on.
        bool startInBootLoader = false;
        // The instrument and the head report calibrations that fell due
        // yesterday, whatever their stored dates say.
        bool calibrationOverdue = false;

        // A period and lines per period that make this many lines a second:
        // above a line a millisecond, several lines each millisecond.
        void setStreamRate(std::uint32_t linesPerSecond);
    };

    explicit AnalogModule(Options options);
    AnalogModule() : AnalogModule(Options{}) {}
    ~AnalogModule() override;
    AnalogModule(const AnalogModule&) = delete;
    AnalogModule& operator=(const AnalogModule&) = delete;

    // The driver's side.
    void setPower(bool on) override;
    bool setStreaming(bool on) override;
    platform::Waitable& streamingReadyEvent() override { return m_ready; }
    bool transact(std::string_view command, char* answer, std::size_t capacity, std::size_t& returned) override;
    bool readStreamData(char* buffer, std::size_t capacity, std::size_t& returned) override;

    // The module clock. In deterministic timing only this moves it; in real
    // time a worker moves it with the host clock.
    void advance(std::uint32_t ms);

    // The bench.
    bool plug(const std::string& profile);  // raises "sensor changed"; false for an unknown profile
    void unplug();
    void raise(std::uint32_t flags);
    // The light on the head: continuous, or pulses. Until the bench sets
    // it, each head sees the light its profile names.
    void setLaserPower(double watts);
    void setPulsedLaser(double pulseEnergyJ, double repetitionHz);
    // The laser's power from this module time on (ms of the module clock).
    void scheduleLaserPower(std::uint64_t atMs, double watts);
    // The thermal head's time constant in place of its profile's.
    void setTimeConstant(double seconds);
    // Someone switched the head's filter: the setting changes and "filter changed" is raised.
    void toggleFilter();
    void failZeroing(bool fail);
    // The zeroing runs and never ends.
    void stallZeroing(bool stall);
    // The application flash is erased: the module runs its boot loader from
    // the next power-on until an image is written.
    void eraseFlash();

    // Faults, each for the next n transactions.
    void failNext(int n);                 // no answer: the driver call fails
    void emptyNext(int n);                // an answer of 0 bytes
    void tagNext(char tag, int n = 1);    // this tag, whatever the flags (the "GE" answer too)
    // The reply to a word (upper case), "*..." or "?...", in place of the
    // module's own, for `times` answers (-1: until cleared).
    void overrideReply(const std::string& word, const std::string& reply, int times = -1);
    void clearOverrides();
    void setLatency(std::uint32_t ms);    // every transaction takes this long
    void injectStreamText(const std::string& text);  // queued as it stands, even part of a line
    // No answer to the next `times` commands of this word (upper case).
    void failWord(const std::string& word, int times);
    // The next n data blocks arrive damaged: the boot loader reports their checksum wrong.
    void corruptNextBlocks(int n);
    // After its restart the boot loader stays, whatever was written.
    void stayInBootLoader(bool stay);

    // Inspection.
    std::vector<std::string> transcript() const;  // every command received, byte for byte
    void clearTranscript();
    std::vector<bool> powerLog() const;
    std::vector<bool> streamingLog() const;
    bool powered() const;
    int eventMode() const;      // "__EV": 1 readings, 2 events only
    int timestampMode() const;  // "__TS": 2 with "T" fields, 1 without
    int measuringMode() const;
    std::uint32_t pendingFlags() const;
    std::string head() const;   // profile name; empty without a head
    std::uint64_t timeMs() const;
    double reading() const;     // what the head shows now, before noise
    Source source() const;
    bool inBootLoader() const;
    int firmwareVersion() const;
    // The application flash, 0x36000 bytes from address 0xA000.
    std::vector<std::uint8_t> flash() const;

private:
    struct Command {
        std::string word;                // upper case
        std::vector<std::string> args;
    };
    using Handler = std::string (AnalogModule::*)(const Command&);

    std::string respond(std::string_view received, std::string& word);
    std::string dispatch(const Command& command);
    void raiseLocked(std::uint32_t flags);
    void settingChanged(std::uint32_t extra = 0) { m_raiseAfterAnswer |= flagSettingChanged | extra; }
    void powerOnLocked();
    void loadHeadLocked();
    void persistLocked();
    void advanceLocked(std::uint64_t to);
    void queueStreamLocked(std::string text);
    void signalIfWaitingLocked();
    std::string streamLineLocked();
    std::string pulseLineLocked();
    std::string powerLineLocked(const char* extra);
    double modeValueLocked(double watts) const;
    double levelLocked() const;
    int rangeInUseLocked() const;
    int chooseRangeLocked(int from) const;
    double fullScaleLocked() const;
    void resetMeasurementLocked();
    std::string trackFieldsLocked();
    std::string versionText() const;
    std::vector<std::uint8_t>& flashLocked();
    std::vector<std::uint8_t> factoryFlashLocked() const;
    std::string bootLoaderWord(const Command& command);
    std::string onWy(std::string_view data);
    // The entry n (1-based) of a continuous list, or null.
    std::string* wavelengthEntry(const Command& command, std::size_t argument, std::string& refusal);

    std::string onHrdn(const Command&);
    std::string onVe(const Command&);
    std::string onEv(const Command&);
    std::string onTs(const Command&);
    std::string onRr(const Command&);
    std::string onWr(const Command&);
    std::string onSa(const Command&);
    std::string onSr(const Command&);
    std::string onAd(const Command&);
    std::string onHrrl(const Command&);
    std::string onIi(const Command&);
    std::string onMa(const Command&);
    std::string onDs(const Command&);
    std::string onZe(const Command&);
    std::string onZq(const Command&);
    std::string onZa(const Command&);
    std::string onZs(const Command&);
    std::string onDc(const Command&);
    std::string onHi(const Command&);
    std::string onHt(const Command&);
    std::string onVh(const Command&);
    std::string onRq(const Command&);
    std::string onCq(const Command&);
    std::string onMm(const Command&);
    std::string onGu(const Command&);
    std::string onSi(const Command&);
    std::string onAw(const Command&);
    std::string onChoice(const Command&);
    std::string onEp(const Command&);
    std::string onAapc(const Command&);
    std::string onAr(const Command&);
    std::string onWn(const Command&);
    std::string onGe(const Command&);
    std::string onSo(const Command&);
    std::string onHc(const Command&);
    std::string onIc(const Command&);
    std::string onXp(const Command&);
    std::string onSp(const Command&);
    std::string onSe(const Command&);
    std::string onUt(const Command&);
    std::string onBi2(const Command&);
    std::string onBi5(const Command&);
    std::string onQp(const Command&);
    std::string onBt(const Command&);
    std::string onDl(const Command&);
    std::string onWi(const Command&);
    std::string onWl(const Command&);
    std::string onWe(const Command&);
    std::string onWd(const Command&);
    std::string onNotSupported(const Command&);

    const Options m_options;
    mutable std::mutex m_mutex;
    platform::Event m_ready{platform::Event::Reset::Auto};

    // Kept across power cycles.
    ModuleState m_saved;
    const HeadProfile* m_profile = nullptr;  // null: no head
    HeadSettings m_head;                     // live settings of the head
    InstrumentSettings m_instrument;         // live settings of the instrument

    // Lost at power-off.
    bool m_powered = false;
    bool m_driverStreaming = false;
    int m_eventMode = 2;
    int m_timestampMode = 1;
    std::uint32_t m_flags = 0;
    std::uint32_t m_raiseAfterAnswer = 0;
    std::uint64_t m_poweredAtMs = 0;
    int m_zeroStatus = 2;  // the ZQ texts' order below
    std::uint64_t m_zeroEndsAtMs = 0;
    int m_slowChannel = 3;
    std::deque<std::string> m_stream;

    // The bench and the clock.
    std::uint64_t m_nowMs = 0;
    std::uint64_t m_nextLineAtMs = 0;
    Source m_source;
    bool m_sourceSetByBench = false;
    std::vector<std::pair<std::uint64_t, double>> m_laserSchedule;  // by time
    std::optional<double> m_timeConstantS;
    double m_shown = 0.0;  // the head's response to the laser (W)
    double m_held = 0.0;   // the "Hold" mode's highest reading
    int m_autoRange = -1;  // the range auto-ranging chose; -1 before the first choice
    double m_pulsePhase = 0.0;
    std::uint32_t m_pulsesSinceLine = 0;
    double m_lastPulseEnergy = 0.0;
    bool m_exposureRunning = false;
    double m_exposureSum = 0.0;  // J
    std::uint32_t m_exposurePulses = 0;
    std::uint64_t m_exposureMs = 0;
    bool m_failZeroing = false;
    bool m_stallZeroing = false;

    // Firmware: the boot loader and the application flash (empty: the
    // factory image of the saved version, not materialised until needed).
    bool m_saveFailureSaid = false;
    bool m_bootLoader = false;
    bool m_bootLoaderAtPowerOn = false;
    bool m_stayInBootLoader = false;
    std::vector<std::uint8_t> m_flash;
    std::uint32_t m_writeAddress = 0;
    int m_corruptBlocks = 0;
    std::mt19937 m_random;
    std::normal_distribution<double> m_gauss{0.0, 1.0};

    // Faults and records.
    int m_failNext = 0;
    int m_emptyNext = 0;
    int m_tagNext = 0;
    char m_tag = '#';
    std::uint32_t m_latencyMs = 0;
    struct Override {
        std::string reply;
        int times;
    };
    std::map<std::string, Override> m_overrides;
    std::map<std::string, int> m_failWords;
    std::vector<std::string> m_transcript;
    std::vector<bool> m_powerLog;
    std::vector<bool> m_streamingLog;

    platform::Event m_stopClock{platform::Event::Reset::Manual};
    platform::Thread m_clock;
};

}  // namespace sim
