#pragma once
// What the simulated module keeps across power cycles and runs of the
// program: the head plugged in, what each head saved, and the instrument's
// own settings. Kept as JSON in one file of the data folder.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

#include "sim/HeadProfiles.h"

namespace sim {

struct InstrumentSettings {
    ChoiceSetting lineFrequency{{"50Hz", "60Hz"}, 1, 0};  // "MA"
    int analogOutputVolts = 10;                           // "DS": 1, 2, 5 or 10
    int firmwareVersion = 105;                            // "VE": 105 is "SA1.05"
    bool applicationValid = true;                         // false: the flash holds no whole image
    std::string serialNumber = "1234567";
    std::string calibrationDates = "15-3-2025 15-3-2035";  // "DC 0"
};

struct ModuleState {
    std::string head;                             // profile name; empty: no head
    std::map<std::string, HeadSettings> heads;    // saved settings by profile name
    InstrumentSettings instrument;
};

// The largest state file read; anything bigger is not a state we wrote.
constexpr std::size_t maxModuleStateBytes = 4 << 20;

// False (state unchanged) when the file is missing or cannot be used, with
// the reason in `why` (left empty for a missing file); fields the file lacks
// keep their values. Only a regular file of at most maxModuleStateBytes is read.
bool loadModuleState(const std::filesystem::path& file, ModuleState& state, std::string* why = nullptr);
// Writes the whole state (through a temporary file, so a crash leaves the old one).
bool saveModuleState(const std::filesystem::path& file, const ModuleState& state);

}  // namespace sim
