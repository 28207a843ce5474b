#pragma once
// The head on the simulated module the program starts with.

#include <string>

namespace sim {

// A profile name (sim/HeadProfiles.h), or "none" for no head. Without a
// choice the module keeps the head it had when the program last ran.
// False for a name that is neither.
bool chooseStartHead(const std::string& name);

}  // namespace sim
