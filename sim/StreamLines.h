#pragma once
// The lines the simulated module streams while reading events are on: one
// reading of the current measuring mode each, in the mode's form.

#include <string>

#include "sim/ModuleCore.h"

namespace sim {

// One reading line of the current measuring mode, with its line end; empty
// for a mode whose lines this head does not stream.
std::string streamLine(ModuleCore& m);

// " F <flags> X <mm> Y <mm> S <mm>" of a head that tracks the beam.
std::string trackFields(ModuleCore& m);

}  // namespace sim
