#pragma once
// The sensor heads the simulated module can have plugged in. A profile is
// data: what the head answers to identification, which measuring modes,
// ranges and settings it offers with their defaults, and how it responds to
// the light on it. Adding a head is adding a profile.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// A setting answered as a choice list: "*<current> <choice> <choice> ...".
struct ChoiceSetting {
    std::vector<std::string> choices;
    int current = 1;                // 1-based, as the module counts
    std::uint32_t extraFlags = 0;   // flags raised on a change besides "setting changed"
};

struct Range {
    std::string name;  // as answered in "AR", e.g. "300mW"
    double fullScale;  // in the unit of the mode's readings
};

struct Wavelengths {
    std::string kind = "N/A";          // "CONTINUOUS", "DISCRETE" or "N/A"
    int minNm = 0, maxNm = 0;          // continuous heads only
    int current = 1;                   // 1-based
    std::vector<std::string> entries;  // nm, µm when they hold ".", or "NONE"
};

// What the head keeps: its settings, calibration and wavelengths.
struct HeadSettings {
    int mode = 2;
    int range = -1;  // the module's range number: -1 AUTO, fixed ranges from 0
    std::map<std::string, ChoiceSetting> choices;  // by command word, upper case
    std::optional<int> pulseLength;                // "EP"
    std::optional<int> lowFrequencyPeriodUs;       // "AAPC"
    double overall = 1.0, laser = 1.0, unused = 1.0, sensitivity = 0.0;  // "CQ"
    std::optional<double> response;                                      // "RQ"; empty: not supported
    Wavelengths wavelengths;
    double zeroOffset = 0.0;
    std::string calibrationDates = "15-3-2025 15-3-2035";  // "DC 1": calibrated, due (day-month-year)
};

enum class Response {
    Thermal,  // a thermopile: a first-order rise towards the power on it
};

struct HeadProfile {
    std::string name;            // the profile's own name ("thermopile")
    std::string identification;  // the "HI" reply after "*": type, serial, 12-character name, capability bits
    std::string finerType;       // the "HT" reply after "*": two letters
    std::string headVersion;     // the "VH" reply after "*"; empty when the head has none
    std::vector<int> modes;      // measuring modes offered, in "MM" order
    std::map<int, std::string> unitByMode;  // the "SI" answer
    bool autoRange = false;      // "AUTO" heads the range list
    std::vector<Range> ranges;   // fixed ranges, largest first
    Response response = Response::Thermal;
    double timeConstantS = 0.0;  // thermal heads
    double noise = 0.0;          // standard deviation as a fraction of the range in use
    HeadSettings defaults;
};

// Every profile the simulator knows; the first is the default head.
const std::vector<HeadProfile>& headProfiles();
// The profile of this name, or null.
const HeadProfile* findHeadProfile(const std::string& name);

}  // namespace sim
