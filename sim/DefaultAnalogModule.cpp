// The module "ANM0:" reaches when nothing else is plugged in: the simulated
// module in real time, keeping its state in the data folder.

#include "platform/AnmDriver.h"
#include "platform/Paths.h"
#include "sim/AnalogModule.h"

namespace platform {

std::shared_ptr<AnalogModuleLink> makeDefaultAnalogModuleLink() {
    sim::AnalogModule::Options options;
    options.timing = sim::AnalogModule::Timing::RealTime;
    options.stateFile = dataFolder() / "analog-module.json";
    options.seed = 1;
    return std::make_shared<sim::AnalogModule>(options);
}

}  // namespace platform
