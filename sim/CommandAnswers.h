#pragma once
// What the simulated module's application answers to a command: settings,
// identification, ranges, zeroing, wavelengths and the rest, one handler per
// word in one table.

#include <string>

#include "sim/ModuleCore.h"
#include "sim/ModuleText.h"

namespace sim {

// "*..." or "?...", without the tag and the line end.
std::string commandAnswer(ModuleCore& m, const Command& command);

}  // namespace sim
