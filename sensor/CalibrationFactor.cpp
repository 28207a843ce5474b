// The calibration factors of AmManager: reading the module's last "CQ" and
// "RQ" answers, writing a factor, and the table of what the head offers.

#include <cmath>
#include <limits>

#include "core/Saturate.h"
#include "platform/Debug.h"
#include "sensor/AmManager.h"
#include "sensor/WavelengthSetting.h"

namespace {

// The module takes a factor as 10000 times its value.
constexpr std::int32_t factorScale = 10000;
constexpr double unitTolerance = 1e-6;
constexpr std::int32_t largestRaw = 20000;
constexpr std::int32_t smallestCqRaw = 2;
constexpr std::int32_t smallestRqRaw = 1;

}  // namespace

double AmManager::factorValue(FactorKind kind) const {
    switch (kind) {
    case FactorKind::overall:
        return m_calibrationRecord.overall;
    case FactorKind::laser:
        return m_calibrationRecord.laser.value_or(1.0);
    case FactorKind::response:
    default:
        return m_responseFactor.value_or(std::numeric_limits<double>::quiet_NaN());
    }
}

double AmManager::ThermoOverallFactor::sensitivity() const {
    return m_manager->m_calibrationRecord.sensitivity.value_or(std::numeric_limits<double>::quiet_NaN());
}

// A factor outside what the head accepts is refused, not replaced: writing
// 1.0 in its place (and saving it) would lose the head's calibration.
bool AmManager::writeFactor(FactorKind kind, double factor, bool save) {
    // Truncated to the module's units, but a factor of four decimals whose
    // double lies a hair below them (1.0009 is 1.000899999...) keeps its last unit.
    const std::int32_t raw = core::saturatingCast<std::int32_t>(factor * factorScale + unitTolerance, 0);
    const bool response = kind == FactorKind::response;
    const std::int32_t smallest = response ? smallestRqRaw : smallestCqRaw;
    if (raw < smallest || raw > largestRaw) {
        platform::debugPrint(L"calibration factor %s refused\r\n", platform::formatDebug(L"%f", factor));
        return false;
    }
    if (!m_connected) return false;
    if (response)
        send<ToAmModule::RqCommand>(raw);
    else
        send<ToAmModule::CqCommand>(kind == FactorKind::overall ? 1 : 2, raw);
    if (save) send<ToAmModule::HcCommand>(response ? 'R' : 'C');
    return true;
}

// After each commit of the settings, by head type. A head whose wavelengths
// form a continuous range is calibrated over the range, not per laser.
void AmManager::rebuildCalibrationFactors() {
    m_calibrationFactors = CalibrationFactorTable{};
    const WavelengthSetting* wavelength = m_current.wavelength;
    const bool continuous = wavelength && wavelength->continuousRange();
    CalibrationObjects& c = m_calibration;
    switch (m_headType) {
    case DeviceCommand::headThermopile:
    case DeviceCommand::headThermopileBeamTrack:
    case DeviceCommand::headThermopileBc:
        m_calibrationFactors[calThermoOverall] = &c.thermoOverall;
        if (!continuous) m_calibrationFactors[calPowerWithLaser] = &c.powerWithLaser;
        if (m_headInformation.energyCapable) m_calibrationFactors[calEnergy] = &c.energy;
        m_calibrationFactors[calResponse] = &c.response;
        break;
    case DeviceCommand::headPhotodiode:
    case DeviceCommand::headPhotodiodeRm:
    case DeviceCommand::headPhotodiodeLux:
    case DeviceCommand::headPhotodiodeLumen:
        m_calibrationFactors[calPhotoOverall] = &c.photoOverall;
        break;
    case DeviceCommand::headPyroelectricCp:
        m_calibrationFactors[calPyroOverall] = &c.pyroOverall;
        if (!continuous) m_calibrationFactors[calEnergyWithLaser] = &c.energyWithLaser;
        break;
    default:
        break;
    }
}
