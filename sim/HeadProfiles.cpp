#include "sim/HeadProfiles.h"

namespace sim {

namespace {

// Averaging periods every power head offers.
ChoiceSetting averaging() { return {{"NONE", "0.5sec", "1sec", "10sec", "1min", "1hour"}, 1, 0}; }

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

}  // namespace

const std::vector<HeadProfile>& headProfiles() {
    static const std::vector<HeadProfile> profiles = {thermopile()};
    return profiles;
}

const HeadProfile* findHeadProfile(const std::string& name) {
    for (const auto& p : headProfiles())
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace sim
