#pragma once
// The sensor manager with its "AM" thread on a simulated module that the
// test holds: it handles the manager's messages until what the test waits
// for happened.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FakeBoard.h"
#include "platform/Wait.h"
#include "sim/AnalogModule.h"
#include "tests/sensor/ManagerHarness.h"

// The manager on a simulated module with this head plugged in from the start.
class OnSimulator {
public:
    // `before` prepares the module before the manager powers it.
    explicit OnSimulator(const std::string& profile, sim::AnalogModule::Options options = {},
                         const std::function<void(sim::AnalogModule&)>& before = {})
        : simulator(std::make_shared<sim::AnalogModule>(options)), plugged(simulator) {
        if (profile.empty())
            simulator->unplug();
        else
            EXPECT_TRUE(simulator->plug(profile)) << profile;
        if (before) before(*simulator);
        manager = std::make_unique<AmManager>(events);
    }

    // Handles the manager's messages until the condition holds (false after the time-out).
    template <typename Condition>
    bool until(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (platform::waitOne(manager->getEventHandle(), 20) == platform::WAIT_OBJECT_0)
                manager->processMessage();
        }
        return true;
    }
    bool untilEvent(const std::string& event) {
        return until([&] { return events.saw(event); });
    }
    // Moves the module's clock on, 100 ms at a time, until the condition holds.
    template <typename Condition>
    bool streamUntil(Condition condition) {
        for (int i = 0; i < 100; ++i) {
            simulator->advance(100);
            if (until(condition, std::chrono::milliseconds(100))) return true;
        }
        return false;
    }
    bool committed() {
        const bool ok = untilEvent("settingsReloaded 1 -1");
        events.events.clear();
        return ok;
    }

    // The transcript without "$" and the line end.
    std::vector<std::string> transcript() const {
        std::vector<std::string> out;
        for (auto t : simulator->transcript()) {
            if (!t.empty() && t.front() == '$') t.erase(0, 1);
            if (!t.empty() && t.back() == '\n') t.pop_back();
            out.push_back(t);
        }
        return out;
    }

    platform::FakeBoard board;
    std::shared_ptr<sim::AnalogModule> simulator;
    platform::AnalogModuleLinkScope plugged;
    RecordingEvents events;
    std::unique_ptr<AmManager> manager;
};

