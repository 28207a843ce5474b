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
//
// This class is the driver's side, the clock, the bench and the faults. The
// module's state is sim/ModuleCore.h, its answers sim/CommandAnswers.h and
// sim/BootLoader.h, its stream lines sim/StreamLines.h.

#include <boost/circular_buffer.hpp>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AnmDriver.h"
#include "platform/Thread.h"
#include "platform/Wait.h"
#include "sim/HeadProfiles.h"
#include "sim/ModuleCore.h"

namespace sim {

class AnalogModule : public platform::AnalogModuleLink {
public:
    using Options = ModuleOptions;
    using Timing = ModuleOptions::Timing;

    explicit AnalogModule(Options options);
    AnalogModule() : AnalogModule(Options{}) {}
    ~AnalogModule() override;
    AnalogModule(const AnalogModule&) = delete;
    AnalogModule& operator=(const AnalogModule&) = delete;

    // The driver's side.
    void setPower(bool on) override;
    bool setStreaming(bool on) override;
    platform::Waitable& streamingReadyEvent() override { return m_core.ready; }
    bool transact(std::string_view command, char* answer, std::size_t capacity, std::size_t& returned) override;
    bool readStreamData(char* buffer, std::size_t capacity, std::size_t& returned) override;

    // The module clock. In deterministic timing only this moves it; in real
    // time a worker moves it with the host clock.
    void advance(std::uint32_t ms);

    // The bench.
    bool plug(const std::string& profile);  // raises "sensor changed"; false for an unknown profile
    void unplug();
    // The head is changed to this profile ("none": unplugged) at this module
    // time (ms of the module clock); false for an unknown profile.
    bool scheduleHead(std::uint64_t atMs, const std::string& profile);
    void raise(std::uint32_t flags);
    // The light on the head: continuous, or pulses. Until the bench sets
    // it, each head sees the light its profile names.
    void setLaserPower(double watts);
    void setPulsedLaser(double pulseEnergyJ, double repetitionHz);
    // The laser's power from this module time on (ms of the module clock).
    void scheduleLaserPower(std::uint64_t atMs, double watts);
    // The beam on a position head from now on, or from this module time on
    // (ms of the module clock); until the first, it wanders about the centre.
    void placeBeam(const BeamPlace& place);
    void scheduleBeam(std::uint64_t atMs, const BeamPlace& place);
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

    // Inspection. The records keep the latest entries only: the module runs for
    // the life of the program, and a PC can forward it commands without end.
    static constexpr std::size_t recordLimit = 10000;
    // The latest commands received (at most recordLimit), byte for byte.
    std::vector<std::string> transcript() const;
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
    std::string respond(std::string_view received, std::string& word);
    void advanceLocked(std::uint64_t to);

    mutable std::mutex m_mutex;
    ModuleCore m_core;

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
    boost::circular_buffer<std::string> m_transcript{recordLimit};
    boost::circular_buffer<bool> m_powerLog{recordLimit};
    boost::circular_buffer<bool> m_streamingLog{recordLimit};

    platform::Event m_stopClock{platform::Event::Reset::Manual};
    platform::Thread m_clock;
};

}  // namespace sim
