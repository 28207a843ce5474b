// The Brain's side of the sensor link: the events of the sensor manager,
// the running measurement and exposure, zeroing, and the battery's events.

#include <cmath>

#include "brain/Brain.h"
#include "core/Saturate.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "platform/Debug.h"
#include "platform/LocalTime.h"
#include "platform/Memory.h"
#include "sensor/MeasuringModeValues.h"

namespace {

constexpr std::uint32_t eventNoticeMs = 1000;
constexpr std::uint32_t memoryReportEvery = 100;

}  // namespace

// ---- The measurement ----------------------------------------------------------

void Brain::buildCalculations() {
    // The old chain saves its settings before the new one restores them.
    m_calculations.reset();
    m_calculations.emplace(*this);
    // These heads keep the offset in the module: it is given to it again.
    const std::uint32_t head = m_amManager.headType();
    if (head == DeviceCommand::headPhotodiodeRm ||
        (head == DeviceCommand::headPhotodiode && m_amManager.measuringMode() == MeasuringModeValues::Exposure)) {
        m_calculations->applyOffset(m_savedOffset);
        const double offset = m_calculations->function().offset();
        if (std::isfinite(offset)) m_amManager.sendSo(offset);
    }
}

void Brain::startMeasurement(std::uint32_t arg) {
    if (m_amManager.isPowerHead()) buildCalculations();
    m_amManager.startStreaming(arg != 0);
}

void Brain::stopMeasurement() {
    m_calculations.reset();
    m_amManager.stopStreaming();
}

void Brain::startExposure() {
    m_amManager.sendXpR();
    // Only a head with settings has the readings a math chain is made for.
    if (!m_calculations && m_amManager.isPowerHead()) m_calculations.emplace(*this);
}

void Brain::stopExposure() { m_amManager.sendXpP(); }

void Brain::resetExposure() {
    m_amManager.sendXpI();
    // The measurement goes on: its chain (the refreshes, the math functions,
    // the offset a photodiode keeps) stays, only the run's record starts again.
    if (m_calculations) m_calculations->resetExposure();
}

// ---- Zeroing ------------------------------------------------------------------

void Brain::startZeroing() {
    m_amManager.startZeroing();
    m_zeroState = ZeroState::Started;
    m_uiManager.zeroingStarted();
}

void Brain::abortZeroing() {
    m_amManager.abortZeroing();
    m_zeroState = ZeroState::AbortRequested;
    m_uiManager.abortStarted();
}

void Brain::abortZeroingIfRunning() {
    if (m_zeroState != ZeroState::Started) return;
    m_amManager.abortZeroing();
    m_zeroState = ZeroState::AbortRequested;
}

void Brain::zeroingCompleted() {
    m_zeroState = ZeroState::Completed;
    m_uiManager.zeroingCompleted();
}

void Brain::zeroingFailed() {
    m_zeroState = ZeroState::Failed;
    m_uiManager.zeroingFailed();
}

void Brain::saveZeroing() {
    m_amManager.saveZeroing();
    m_zeroState = ZeroState::Saved;
    m_uiManager.zeroingSaved();
}

DeviceCommand::ZeroStatus Brain::queryZeroing() { return m_amManager.queryZeroing(); }

// ---- Events of the sensor manager ---------------------------------------------

void Brain::firmwareError() { showMessage(StringManager::getString(Strings::FirmwareErrorPleaseContactYour)); }

void Brain::firmwareUpgradeStarted() { showMessage(StringManager::getString(Strings::UpgradingDeviceFirmware)); }

void Brain::settingsReloaded(bool, int) {
    if (m_calculations) buildCalculations();
    m_uiManager.settingsChanged();
}

// The answer is kept in the module's diagnostic readings, where the screen reads it.
void Brain::adValueReceived(const FromAmModule::AdResponse&) { m_uiManager.sampleReceived(); }

void Brain::readingReceived(const AmExposureRecord& record) {
    if (m_calculations) m_calculations->onExposureRecord(record);
}

void Brain::trackReceived(const AmReading& reading) {
    if (m_calculations) m_calculations->onReading(reading);
    if (!m_log.isLogging()) return;
    AmReading logged = reading;
    if (m_calculations) {
        const Sample s = m_calculations->function().latestSample();
        logged.rawValue = s.rawValue;
        logged.value = s.value;
    } else {
        // No chain, no functions: the reading as measured in both columns.
        logged.rawValue = reading.value;
    }
    logReading(logged);
}

void Brain::queriedReadingReceived(double value, bool overload) {
    if (!m_calculations) return;
    Sample sample;
    sample.time = Clock().microseconds();
    sample.rawValue = value;
    sample.value = value;
    sample.status = overload ? ReadingStatus::Over : ReadingStatus::Valid;
    m_calculations->onQueriedReading(sample);
}

void Brain::sensorChanged() {
    const bool streaming = m_pcCommsManager.isStreaming();
    RestartApplication();
    // Set after the restart, so that they outlive it.
    m_sensorChanged = true;
    startEventNotices();
    if (streaming) {
        m_pcCommsManager.setStreaming(true);
        m_pcCommsManager.sendEvent();
    }
}

void Brain::filterChanged() {
    m_filterChanged = true;
    startEventNotices();
}

void Brain::startEventNotices() {
    m_eventTimer.start([this] { m_pcCommsManager.sendEvent(); }, eventNoticeMs, true);
}

void Brain::rangeChanged() {
    if (m_calculations) m_calculations->functionsChanged();
}

void Brain::passThroughResponse(const std::string& reply, const PcRequestOrigin& origin) {
    m_pcCommsManager.sendPassThroughResponse(reply, origin);
}

void Brain::pcStreamData(const std::string& text) {
    // A run of the data logger has the module's stream to itself.
    if (m_log.isLogging()) return;
    if (!m_usbConnected && m_pcCommsManager.currentRequest().port == CommDirectUsb) {
        setContinuousSend(false);
        return;
    }
    m_pcCommsManager.sendStreamData(text);
    if (++m_pcStreamTexts % memoryReportEvery == 0) {
        const platform::SystemTime now = platform::localTime();
        platform::debugPrint(L"%.2d:%.2d:%.2d Available Memory: 0x%X \r\n", now.hour, now.minute, now.second,
                             core::saturatingCast<std::uint32_t>(static_cast<double>(platform::availablePhysicalMemory())));
    }
}

void Brain::passThroughFailure(const PcRequestOrigin& origin) { m_pcCommsManager.sendPassThroughFailure(origin); }

void Brain::showMessage(const std::wstring& text) { m_uiManager.showMessage(text); }

// ---- The battery --------------------------------------------------------------

void Brain::powerStatusChanged() { m_uiManager.updatePowerStatus(); }
