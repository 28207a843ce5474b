// The module "ANM0:" reaches when nothing else is plugged in: the simulated
// module in real time, keeping its state in the data folder.

#include "sim/DefaultAnalogModule.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/AnmDriver.h"
#include "platform/Paths.h"
#include "sim/AnalogModule.h"

namespace sim {

namespace {
// Guards the choices below, which are set one call at a time and copied together when a module is
// made.
std::mutex g_mutex;
// Empty means that no choice was made and the module keeps its last head; "none" is a choice too
// and unplugs it.
std::optional<std::string> g_startHead;
std::uint32_t g_linesPerSecond = 10;
bool g_calibrationOverdue = false;
// Steps stay in the order of the calls, with times in module milliseconds; nothing here sorts or
// removes them.
std::vector<std::pair<std::uint64_t, double>> g_laserSteps;
std::vector<std::pair<std::uint64_t, sim::BeamPlace>> g_beamSteps;
std::vector<std::pair<std::uint64_t, std::string>> g_headSteps;

// A negative time counts as 0 and parts of a millisecond are dropped: 2.5 gives 2500, -1 gives 0.
std::uint64_t moduleMs(double seconds) { return static_cast<std::uint64_t>(std::max(seconds, 0.0) * 1000.0); }
}  // namespace

// A refused name returns before the lock and leaves the earlier choice in place.
bool chooseStartHead(const std::string& name) {
    if (name != "none" && !findHeadProfile(name)) return false;
    std::lock_guard lock(g_mutex);
    g_startHead = name;
    return true;
}

bool scheduleHead(double atSeconds, const std::string& name) {
    if (name != "none" && !findHeadProfile(name)) return false;
    std::lock_guard lock(g_mutex);
    g_headSteps.emplace_back(moduleMs(atSeconds), name);
    return true;
}

bool chooseStreamRate(std::uint32_t linesPerSecond) {
    if (linesPerSecond < 1 || linesPerSecond > 100'000) return false;
    std::lock_guard lock(g_mutex);
    g_linesPerSecond = linesPerSecond;
    return true;
}

void chooseCalibrationOverdue(bool overdue) {
    std::lock_guard lock(g_mutex);
    g_calibrationOverdue = overdue;
}

void scheduleLaserPower(double atSeconds, double watts) {
    std::lock_guard lock(g_mutex);
    g_laserSteps.emplace_back(moduleMs(atSeconds), watts);
}

void scheduleBeam(double atSeconds, double x, double y, std::optional<double> sizeMm) {
    std::lock_guard lock(g_mutex);
    g_beamSteps.emplace_back(moduleMs(atSeconds), BeamPlace{x, y, sizeMm});
}

}  // namespace sim

namespace platform {

// Each call makes a new module from the choices made so far; a later choice does not reach a
// module that already exists.
std::shared_ptr<AnalogModuleLink> makeDefaultAnalogModuleLink() {
    sim::AnalogModule::Options options;
    options.timing = sim::AnalogModule::Timing::RealTime;
    options.stateFile = dataFolder() / "analog-module.json";
    options.seed = 1;
    options.reportAutoRange = true;
    std::optional<std::string> head;
    std::vector<std::pair<std::uint64_t, double>> laser;
    std::vector<std::pair<std::uint64_t, sim::BeamPlace>> beam;
    std::vector<std::pair<std::uint64_t, std::string>> heads;
    {
        // Only copying happens under the lock. The module is built and fed from the copies
        // afterwards, so its methods run without g_mutex held.
        std::lock_guard lock(sim::g_mutex);
        head = sim::g_startHead;
        laser = sim::g_laserSteps;
        beam = sim::g_beamSteps;
        heads = sim::g_headSteps;
        options.calibrationOverdue = sim::g_calibrationOverdue;
        options.setStreamRate(sim::g_linesPerSecond);
    }
    auto module = std::make_shared<sim::AnalogModule>(options);
    // The steps are queued before the caller gets the module, so none is added while it is in use.
    for (const auto& [atMs, watts] : laser) module->scheduleLaserPower(atMs, watts);
    for (const auto& [atMs, place] : beam) module->scheduleBeam(atMs, place);
    for (const auto& [atMs, name] : heads) module->scheduleHead(atMs, name);
    // Plugged before the module has power: no "sensor changed" follows.
    if (head && *head == "none")
        module->unplug();
    else if (head)
        module->plug(*head);
    return module;
}

}  // namespace platform
