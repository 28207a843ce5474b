// The module "ANM0:" reaches when nothing else is plugged in: the simulated
// module in real time, keeping its state in the data folder.

#include "sim/DefaultAnalogModule.h"

#include <mutex>
#include <optional>

#include "platform/AnmDriver.h"
#include "platform/Paths.h"
#include "sim/AnalogModule.h"

namespace sim {

namespace {
std::mutex g_mutex;
std::optional<std::string> g_startHead;
}  // namespace

bool chooseStartHead(const std::string& name) {
    if (name != "none" && !findHeadProfile(name)) return false;
    std::lock_guard lock(g_mutex);
    g_startHead = name;
    return true;
}

}  // namespace sim

namespace platform {

std::shared_ptr<AnalogModuleLink> makeDefaultAnalogModuleLink() {
    sim::AnalogModule::Options options;
    options.timing = sim::AnalogModule::Timing::RealTime;
    options.stateFile = dataFolder() / "analog-module.json";
    options.seed = 1;
    options.reportAutoRange = true;
    auto module = std::make_shared<sim::AnalogModule>(options);
    std::optional<std::string> head;
    {
        std::lock_guard lock(sim::g_mutex);
        head = sim::g_startHead;
    }
    // Plugged before the module has power: no "sensor changed" follows.
    if (head && *head == "none")
        module->unplug();
    else if (head)
        module->plug(*head);
    return module;
}

}  // namespace platform
