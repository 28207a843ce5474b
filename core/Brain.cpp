/*
 * Ties the managers, the timers and the main loop together. Messages from the sensor, the UI and
 * the PC link wake the loop, which calls the processMessage of the manager concerned; the managers
 * call back through the interfaces implemented here.
 */
#include "core/Brain.h"

#include "core/Failure.h"
#include "core/StringManager.h"
#include "platform/Wait.h"

Brain::Brain()
    : m_eventTimer(*this),
      m_log(*this),
      m_logTimer(*this),
      m_powerManager(*this),
      m_amManager(*this),
      m_uiManager(*this),
      m_pcCommsManager(*this) {
    // Built in the body, once the managers exist, because it needs their event handles.
    m_loop = std::make_unique<MainLoop>(
        MessageSource{m_amManager.getEventHandle(), [this] { m_amManager.processMessage(); }},
        MessageSource{m_uiManager.messageEvent(), [this] { m_uiManager.processMessage(); }},
        MessageSource{m_pcCommsManager.getEvent(), [this] { m_pcCommsManager.processMessage(); }}, m_timerLists);
    m_logSettings.load();
    m_logTimer.stop();
    m_eventTimer.stop();
    m_savedOffset = std::numeric_limits<double>::quiet_NaN();
}

Brain::~Brain() = default;

void Brain::run() {
    // The flag is looked at between rounds, so a round under way is finished first.
    while (!m_stop) {
        if (!runOnce()) break;
    }
}

void Brain::resetState() {
    m_zeroState = 0;
    m_stop = false;
    m_savedOffset = std::numeric_limits<double>::quiet_NaN();
    m_keypadFrozen = false;
    m_sensorChanged = false;
    m_filterChanged = false;
    m_logSettings.load();
    m_logTimer.stop();
    m_eventTimer.stop();
    m_pcExposureRunning = false;
}

void Brain::startTimer(std::uint64_t id, std::function<void()> callback, std::uint32_t delayMs, bool periodic,
                       bool deferred) {
    m_timerLists.start(id, std::move(callback), delayMs, periodic, deferred);
}

void Brain::stopTimer(std::uint64_t id) { m_timerLists.stop(id); }

void Brain::stopMeasurement() {}

// Streaming and the keypad freeze are lifted before the module restarts. The last step, leaving PC
// control, resets the module and the state once more.
void Brain::RestartApplication() {
    REPORT_MESSAGE("==================================== !!! RestartApplication !!!");
    stopMeasurement();
    StringManager::selectLanguage();
    setPcStreaming(false);
    freezeKeypad(false);
    restartAnalogModule();
    m_pcCommsManager.reset();
    setPcControlMode(false);
}

void Brain::restartAnalogModule() {
    m_uiManager.showInitializationScreen();
    m_amManager.powerOffAndOn();
    // The module gets half a second after the power cycle before it is reset.
    platform::sleepMs(500);
    m_amManager.reset();
    resetState();
}

void Brain::setPcControlMode(bool on) {
    m_amManager.setPcControlMode(on);
    // Only leaving PC control resets the module and the state; entering it just changes the
    // screen.
    if (on) {
        m_uiManager.showPcControlScreen();
    } else {
        m_uiManager.showInitializationScreen();
        m_amManager.reset();
        resetState();
    }
}

void Brain::setPcStreaming(bool on) { m_amManager.setDefaultStreamMode(on); }

void Brain::freezeKeypad(bool on) {
    // The flag here and the UI's own are set together so that they agree.
    m_keypadFrozen = on;
    m_uiManager.setKeypadFreeze(on);
}

void Brain::powerStatusChanged() {}
