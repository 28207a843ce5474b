#pragma once
// A calibration factor that the sensor head keeps and the user may adjust:
// read from the module's last answer, written as a command (and saved in the
// head when asked). A written factor shows in get() once the module answered
// the settings query again.

// The table of factors the connected head offers, by kind; a null entry is a
// calibration the head does not have.
enum CalFactorId : unsigned {
    calThermoOverall = 0,
    calPowerWithLaser = 1,
    calEnergy = 2,
    calResponse = 3,
    calPhotoOverall = 4,
    calPyroOverall = 5,
    calEnergyWithLaser = 6,
};

class CalibrationFactor {
public:
    virtual double get() const = 0;
    // False when the factor is refused (outside what the head accepts, or
    // the module is not reachable); nothing is sent then.
    virtual bool set(double factor, bool save) = 0;

protected:
    CalibrationFactor() = default;
    CalibrationFactor(const CalibrationFactor&) = delete;
    CalibrationFactor& operator=(const CalibrationFactor&) = delete;
    ~CalibrationFactor() = default;
};

// A thermopile's overall factor also tells the head's sensitivity.
class ThermoCalibrationFactor : public CalibrationFactor {
public:
    // NaN until the module reported it.
    virtual double sensitivity() const = 0;

protected:
    ~ThermoCalibrationFactor() = default;
};
