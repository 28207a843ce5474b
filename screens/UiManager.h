#pragma once
// The screens' side of the UI link, on the Brain thread: it holds the current
// screen state, stamps what it sends to the UI thread with the screen
// sequence and drops answers that belong to an older screen.

#include <cstdint>
#include <memory>

#include "core/CChannelsLog.h"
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
    std::uint32_t currentScreen() const { return m_currentScreen; }
    void setKeypadFreeze(bool on);
    void loggingStatusChanged(const CChannelsLog::Status& status) {
        if (m_state) m_state->logStatusUpdated(status);
    }

    std::uint32_t sequence() const { return m_sequence; }
    UiManagerOutInterface& out() { return m_out; }
    UiModule& module() { return m_module; }
    // Written by each screen state's constructor.
    void setCurrentScreenCode(std::uint32_t code) { m_currentScreen = code; }

private:
    void switchTo(std::unique_ptr<State> next);

    UiManagerOutInterface& m_out;
    UiModule m_module;
    std::uint32_t m_sequence = 0;
    std::uint32_t m_currentScreen = InitializationScreen;
    std::unique_ptr<State> m_state;
};
