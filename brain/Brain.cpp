/*
 * Builds the instrument core, turns its main loop and carries out its restarts. Each manager
 * receives the Brain as its callback interface, and the loop pairs each message source's event
 * with the processMessage() that serves it. Restarting the module and leaving PC control both end
 * in the same order: initialization screen, reset of the module's manager, then resetState().
 */
#include "brain/Brain.h"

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
    // Built in the body because it takes event handles from managers that must already exist.
    m_loop = std::make_unique<MainLoop>(
        MessageSource{m_amManager.getEventHandle(), [this] { m_amManager.processMessage(); }},
        MessageSource{m_uiManager.messageEvent(), [this] { m_uiManager.processMessage(); }},
        MessageSource{m_pcCommsManager.getEvent(), [this] { m_pcCommsManager.processMessage(); }}, m_timerLists);
    m_logSettings.load();
    m_logTimer.stop();
    m_eventTimer.stop();
    // NaN stands for no saved offset; it compares unequal even to itself, so test it with
    // std::isnan.
    m_savedOffset = std::numeric_limits<double>::quiet_NaN();
}

// The running measurement saves its math settings while the managers it
// asks are still there.
Brain::~Brain() { m_calculations.reset(); }

void Brain::run() {
    while (!m_stop) {
        if (!runOnce()) break;
    }
}

void Brain::resetState() {
    m_zeroState = ZeroState::None;
    m_stop = false;
    m_calculations.reset();
    m_savedOffset = std::numeric_limits<double>::quiet_NaN();
    m_keypadFrozen = false;
    m_sensorChanged = false;
    m_filterChanged = false;
    endLogRun();
    m_logTimer.stop();
    m_eventTimer.stop();
    m_logSettings.load();
    m_pcExposureRunning = false;
}

void Brain::startTimer(std::uint64_t id, std::function<void()> callback, std::uint32_t delayMs, bool periodic,
                       bool deferred) {
    m_timerLists.start(id, std::move(callback), delayMs, periodic, deferred);
}

void Brain::stopTimer(std::uint64_t id) { m_timerLists.stop(id); }

// A restart or a screen the Brain puts up leaves the logging screen, and
// leaving it discards the run's file: the run is ended here first, its file
// kept with its statistics.
void Brain::endLogRun() {
    if (m_log.isLogging()) stopLogging(CChannelsLog::stopByUser);
}

void Brain::RestartApplication() {
    REPORT_MESSAGE("==================================== !!! RestartApplication !!!");
    endLogRun();
    stopMeasurement();
    StringManager::selectLanguage();
    setPcStreaming(false);
    // resetState() clears only the Brain's own flag, so the screen manager is told here.
    freezeKeypad(false);
    restartAnalogModule();
    m_pcCommsManager.reset();
    setPcControlMode(false);
}

void Brain::restartAnalogModule() {
    endLogRun();
    m_uiManager.showInitializationScreen();
    m_amManager.powerOffAndOn();
    // Holds the Brain thread for half a second; the main loop serves no messages or timers
    // meanwhile.
    platform::sleepMs(500);
    m_amManager.reset();
    resetState();
}

// Switching on leaves the measurement state alone; switching off resets it.
void Brain::setPcControlMode(bool on) {
    endLogRun();
    m_amManager.setPcControlMode(on);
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
    m_keypadFrozen = on;
    m_uiManager.setKeypadFreeze(on);
}


