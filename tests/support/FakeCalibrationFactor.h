#pragma once
// A head's calibration factor for screen tests: the value the module last
// reported, and every write written down. Like the module link, a write
// shows in get() only when the test says the module answered.

#include <cmath>
#include <vector>

#include "sensor/CalibrationFactor.h"

namespace lpmtest {

class FakeCalibrationFactor : public ThermoCalibrationFactor {
public:
    struct Write {
        double value;
        bool save;
        // Alike to the module's units: an edited factor is put together from its parts.
        friend bool operator==(const Write& a, const Write& b) {
            return std::fabs(a.value - b.value) < 1e-9 && a.save == b.save;
        }
    };

    explicit FakeCalibrationFactor(double value, double sensitivity = std::nan("")) : held(value), sens(sensitivity) {}

    double get() const override { return held; }
    double sensitivity() const override { return sens; }
    bool set(double factor, bool save) override {
        writes.push_back({factor, save});
        return accept;
    }
    // The module's answer to the last write.
    void answered() {
        if (!writes.empty()) held = writes.back().value;
    }

    double held;
    double sens;
    bool accept = true;
    std::vector<Write> writes;
};

}  // namespace lpmtest
