#include "sim/HeadProfiles.h"

#include <cstdio>

namespace sim {

std::string identification(const std::string& type, const std::string& serial, const std::string& name,
                           unsigned capabilities) {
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

Source continuous(double watts) { return Source{watts, 0.0, 0.0}; }
Source pulses(double joules, double hertz) { return Source{0.0, joules, hertz}; }

HeadProfile thermopile() {
    HeadProfile p;
    p.name = "thermopile";
    p.identification = "TH 987654 3A-P         3";
    p.finerType = "NO";
    p.modes = {2, 3};
    p.unitByMode = {{2, "W"}, {3, "J"}};
    p.autoRange = true;
    p.ranges = {{"30W", 30.0}, {"3W", 3.0}, {"300mW", 0.3}, {"30mW", 0.03}};
    p.response = Response::Thermal;
    p.timeConstantS = 0.8;
    p.noise = 0.0005;
    p.source = continuous(1.5);
    HeadSettings& d = p.defaults;
    d.mode = 2;
    d.range = -1;
    d.choices["ET"] = {{"LOW", "MED", "HIGH"}, 2, 0};
    d.choices["AQ"] = averaging();
    d.pulseLength = 10;
    d.overall = 1.0;
    d.laser = 0.985;
    d.unused = 1.0;
    d.sensitivity = 0.000123;
    d.response = 1.0;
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
    p.beamTrack = BeamTrack{};
    return p;
}

// A thermopile with a switchable filter ("Bq").
HeadProfile thermopileFilter() {
    HeadProfile p = thermopile();
    p.name = "thermopile-filter";
    p.identification = identification("TH", "765432", "TP-FILTER", 3);
    p.finerType = "BC";
    p.defaults.choices["BQ"] = {{"OFF", "ON"}, 1, filterFlag};
    return p;
}

HeadProfile photodiode() {
    HeadProfile p;
    p.name = "photodiode";
    p.identification = identification("SI", "112233", "PD-STD", 0);
    p.finerType = "NO";
    p.modes = {2, 9, 4, 10, 16};
    p.unitByMode = {{2, "W"}, {9, "w"}, {4, "J"}, {10, "j"}, {16, "W"}};
    p.dbmRange = true;
    p.autoRange = true;
    p.ranges = {{"3mW", 3e-3}, {"300uW", 3e-4}, {"30uW", 3e-5}};
    p.response = Response::Photodiode;
    p.noise = 0.0002;
    p.source = continuous(1.2e-3);
    HeadSettings& d = p.defaults;
    d.mode = 2;
    d.range = -1;
    d.choices["FQ"] = {{"NONE", "GREEN"}, 1, filterFlag};
    d.choices["AQ"] = averaging();
    d.lowFrequencyPeriodUs = 100000;
    d.overall = 1.0;
    d.laser = 1.0;
    d.sensitivity = 0.0;
    d.response = 1.0;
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
    p.ranges = {{"200klx", 2e5}, {"20klx", 2e4}, {"2klx", 2e3}, {"200lx", 200.0}, {"20lx", 20.0}};
    p.source = continuous(1.0e-5);
    p.defaults.mode = 7;
    p.defaults.choices.erase("FQ");
    p.defaults.wavelengths = Wavelengths{};
    return p;
}

HeadProfile photodiodeLumen() {
    HeadProfile p = photodiodeLux();
    p.name = "photodiode-lumen";
    p.identification = identification("SI", "445566", "PD-LUMEN", 0);
    p.finerType = "LM";
    p.modes = {13};
    p.unitByMode = {{13, "u"}};
    p.ranges = {{"20lm", 20.0}, {"2lm", 2.0}, {"200mlm", 0.2}};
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
    p.ranges = {{"20mJ", 2e-2}, {"2mJ", 2e-3}, {"200uJ", 2e-4}, {"20uJ", 2e-5}};
    p.response = Response::Pyroelectric;
    p.noise = 0.01;
    p.source = pulses(2.5e-3, 10.0);
    HeadSettings& d = p.defaults;
    d.mode = 3;
    d.range = -1;
    d.choices["DQ"] = {{"OUT", "IN"}, 1, 0};
    d.choices["PL"] = {{"30ns", "1us"}, 1, 0};
    d.choices["AQ"] = averaging();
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
    p.ranges = {{"20mJ", 2e-2}, {"2mJ", 2e-3}, {"200uJ", 2e-4}};
    p.response = Response::Pyroelectric;
    p.noise = 0.01;
    p.source = pulses(2.5e-3, 10.0);
    p.defaults.mode = 3;
    return p;
}

}  // namespace

const std::vector<HeadProfile>& headProfiles() {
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
    for (const auto& p : headProfiles())
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace sim
