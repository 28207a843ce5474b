#include "screens/UiManager.h"

#include "platform/Debug.h"
#include "ui/Screen.h"

UiManager::State::State(UiManager& manager, std::uint32_t code) : m_manager(manager) {
    manager.setCurrentScreenCode(code);
}

void UiManager::State::handle(const FromUiModule::PowerKeyHold&) { platform::debugPrint(L"Pressed Power\r\n"); }

namespace {

// The initialisation screen shows its view as soon as it is current.
class InitializationState : public UiManager::State {
public:
    explicit InitializationState(UiManager& manager) : State(manager, UiManager::InitializationScreen) {}
    void entry() override {
        m_manager.sendNewScreen(
            std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(L"Initializing"), std::vector<Ui::ScreenParamValue>{}));
    }
    // The module's settings are in: on to the reading screen.
    void settingsChanged() override { m_manager.showMeasurementScreen(); }
};

// A reading screen runs the measurement while it is shown.
class ReadingState : public UiManager::State {
public:
    explicit ReadingState(UiManager& manager) : State(manager, UiManager::MeasurementScreen) {}
    void entry() override { m_manager.out().startMeasurement(1); }
    void exit() override { m_manager.out().stopMeasurement(); }
};

}  // namespace

UiManager::UiManager(UiManagerOutInterface& out) : m_out(out) { showInitializationScreen(); }

UiManager::~UiManager() {
    m_state.reset();
}

void UiManager::processMessage() {
    std::unique_ptr<FromUiModule::Message> message = m_module.readMessage();
    if (message && message->sequence == m_sequence && m_state) message->accept(*m_state);
}

void UiManager::send(std::unique_ptr<ToUiModule::Message> message) {
    message->sequence = m_sequence;
    m_module.postMessage(message);
}

void UiManager::sendNewScreen(std::unique_ptr<ToUiModule::Message> message) {
    ++m_sequence;
    send(std::move(message));
}

void UiManager::switchTo(std::unique_ptr<State> next) {
    if (m_state) m_state->exit();
    m_state.reset();
    m_state = std::move(next);
    m_state->entry();
}

void UiManager::showInitializationScreen() { switchTo(std::make_unique<InitializationState>(*this)); }

void UiManager::showScreen(std::uint32_t code) {
    if (code == InitializationScreen)
        showInitializationScreen();
    else
        switchTo(std::make_unique<State>(*this, code));
}

void UiManager::showMeasurementScreen() {
    if (!m_out.settings().measuringMode)
        showScreen(SetupScreen);
    else
        switchTo(std::make_unique<ReadingState>(*this));
}

void UiManager::setKeypadFreeze(bool on) { send(std::make_unique<ToUiModule::KeypadFreeze>(on)); }
