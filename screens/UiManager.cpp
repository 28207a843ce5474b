/*
 * Keeps one current screen state and routes incoming UI messages, forwarded events, message texts
 * and logging changes to it, while outgoing messages are stamped with a sequence number on their
 * way to the UI module. A state may replace itself in the middle of such a call, so replaced
 * states are parked and destroyed once the outermost call has returned. The screen to show comes
 * either from a numeric code or from the measuring mode combined with the configuration.
 */
#include "screens/UiManager.h"

#include "core/ConfigurationManager.h"
#include "core/Failure.h"
#include "core/ReadingScreenCode.h"
#include "screens/UiManagerInitializationState.h"
#include "screens/UiManagerStates.h"
#include "sensor/MeasuringModeValues.h"

// Scope guard counting nested calls into states. For example, dispatch raises the count to 1 and a
// setState made by the handler raises it to 2; on return to 1 the old state stays alive, and only
// at 0 is m_replaced cleared. A new entry point that calls into m_state needs one as well.
class UiManager::Running {
public:
    explicit Running(UiManager& manager) : m_manager(manager) { ++m_manager.m_running; }
    ~Running() {
        if (--m_manager.m_running == 0) m_manager.m_replaced.clear();
    }
    // A copy would lower the count without having raised it, so m_replaced could be cleared under
    // a running state.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    UiManager& m_manager;
};

UiManager::UiManager(UiManagerOutInterface& out) : m_out(out) { showInitializationScreen(); }

// The tap is set before the body runs, so it also sees whatever the first state sends while
// entering.
UiManager::UiManager(UiManagerOutInterface& out, SentTap sent)
    : m_out(out), m_sentTap(std::move(sent)), m_uiModule(UiModule::OnCallingThread{}) {
    showInitializationScreen();
}

UiManager::~UiManager() {
    // exit() runs first, while the manager's members still exist for the state to use.
    if (m_state) m_state->exit();
    m_state.reset();
    m_replaced.clear();
}

void UiManager::processMessage() { dispatch(m_uiModule.readMessage()); }

void UiManager::dispatch(std::unique_ptr<FromUiModule::Message> message) {
    // A message stamped for an earlier screen is dropped, so a late key press cannot act on the
    // screen that followed.
    if (!message || !m_state || message->sequence != m_sequence) return;
    Running running(*this);
    message->accept(*m_state);
}

void UiManager::send(std::unique_ptr<ToUiModule::Message> message) {
    message->sequence = m_sequence;
    // The tap reads the message before it is handed to postMessage, with the sequence already
    // filled in.
    if (m_sentTap) m_sentTap(*message);
    m_uiModule.postMessage(message);
}

void UiManager::sendNewScreen(std::unique_ptr<ToUiModule::Message> message) {
    // Raised before sending so that the new screen's own message carries the new number: going
    // from 4 to 5, replies still stamped 4 no longer pass dispatch.
    ++m_sequence;
    send(std::move(message));
}

void UiManager::setState(std::unique_ptr<State> next) {
    CHECK_CONDITION(next != nullptr);
    Running running(*this);
    if (m_state) {
        m_state->exit();
        // The old state may be the one running this call: it goes when the
        // outermost call returns.
        m_replaced.push_back(std::move(m_state));
    }
    // The new state is current before enter() runs, so enter() may itself call setState; this
    // state is then parked in turn and outlives its own enter().
    m_state = std::move(next);
    m_state->enter();
}

void UiManager::showInitializationScreen() { setState(std::make_unique<UiManagerInitializationState>(*this)); }

void UiManager::showScreen(std::uint32_t code) {
    Ui::Screen screen;
    switch (code) {
    case SetupScreen:
        screen = ConfigurationManager::featureSet() != ConfigurationManager::featureSet1 ? Ui::Screens::instrumentSettings
                                                                                           : Ui::Screens::vtSetup;
        break;
    case InitializationScreen: screen = Ui::Screens::initializing; break;
    case CalibrationDueScreen: screen = Ui::Screens::calibrationDue; break;
    case ZeroingScreen: screen = Ui::Screens::zeroing; break;
    case DiagnosticScreen: screen = Ui::Screens::diagnostic; break;
    case BatteryScreen: screen = Ui::Screens::battery; break;
    case InternalScreen: screen = Ui::Screens::internalScreen; break;
    case PcControlScreen: screen = Ui::Screens::pcControl; break;
    // An unknown code leaves the current state in place.
    default: return;
    }
    setState(newScreenState(*this, screen));
}

Ui::Screen UiManager::measurementScreen() {
    const MeasuringModeSetting* setting = m_out.settings().measuringMode;
    // Without a measuring mode setting, mode 1 is assumed; showMeasurementScreen handles that case
    // before calling here.
    const std::uint32_t mode = setting ? setting->currentMode() : 1;
    auto invalid = [](Ui::Screen fallback) {
        REPORT_MESSAGE("Invalid measurement screen in config");
        return fallback;
    };
    if (mode == MeasuringModeValues::Track) {
        switch (ConfigurationManager::positionScreen()) {
        case ReadingScreen::position: return Ui::Screens::position;
        case ReadingScreen::stability: return Ui::Screens::stability;
        case ReadingScreen::absolutePosition:
            // The configured choice holds only while a position is available; otherwise it is
            // reported and the plain position screen is used, with the configuration left
            // unchanged.
            if (m_out.hasPosition()) return Ui::Screens::absolutePosition;
            return invalid(Ui::Screens::position);
        default: return invalid(Ui::Screens::position);
        }
    }
    // These two modes have a fixed screen, whatever the configuration says.
    if (mode == MeasuringModeValues::Dosage) return Ui::Screens::dosage;
    if (mode == MeasuringModeValues::Exposure) return Ui::Screens::exposure;
    switch (ConfigurationManager::measurementScreen()) {
    case ReadingScreen::barGraph: return Ui::Screens::barChart;
    case ReadingScreen::needle: return Ui::Screens::needle;
    case ReadingScreen::lineGraph: return Ui::Screens::lineGraph;
    case ReadingScreen::numeric: return Ui::Screens::numeric;
    case ReadingScreen::passFail: return Ui::Screens::passFail;
    case ReadingScreen::pulseChart: return Ui::Screens::pulseChart;
    default: return invalid(Ui::Screens::barChart);
    }
}

void UiManager::showMeasurementScreen() {
    if (!m_out.settings().measuringMode) {
        showScreen(SetupScreen);
        return;
    }
    setState(newScreenState(*this, measurementScreen()));
}

void UiManager::setKeypadFreeze(bool freeze) { send(std::make_unique<ToUiModule::KeypadFreeze>(freeze)); }

void UiManager::forward(void (State::*event)()) {
    if (!m_state) return;
    // The event may replace the state it is running on, so the guard must be in place before the
    // call.
    Running running(*this);
    (m_state.get()->*event)();
}

void UiManager::showMessage(const std::wstring& text) {
    if (!m_state) return;
    Running running(*this);
    m_state->showMessage(text);
}

void UiManager::loggingStatusChanged(CChannelsLog::Status status) {
    if (!m_state) return;
    Running running(*this);
    m_state->logStatusUpdated(status);
}
