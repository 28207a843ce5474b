/*
 * Describes the heads the simulated module can carry. Each builder function fills a HeadProfile,
 * several by copying a related one and replacing what differs, so a change to thermopile() or
 * photodiode() also reaches the profiles made from it. headProfiles() builds the list once and
 * findHeadProfile() returns pointers into it. The public helpers name ranges, read wavelength
 * entries, interpolate a spectral response and lay out identification texts.
 */
#include "sim/HeadProfiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sim {

std::string rangeName(double fullScale, const std::string& unit) {
    static const struct {
        int exponent;
        const char* prefix;
    } prefixes[] = {{3, "k"}, {0, ""}, {-3, "m"}, {-6, "u"}, {-9, "n"}};
    for (const auto& p : prefixes) {
        const double scaled = fullScale / std::pow(10.0, p.exponent);
        // From 0.9995 on, rounding to three decimals gives 1, so 0.9996 mW reads "1mW" and not
        // "999.6uW". Nano takes whatever is left, zero included.
        if (scaled >= 0.9995 || p.exponent == -9) {
            char number[32];
            std::snprintf(number, sizeof number, "%g", std::round(scaled * 1000.0) / 1000.0);
            return number + std::string(p.prefix) + unit;
        }
    }
    return unit;
}

long wavelengthNm(const std::string& entry) {
    // A decimal point marks micrometres: "10.6" gives 10600. Rounding absorbs the floating-point
    // error of the product, where a plain cast could lose a nanometre.
    if (entry.find('.') != std::string::npos) return std::lround(std::strtod(entry.c_str(), nullptr) * 1000.0);
    // Text that does not start with a number, such as "NONE", gives 0.
    return std::strtol(entry.c_str(), nullptr, 10);
}

double spectralResponseAt(const HeadProfile& profile, int nm) {
    // The points must be in ascending order of wavelength. Beyond either end the end value holds,
    // and an empty curve counts as 1.
    const auto& curve = profile.spectralResponse;
    if (curve.empty()) return 1.0;
    if (nm <= curve.front().first) return curve.front().second;
    if (nm >= curve.back().first) return curve.back().second;
    // The returns above leave nm strictly inside the curve, so a point is found and it is not the
    // first: above - 1 exists. For the thermopile, 798 nm lies halfway between 532 (0.97) and 1064
    // (1.0), so t is 0.5 and the result 0.985.
    const auto above = std::find_if(curve.begin(), curve.end(), [nm](const auto& point) { return point.first >= nm; });
    const auto below = above - 1;
    const double t = static_cast<double>(nm - below->first) / (above->first - below->first);
    return below->second + t * (above->second - below->second);
}

std::string identification(const std::string& type, const std::string& serial, const std::string& name,
                           unsigned capabilities) {
    // The name takes exactly 12 characters, cut or filled with spaces: "TP-TRACK" gets four.
    std::string padded = name.substr(0, 12);
    padded.resize(12, ' ');
    char bits[16];
    std::snprintf(bits, sizeof bits, "%X", capabilities);
    return type + " " + serial + " " + padded + " " + bits;
}

namespace {

constexpr std::uint32_t filterFlag = 8;  // "filter changed"

// Averaging periods every power head offers.
ChoiceSetting averaging() { return {{"NONE", "0.5sec", "1sec", "10sec", "1min", "1hour"}, 1, 0}; }

// A source is either steady light or pulses; the fields of the other kind are 0.
Source continuous(double watts) { return Source{watts, 0.0, 0.0}; }
Source pulses(double joules, double hertz) { return Source{0.0, joules, hertz}; }

// One set of full scales listed by each mode in its own unit.
std::map<int, RangeList> rangesIn(const std::map<int, std::string>& unitByMode, const std::vector<double>& fullScales) {
    std::map<int, RangeList> out;
    for (const auto& [mode, unit] : unitByMode) out[mode] = RangeList{unit, fullScales};
    return out;
}

// A thermopile absorbs nearly alike from the ultraviolet to the far infrared.
const std::vector<std::pair<int, double>> thermopileResponse = {
    {190, 0.93}, {532, 0.97}, {1064, 1.0}, {10600, 1.04}, {20000, 1.02}};
// A silicon photodiode peaks in the near infrared and falls off on both sides.
const std::vector<std::pair<int, double>> siliconResponse = {
    {350, 0.25}, {532, 0.6}, {633, 0.72}, {900, 1.0}, {1064, 0.32}, {1100, 0.2}};

HeadProfile thermopile() {
    HeadProfile p;
    p.name = "thermopile";
    p.identification = "TH 987654 3A-P         3";
    p.finerType = "NO";
    p.modes = {2, 3};
    p.unitByMode = {{2, "W"}, {3, "J"}};
    p.autoRange = true;
    // Largest scale first: the position in this list, from 0, is the range number.
    p.rangesByMode = rangesIn(p.unitByMode, {30.0, 3.0, 0.3, 0.03});
    p.spectralResponse = thermopileResponse;
    p.response = Response::Thermal;
    p.timeConstantS = 0.8;
    p.noise = 0.0005;
    p.source = continuous(1.5);
    HeadSettings& d = p.defaults;
    d.mode = 2;
    // -1 is automatic ranging; 0 or more would pick a full scale by its position.
    d.range = -1;
    // After the names come the selected one, counted from 1 and here "MED", and the extra flags a
    // change raises, here none.
    d.choices["ET"] = {{"LOW", "MED", "HIGH"}, 2, 0};
    d.choices["AQ"] = averaging();
    d.pulseLength = 10;
    d.overall = 1.0;
    d.laser = 1.0;
    d.unused = 1.0;
    d.sensitivity = 0.000123;
    d.response = 1.0;
    // The limits are in nanometres, followed by the selected entry, counted from 1. "10.6" is in
    // micrometres, and the "NONE" entries are free for "WD" to define.
    d.wavelengths = {"CONTINUOUS", 190, 20000, 1, {"1064", "10.6", "532", "NONE", "NONE", "NONE"}};
    return p;
}

// A thermopile that also sees where the beam is and how large it is.
HeadProfile thermopilePosition() {
    HeadProfile p = thermopile();
    p.name = "thermopile-position";
    p.identification = identification("TH", "876543", "TP-TRACK", 3);
    p.finerType = "BT";
    p.headVersion = "BT1.02";
    p.modes = {2, 5, 14};
    p.unitByMode = {{2, "W"}, {5, "W"}, {14, "W"}};
    // "Pulsed Power" ranges the pulses' energy; the instrument divides by the pulse length.
    p.rangesByMode = rangesIn({{2, "W"}, {5, "W"}, {14, "J"}}, {30.0, 3.0, 0.3, 0.03});
    p.beamTrack = BeamTrack{};
    return p;
}

// A thermopile with a switchable filter ("Bq"). Its measuring modes are
// "Continuous" and "Hold" (the highest reading kept), not power and energy.
HeadProfile thermopileFilter() {
    HeadProfile p = thermopile();
    p.name = "thermopile-filter";
    p.identification = identification("TH", "765432", "TP-FILTER", 3);
    p.finerType = "BC";
    p.modes = {12, 11};
    p.unitByMode = {{12, "W"}, {11, "W"}};
    p.rangesByMode = rangesIn(p.unitByMode, {30.0, 3.0, 0.3, 0.03});
    // The default mode copied from thermopile(), 2, is not among this head's modes, so it has to
    // be replaced.
    p.defaults.mode = 12;
    p.defaults.choices["BQ"] = {{"OFF", "ON"}, 1, filterFlag};
    return p;
}

// A photodiode's ranges in each mode's unit: irradiance and dosage over its 1 cm² aperture.
std::map<int, RangeList> photodiodeRanges(const std::vector<int>& modes) {
    static const std::map<int, std::string> units = {{2, "W"}, {9, "W/cm^2"}, {4, "J"},  {10, "J/cm^2"},
                                                     {11, "W"}, {12, "W"},     {16, "W"}};
    std::map<int, std::string> offered;
    // units.at() throws for a mode missing from the table, such as 7, 8 or 13; the heads with
    // those modes list their ranges themselves.
    for (int mode : modes) offered[mode] = units.at(mode);
    return rangesIn(offered, {3e-3, 3e-4, 3e-5});
}

HeadProfile photodiode() {
    HeadProfile p;
    p.name = "photodiode";
    p.identification = identification("SI", "112233", "PD-STD", 0);
    p.finerType = "NO";
    p.modes = {2, 9, 4, 10, 16};
    // These are the letters answered to "SI". The ranges carry a written-out unit, so mode 9 is
    // "w" here and "W/cm^2" there.
    p.unitByMode = {{2, "W"}, {9, "w"}, {4, "J"}, {10, "j"}, {16, "W"}};
    p.dbmRange = true;
    p.autoRange = true;
    p.rangesByMode = photodiodeRanges(p.modes);
    p.spectralResponse = siliconResponse;
    // The filter takes a hundred times the light.
    p.attenuation["FQ"] = {1.0, 100.0};
    p.response = Response::Photodiode;
    p.noise = 0.0002;
    p.source = continuous(1.2e-3);
    HeadSettings& d = p.defaults;
    d.mode = 2;
    d.range = -1;
    // Choices and the factors in attenuation["FQ"] match by position: "GREEN" is second and goes
    // with 100.
    d.choices["FQ"] = {{"NONE", "GREEN"}, 1, filterFlag};
    d.choices["AQ"] = averaging();
    d.lowFrequencyPeriodUs = 100000;
    d.overall = 1.0;
    d.laser = 1.0;
    d.sensitivity = 0.0;
    d.response = 1.0;
    // A discrete list has no use for limits, so they are 0. Entry 2, "1064", is selected.
    d.wavelengths = {"DISCRETE", 0, 0, 2, {"633", "1064", "532"}};
    return p;
}

HeadProfile photodiodeRm() {
    HeadProfile p = photodiode();
    p.name = "photodiode-rm";
    p.identification = identification("SI", "223344", "PD-RM", 0);
    p.finerType = "RM";
    p.modes = {2, 11, 12, 4, 10};
    p.unitByMode = {{2, "W"}, {11, "W"}, {12, "W"}, {4, "J"}, {10, "j"}};
    // Built again from the new modes, since the ranges copied from photodiode() lack 11 and 12.
    p.rangesByMode = photodiodeRanges(p.modes);
    return p;
}

HeadProfile photodiodeLux() {
    HeadProfile p = photodiode();
    p.name = "photodiode-lux";
    p.identification = identification("SI", "334455", "PD-LUX", 0);
    p.finerType = "LX";
    p.modes = {7, 8};
    p.unitByMode = {{7, "l"}, {8, "c"}};
    p.dbmRange = false;
    p.rangesByMode = {{7, {"lx", {2e5, 2e4, 2e3, 200.0, 20.0}}}, {8, {"fc", {2e4, 2e3, 200.0, 20.0, 2.0}}}};
    // The eye's curve is the head's: it reads the light as seen, at any wavelength.
    p.spectralResponse.clear();
    p.attenuation.clear();
    p.source = continuous(1.0e-5);
    p.defaults.mode = 7;
    // Goes together with the attenuation cleared above, which held the factors for this filter.
    p.defaults.choices.erase("FQ");
    p.defaults.wavelengths = Wavelengths{};
    return p;
}

HeadProfile photodiodeLumen() {
    // Starts from the lux head, so it has no filter, dBm range or spectral curve either.
    HeadProfile p = photodiodeLux();
    p.name = "photodiode-lumen";
    p.identification = identification("SI", "445566", "PD-LUMEN", 0);
    p.finerType = "LM";
    p.modes = {13};
    p.unitByMode = {{13, "u"}};
    p.rangesByMode = {{13, {"lm", {20.0, 2.0, 0.2}}}};
    p.source = continuous(1.0e-3);
    p.defaults.mode = 13;
    return p;
}

// A pyroelectric head with settings of its own; it reports the pulses'
// repetition rate with every reading.
HeadProfile pyroelectricFrequency() {
    HeadProfile p;
    p.name = "pyroelectric-frequency";
    p.identification = identification("PY", "556677", "PY-CP", 2);
    p.finerType = "CP";
    p.headVersion = "PY1.02";
    p.modes = {3};
    p.unitByMode = {{3, "J"}};
    p.autoRange = true;
    p.rangesByMode = rangesIn(p.unitByMode, {2e-2, 2e-3, 2e-4, 2e-5});
    // The diffuser spreads the beam, so that the head takes ten times the energy.
    p.attenuation["DQ"] = {1.0, 10.0};
    p.response = Response::Pyroelectric;
    p.noise = 0.01;
    // 2.5 mJ ten times a second, 25 mW on average. One pulse exceeds the 2 mJ scale and fits the
    // 20 mJ one.
    p.source = pulses(2.5e-3, 10.0);
    HeadSettings& d = p.defaults;
    d.mode = 3;
    d.range = -1;
    d.choices["DQ"] = {{"OUT", "IN"}, 1, 0};
    d.choices["PL"] = {{"30ns", "1us"}, 1, 0};
    d.choices["AQ"] = averaging();
    // Its presence turns the setting on, with the type's default values; a head without a
    // threshold answers "UT" with a bare "*".
    d.threshold = Threshold{};
    d.response = 1.0;
    return p;
}

// Heads the instrument runs without settings: it asks them nothing more.
HeadProfile energyHead(const char* name, const char* type, const char* serial, const char* model) {
    HeadProfile p;
    p.name = name;
    p.identification = identification(type, serial, model, 2);
    p.finerType = "NO";
    p.modes = {3};
    p.unitByMode = {{3, "J"}};
    p.autoRange = true;
    p.rangesByMode = rangesIn(p.unitByMode, {2e-2, 2e-3, 2e-4});
    p.response = Response::Pyroelectric;
    p.noise = 0.01;
    p.source = pulses(2.5e-3, 10.0);
    // No choices are filled in, so "AQ", "DQ" and the like are refused for these heads.
    p.defaults.mode = 3;
    return p;
}

}  // namespace

const std::vector<HeadProfile>& headProfiles() {
    // Built on first use and not changed afterwards, so pointers into it stay valid while the
    // program runs.
    static const std::vector<HeadProfile> profiles = {
        thermopile(),
        thermopilePosition(),
        thermopileFilter(),
        photodiode(),
        photodiodeRm(),
        photodiodeLux(),
        photodiodeLumen(),
        pyroelectricFrequency(),
        energyHead("pyroelectric", "PY", "667788", "PY-STD"),
        energyHead("pd-energy", "NJ", "778899", "NJ-PD"),
        energyHead("unsupported", "ZZ", "889900", "ZZ-OTHER"),
    };
    return profiles;
}

const HeadProfile* findHeadProfile(const std::string& name) {
    // Names are compared exactly and the first match wins, so they must be unique. "none" must
    // stay free, as it stands for no head.
    for (const auto& p : headProfiles())
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace sim
