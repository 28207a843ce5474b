#pragma once
// The head on the simulated module the program starts with.

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

// A profile name (sim/HeadProfiles.h), or "none" for no head. Without a
// choice the module keeps the head it had when the program last ran.
// False for a name that is neither.
bool chooseStartHead(const std::string& name);
// The head is changed to this one (a profile name or "none") at this second
// of the module's clock, as a person would swap heads; false for a name that
// is neither.
bool scheduleHead(double atSeconds, const std::string& name);

// Stream lines per second of the module (1 to 100000); without a choice 10.
bool chooseStreamRate(std::uint32_t linesPerSecond);
// The instrument's and the head's calibrations fell due yesterday; without
// this the stored dates (due years ahead when new).
void chooseCalibrationOverdue(bool overdue);
// The laser's power from this second of the module's clock on; the head's
// own light until the first step.
void scheduleLaserPower(double atSeconds, double watts);
// Where a position head sees the beam from this second on (mm; without a
// size the head's own); it wanders about the centre until the first step.
void scheduleBeam(double atSeconds, double x, double y, std::optional<double> sizeMm);

}  // namespace sim
