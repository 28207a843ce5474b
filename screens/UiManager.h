#pragma once
// The screens' side of the UI link, on the Brain thread: it holds the current
// screen state, stamps what it sends to the UI thread with the screen
// sequence and drops answers that belong to an older screen.

#include <cstdint>
#include <memory>
#include <string>

#include "logging/CChannelsLog.h"
#include "platform/Wait.h"
#include "screens/UiManagerOutInterface.h"
#include "ui/FromUiModule.h"
#include "ui/ToUiModule.h"
#include "ui/UiModule.h"

class UiManager {
public:
    // Screen codes of the screen states.
    enum ScreenCode : std::uint32_t {
        SetupScreen = 0,
        InitializationScreen = 1,
        MeasurementScreen = 2,
        CalibrationDueScreen = 3,
        ZeroingScreen = 4,
        DiagnosticScreen = 5,
        BatteryScreen = 6,
        InternalScreen = 7,
        PcControlScreen = 9,
    };

    // A screen state: it handles the UI's messages for its screen and the
    // Brain's events while it is current.
    class State : public FromUiModule::Handler {
    public:
        State(UiManager& manager, std::uint32_t code);
        ~State() override = default;
        virtual void entry() {}
        virtual void exit() {}

        void handle(const FromUiModule::PowerKeyHold& message) override;
        void handle(const FromUiModule::ScreenParamChanged&) override {}
        void handle(const FromUiModule::CommandSelected&) override {}
        void handle(const FromUiModule::SetScreenRequest&) override {}
        // The data logger's status; screens that do not show logging ignore it.
        virtual void logStatusUpdated(CChannelsLog::Status) {}

        // The Brain's events; a screen asks the Brain for what it shows.
        virtual void sampleReceived() {}
        virtual void sampleReceived(std::int32_t /*adValue*/) {}
        virtual void readingUpdated() {}
        virtual void frequencyUpdated() {}
        virtual void energyReadyUpdated() {}
        virtual void positionUpdated() {}
        virtual void exposureUpdated() {}
        virtual void calculationsChanged() {}
        virtual void settingsChanged() {}
        virtual void updatePowerStatus() {}
        virtual void zeroingStarted() {}
        virtual void abortStarted() {}
        virtual void zeroingCompleted() {}
        virtual void zeroingFailed() {}
        virtual void zeroingSaved() {}
        virtual void showMessage(const std::wstring& /*text*/) {}

    protected:
        UiManager& m_manager;
    };

    explicit UiManager(UiManagerOutInterface& out);
    ~UiManager();
    UiManager(const UiManager&) = delete;
    UiManager& operator=(const UiManager&) = delete;

    platform::Handle messageEvent() { return m_module.getEventHandle(); }
    void processMessage();

    void send(std::unique_ptr<ToUiModule::Message> message);
    void sendNewScreen(std::unique_ptr<ToUiModule::Message> message);

    void showInitializationScreen();
    void showScreen(std::uint32_t code);
    void showPcControlScreen() { showScreen(PcControlScreen); }
    void showSetupScreen() { showScreen(SetupScreen); }
    // The reading screen of the module's measuring mode; the set-up screen
    // when the head has no measuring-mode setting.
    void showMeasurementScreen();
    // Exit of the current state, its deletion, entry of the next.
    void setState(std::unique_ptr<State> next) { switchTo(std::move(next)); }
    std::uint32_t currentScreen() const { return m_currentScreen; }
    void setKeypadFreeze(bool on);
    void loggingStatusChanged(const CChannelsLog::Status& status) {
        if (m_state) m_state->logStatusUpdated(status);
    }

    // The Brain's events, each to the current state.
    void sampleReceived() { forward(&State::sampleReceived); }
    void sampleReceived(std::int32_t adValue) {
        if (m_state) m_state->sampleReceived(adValue);
    }
    void readingUpdated() { forward(&State::readingUpdated); }
    void frequencyUpdated() { forward(&State::frequencyUpdated); }
    void energyReadyUpdated() { forward(&State::energyReadyUpdated); }
    void positionUpdated() { forward(&State::positionUpdated); }
    void exposureUpdated() { forward(&State::exposureUpdated); }
    void calculationsChanged() { forward(&State::calculationsChanged); }
    void settingsChanged() { forward(&State::settingsChanged); }
    void updatePowerStatus() { forward(&State::updatePowerStatus); }
    void zeroingStarted() { forward(&State::zeroingStarted); }
    void abortStarted() { forward(&State::abortStarted); }
    void zeroingCompleted() { forward(&State::zeroingCompleted); }
    void zeroingFailed() { forward(&State::zeroingFailed); }
    void zeroingSaved() { forward(&State::zeroingSaved); }
    // A message for the current screen (the firmware upgrade's among them).
    void wavelengthChanged(const std::wstring& text) {
        if (m_state) m_state->showMessage(text);
    }

    std::uint32_t sequence() const { return m_sequence; }
    UiManagerOutInterface& out() { return m_out; }
    UiModule& module() { return m_module; }
    // Written by each screen state's constructor.
    void setCurrentScreenCode(std::uint32_t code) { m_currentScreen = code; }

private:
    void switchTo(std::unique_ptr<State> next);
    void forward(void (State::*event)()) {
        if (m_state) (m_state.get()->*event)();
    }

    UiManagerOutInterface& m_out;
    UiModule m_module;
    std::uint32_t m_sequence = 0;
    std::uint32_t m_currentScreen = InitializationScreen;
    std::unique_ptr<State> m_state;
};
