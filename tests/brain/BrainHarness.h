#pragma once
// The whole Brain on the simulated module in deterministic time: the module
// answers at once and streams only the lines a test gives it, and the
// Brain's timers run on a fake clock that the test moves.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brain/Brain.h"
#include "platform/AnmDriver.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/Paths.h"
#include "platform/Tick.h"
#include "sim/AnalogModule.h"
#include "support/LpmProcess.h"

namespace braintest {

// A screen that counts the Brain's events; while it is shown the
// measurement runs, as on a reading screen.
class CountingScreen : public UiManager::State {
public:
    struct Counts {
        int samples = 0, readings = 0, frequencies = 0, energyReady = 0, positions = 0, exposures = 0,
            calculations = 0, settings = 0, power = 0;
        std::vector<std::wstring> messages;
    };
    CountingScreen(UiManager& manager, Counts& counts, bool measure = true)
        : State(manager, UiManager::MeasurementScreen), m_counts(counts), m_measure(measure) {}
    void enter() override {
        if (m_measure) out().startMeasurement(1);
    }
    void exit() override {
        if (m_measure) out().stopMeasurement();
    }
    void show() override {}
    void sampleReceived() override { ++m_counts.samples; }
    void readingUpdated() override { ++m_counts.readings; }
    void frequencyUpdated() override { ++m_counts.frequencies; }
    void energyReadyUpdated() override { ++m_counts.energyReady; }
    void positionUpdated() override { ++m_counts.positions; }
    void exposureUpdated() override { ++m_counts.exposures; }
    void calculationsChanged() override { ++m_counts.calculations; }
    void settingsChanged() override { ++m_counts.settings; }
    void updatePowerStatus() override { ++m_counts.power; }
    void showMessage(const std::wstring& text) override { m_counts.messages.push_back(text); }

private:
    Counts& m_counts;
    bool m_measure;
};

// A board that counts the EEPROM bytes written.
class CountingBoard : public platform::FakeBoard {
public:
    bool writeEeprom(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count) override {
        written += count;
        return FakeBoard::writeEeprom(address, bytes, count);
    }
    std::atomic<std::uint32_t> written{0};
};

// Takes the Brain from its power-on state to this zeroing state by the
// screens' operations.
inline void reachZeroState(Brain& b, std::uint32_t state) {
    switch (state) {
    case ZeroState::Started: b.startZeroing(); break;
    case ZeroState::AbortRequested: b.startZeroing(), b.abortZeroing(); break;
    case ZeroState::Saved: b.startZeroing(), b.zeroingCompleted(), b.saveZeroing(); break;
    case ZeroState::Completed: b.startZeroing(), b.zeroingCompleted(); break;
    case ZeroState::Failed: b.startZeroing(), b.zeroingFailed(); break;
    default: break;
    }
}

class OnSimulator {
public:
    // The head plugged in from the start ("" for none).
    explicit OnSimulator(const std::string& head, sim::AnalogModule::Options options = {},
                         std::function<void(sim::AnalogModule&)> prepare = {})
        : simulator(std::make_shared<sim::AnalogModule>(options)), plugged(simulator) {
        platform::setDataFolder(data.path());
        if (head.empty())
            simulator->unplug();
        else
            EXPECT_TRUE(simulator->plug(head)) << head;
        if (prepare) prepare(*simulator);
        brain = std::make_unique<Brain>();
        // The simulated drive always answers: a stop waits until the writer
        // has finished the file, however slowly a checked build runs it.
        brain->log().setStopTimeoutMs(60'000);
        // The main loop waits no longer than this for a message, whatever
        // the fake clock says of the Brain's own timers.
        m_wake.emplace(*brain);
        m_wake->start([] {}, 5, true);
    }
    ~OnSimulator() {
        m_wake.reset();
        brain.reset();
    }

    // Runs the Brain's main loop until the condition holds (false after the time-out).
    template <typename Condition>
    bool until(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            brain->runOnce();
        }
        return true;
    }
    // The head's settings are in and the reading screen runs the measurement.
    bool measuring() {
        return until([&] { return brain->calculations() != nullptr; });
    }
    // Puts the counting screen up: the measurement starts afresh under it.
    void showCountingScreen() {
        brain->uiManager().setState(std::make_unique<CountingScreen>(brain->uiManager(), counts));
        counts = {};
    }
    // Moves the fake clock on in steps of 1 ms, firing the Brain's timers.
    void run(std::uint32_t ms) {
        for (std::uint32_t t = 0; t < ms; ++t) {
            tick.advance(1);
            brain->fireDueTimers();
        }
    }
    // One stream line (without its line end) through the module to the
    // Brain, which has taken it when the condition holds.
    template <typename Condition>
    bool stream(const std::string& line, Condition taken) {
        settle();
        simulator->injectStreamText(line + "\n");
        return until(taken);
    }
    // Until the "AM" thread has sent everything the Brain asked for: text
    // that reaches the module while it answers a command is lost, as it
    // would be on the wire.
    void settle() {
        std::size_t commands = simulator->transcript().size();
        auto quietSince = std::chrono::steady_clock::now();
        until([&] {
            const std::size_t now = simulator->transcript().size();
            const auto log = simulator->streamingLog();
            if (now != commands || log.empty() || !log.back()) {
                commands = now;
                quietSince = std::chrono::steady_clock::now();
                return false;
            }
            return std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(30);
        });
    }
    // The module commands received since the last call, without "$" and
    // line end, and without the flag queries.
    std::vector<std::string> received() {
        settle();
        std::vector<std::string> out;
        for (std::string t : simulator->transcript()) {
            if (!t.empty() && t.front() == '$') t.erase(0, 1);
            while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
            if (t != "GE") out.push_back(t);
        }
        simulator->clearTranscript();
        return out;
    }
    // A valid reading of this value, which becomes the chain's latest sample.
    bool streamValue(double value, const std::string& fields = "") {
        char text[64];
        std::snprintf(text, sizeof text, "*%.17g", value);
        return stream(text + fields, [&] {
            Brain::Calculations* c = brain->calculations();
            return c && c->function().latestSample().rawValue == value;
        });
    }
    BrainCalculations& calculations() { return *brain->calculations(); }

    lpmtest::TempFolder data;
    platform::FakeTick tick{10'000};
    CountingBoard board;
    platform::DebugCapture capture;
    std::shared_ptr<sim::AnalogModule> simulator;
    platform::AnalogModuleLinkScope plugged;
    CountingScreen::Counts counts;
    std::unique_ptr<Brain> brain;

private:
    std::optional<Timer> m_wake;
};

}  // namespace braintest
