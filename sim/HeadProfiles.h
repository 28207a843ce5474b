#pragma once
// The sensor heads the simulated module can have plugged in. A profile is
// data: what the head answers to identification, which measuring modes,
// ranges and settings it offers with their defaults, and how it responds to
// the light on it. Adding a head is adding a profile.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// A setting answered as a choice list: "*<current> <choice> <choice> ...".
struct ChoiceSetting {
    std::vector<std::string> choices;
    int current = 1;                // 1-based, as the module counts
    std::uint32_t extraFlags = 0;   // flags raised on a change besides "setting changed"
};

// The fixed ranges of one measuring mode, largest first: their full scales
// in the unit of the mode's readings, and that unit as the names carry it
// ("W", "J/cm^2", "lx").
struct RangeList {
    std::string unit;
    std::vector<double> fullScales;
};

// A range's name as the module lists it: "300mW", "30uW", "200klx", "3mJ/cm^2".
std::string rangeName(double fullScale, const std::string& unit);

struct Wavelengths {
    std::string kind = "N/A";          // "CONTINUOUS", "DISCRETE" or "N/A"
    int minNm = 0, maxNm = 0;          // continuous heads only
    int current = 1;                   // 1-based
    std::vector<std::string> entries;  // nm, µm when they hold ".", or "NONE"
};

// Nanometres of a wavelength entry ("1064", "10.6" in micrometres); 0 for "NONE".
long wavelengthNm(const std::string& entry);

// The pyroelectric trigger threshold ("UT"), in hundredths of a percent.
struct Threshold {
    int current = 550;
    int minimum = 100;
    int maximum = 9900;
};

// What the head keeps: its settings, calibration and wavelengths.
struct HeadSettings {
    int mode = 2;
    int range = -1;  // the module's range number: -2 dBm, -1 AUTO, fixed ranges from 0
    std::map<std::string, ChoiceSetting> choices;  // by command word, upper case
    std::optional<int> pulseLength;                // "EP"
    std::optional<int> lowFrequencyPeriodUs;       // "AAPC"
    std::optional<Threshold> threshold;            // "UT"
    double overall = 1.0, laser = 1.0, unused = 1.0, sensitivity = 0.0;  // "CQ"
    std::optional<double> response;                                      // "RQ"; empty: not supported
    Wavelengths wavelengths;
    double zeroOffset = 0.0;
    std::string calibrationDates = "15-3-2025 15-3-2035";  // "DC 1": calibrated, due (day-month-year)
};

// The laser in front of the head: continuous, or pulses of an energy at a
// repetition rate.
struct Source {
    double powerW = 1.5;
    double pulseEnergyJ = 0.0;
    double repetitionHz = 0.0;  // 0: continuous
    int wavelengthNm = 1064;
    bool pulsed() const { return repetitionHz > 0.0; }
    double averagePowerW() const { return pulsed() ? pulseEnergyJ * repetitionHz : powerW; }
};

enum class Response {
    Thermal,       // a thermopile: a first-order rise towards the power on it
    Photodiode,    // follows the light at once
    Pyroelectric,  // sees each pulse's energy
};

// A head that measures the beam's position and size ("BI2", "BI5", "QP", "BT").
struct BeamTrack {
    int capabilities = 3;  // bit 0 position, bit 1 size
    double extentX = 10.0, extentY = 10.0;  // mm
    double sizeMm = 2.1;
    // The head's position reference ("QP"), mm: where its own zero of the
    // beam's position lies, fixed when it was made, whatever light is on it.
    // 0 and 0 is a head without one.
    double referenceX = 0.12, referenceY = -0.05;
};

// Where the bench puts the beam on a position head, mm; without a size the
// head's own.
struct BeamPlace {
    double x = 0.0, y = 0.0;
    std::optional<double> sizeMm;
};

struct HeadProfile {
    std::string name;            // the profile's own name ("thermopile")
    std::string identification;  // the "HI" reply after "*": type, serial, 12-character name, capability bits
    std::string finerType;       // the "HT" reply after "*": two letters
    std::string headVersion;     // the "VH" reply after "*"; empty when the head has none
    std::vector<int> modes;      // measuring modes offered, in "MM" order
    std::map<int, std::string> unitByMode;  // the "SI" answer
    bool dbmRange = false;       // "dBm" heads the range list of the modes measured in watts
    bool autoRange = false;      // "AUTO" heads the fixed ranges
    std::map<int, RangeList> rangesByMode;  // every mode offered has its list
    // The detector's sensitivity by wavelength (nm, rising), relative to the
    // wavelengths it is calibrated at; between points it is interpolated.
    // Empty: the same at every wavelength.
    std::vector<std::pair<int, double>> spectralResponse;
    // Attenuators the head can have in front of its detector (a filter "FQ",
    // a diffuser "DQ"): by command word, how far each choice widens the
    // ranges. The head knows which is in, so its readings stay right.
    std::map<std::string, std::vector<double>> attenuation;
    Response response = Response::Thermal;
    double timeConstantS = 0.0;  // thermal heads
    double noise = 0.0;          // standard deviation as a fraction of the range in use
    std::optional<BeamTrack> beamTrack;
    Source source;               // the light it sees unless the bench sets its own
    HeadSettings defaults;
};

// Every profile the simulator knows; the first is the default head.
const std::vector<HeadProfile>& headProfiles();
// The profile of this name, or null.
const HeadProfile* findHeadProfile(const std::string& name);

// The head's sensitivity at a wavelength (nm), 1 for a head without a curve.
double spectralResponseAt(const HeadProfile& profile, int nm);

// The "HI" text of a head: type, serial number, the name padded to 12
// characters, capability bits in hex.
std::string identification(const std::string& type, const std::string& serial, const std::string& name,
                           unsigned capabilities);

}  // namespace sim
