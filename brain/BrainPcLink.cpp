// What the PC link asks of the Brain, beyond the restarts and modes that
// Brain.cpp holds.

#include <string>

#include "brain/Brain.h"
#include "sensor/MeasuringModeValues.h"

void Brain::sendToAnalogModule(const std::string& text, const PcRequestOrigin& origin) {
    m_amManager.SendPcMessageToAnalogModule(text, origin);
}

// In the exposure modes the PC's continuous send runs an exposure, as the
// exposure screen's start and stop do.
void Brain::setContinuousSend(bool on) {
    if (MeasuringModeValues::isExposureMode(m_amManager.measuringMode())) {
        if (on) {
            m_amManager.sendXpI();
            m_pcExposureRunning = true;
            startExposure();
        } else if (m_pcExposureRunning) {
            // Only the PC's own run ends: one started from the keypad goes on
            // when a PC comes or goes.
            stopExposure();
            m_pcExposureRunning = false;
        }
    }
    m_amManager.setPcContinuousSendMode(on);
}

void Brain::guardedAction(bool on) {
    // Under PC control the PC speaks to the module itself.
    if (m_amManager.pcControlMode()) {
        m_amManager.setAmPower(on);
        return;
    }
    // A module switched off stops streaming and forgets what it was told: the
    // screens wait for it as at start rather than hold its last reading (the
    // reading screen stops the stream while the module still hears it), and
    // once it is on again the dialogue with it starts anew.
    if (!on) {
        endLogRun();
        m_uiManager.showInitializationScreen();
    }
    m_amManager.setAmPower(on);
    if (on) m_amManager.reset();
}

std::uint32_t Brain::batteryPercent() { return m_powerManager.batteryValue(); }

PowerStatus Brain::powerStatus() { return m_powerManager.status(); }

bool Brain::isBatteryStatusZero() { return m_powerManager.isBatteryStatusZero(); }

void Brain::disableCharger(bool on) { m_powerManager.disableCharger(on); }

std::string Brain::takeEventText() {
    m_eventTimer.stop();
    std::string text;
    if (m_sensorChanged)
        text = "SENSOR CHANGED";
    else if (m_filterChanged)
        text = "FILTER CHANGED";
    m_sensorChanged = false;
    m_filterChanged = false;
    return text;
}

std::optional<std::int32_t> Brain::reportMeasuringMode(std::int32_t request, std::int32_t mode,
                                                       const PcRequestOrigin& origin) {
    const bool measuring = m_uiManager.currentScreen() == UiManager::MeasurementScreen;
    switch (request) {
    case 0:
        return measuring ? static_cast<std::int32_t>(m_amManager.measuringMode()) : 1;
    case 1:
        if (measuring) m_uiManager.showSetupScreen();
        return 1;
    default:
        // The module's answer goes back to the PC as a forwarded one.
        sendToAnalogModule("$MM " + std::to_string(mode), origin);
        if (!measuring) m_uiManager.showMeasurementScreen();
        return std::nullopt;
    }
}

bool Brain::zeroStarted() {
    if (m_zeroState == ZeroState::Started) return false;
    m_uiManager.showScreen(UiManager::ZeroingScreen);
    startZeroing();
    return true;
}

std::uint32_t Brain::zeroAborted() {
    if (m_zeroState == ZeroState::Started) abortZeroing();
    return m_zeroState;
}

std::uint32_t Brain::zeroSaved() {
    if (m_zeroState == ZeroState::Completed) saveZeroing();
    return m_zeroState;
}

std::uint32_t Brain::zeroFinished() { return m_zeroState; }

void Brain::usbConnectionChanged(bool connected) {
    m_usbConnected = connected;
    if (m_pcCommsManager.currentRequest().port == CommDirectUsb) setContinuousSend(false);
}

std::uint32_t Brain::headType() { return m_amManager.headType(); }

std::uint32_t Brain::measuringModeForPc() { return m_amManager.measuringMode(); }
