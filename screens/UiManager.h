#pragma once
// The Brain's side of the user interface, on the Brain thread: it owns the
// UI thread's module and the current screen state, stamps what it sends
// with the screen sequence, drops answers that belong to an older screen,
// hands the Brain's events to the state and picks the reading screen.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "logging/CChannelsLog.h"
#include "platform/Wait.h"
#include "screens/ScreenParam.h"
#include "screens/UiManagerOutInterface.h"
#include "ui/FromUiModule.h"
#include "ui/Screen.h"
#include "ui/ToUiModule.h"
#include "ui/UiModule.h"

class UiManager {
public:
    // Screen codes, written by each state's constructor.
    enum ScreenCode : std::uint32_t {
        SetupScreen = 0,
        InitializationScreen = 1,
        MeasurementScreen = 2,
        CalibrationDueScreen = 3,
        ZeroingScreen = 4,
        DiagnosticScreen = 5,
        BatteryScreen = 6,
        InternalScreen = 7,
        CalibrationOptionsScreen = 8,
        PcControlScreen = 9,
    };

    // The base of every screen state. A state builds its screen from typed
    // parameters, answers the Brain's events by sending what changed, and
    // answers the UI's messages for its screen.
    class State : public FromUiModule::Handler {
    public:
        // A command id that selects nothing.
        static constexpr std::uint32_t noCommand = 0xFFFFFFFF;

        State(UiManager& manager, std::uint32_t screenCode);
        ~State() override;
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        // The UI's messages.
        virtual void handlePowerKeyHold(const FromUiModule::PowerKeyHold& message);
        virtual void handleScreenParamChanged(const FromUiModule::ScreenParamChanged& message);
        virtual void handleCommandSelected(const FromUiModule::CommandSelected& message);
        virtual void handleSetScreenRequest(const FromUiModule::SetScreenRequest& message);

        // The state became current: the base shows the screen.
        virtual void enter();
        // The state is about to be left.
        virtual void exit() {}
        // Builds and sends the whole screen.
        virtual void show() = 0;

        // The Brain's events; a state asks the Brain for the values.
        virtual void sampleReceived() {}
        virtual void readingUpdated() {}
        virtual void frequencyUpdated() {}
        virtual void energyReadyUpdated() {}
        virtual void positionUpdated() {}
        virtual void logStatusUpdated(CChannelsLog::Status) {}
        virtual void exposureUpdated() {}
        virtual void calculationsChanged() {}
        virtual void settingsChanged() {}
        virtual void updatePowerStatus();
        // Zeroing belongs to the zeroing screen; elsewhere (a PC's save of a
        // zeroing whose screen was left) it is only reported.
        virtual void zeroingStarted();
        virtual void abortStarted();
        virtual void zeroingCompleted();
        virtual void zeroingFailed();
        virtual void zeroingSaved();
        virtual void showMessage(const std::wstring& /*text*/) {}

        // FromUiModule::Handler
        void handle(const FromUiModule::PowerKeyHold& message) final { handlePowerKeyHold(message); }
        void handle(const FromUiModule::ScreenParamChanged& message) final { handleScreenParamChanged(message); }
        void handle(const FromUiModule::CommandSelected& message) final { handleCommandSelected(message); }
        void handle(const FromUiModule::SetScreenRequest& message) final { handleSetScreenRequest(message); }

    protected:
        // The shared row builders act for the state that holds them.
        friend class GraphTypeSelector;
        friend class SettingsRows;

        // The id of the callback in this state's registry; ids stay valid
        // for the life of the state.
        std::uint32_t addCommand(std::function<void()> callback);
        // The callback run after the UI wrote back into this variable (one
        // bound with bind); an empty callback removes it.
        void setOnChanged(const void* target, std::function<void()> callback);
        // A written-back parameter: its value now, and every change the user
        // makes comes back into `variable` (which lives as long as the state).
        template <typename T>
        Ui::ScreenParamValue bind(const Ui::ScreenParam<T>& param, T& variable) {
            return param.bind(variable, changeToken(&variable, Ui::valueIndexOf<T>));
        }

        // A new screen sequence (every SetScreen), or the current one.
        void showScreen(std::unique_ptr<ToUiModule::Message> message);
        void updateParams(std::unique_ptr<ToUiModule::Message> message);
        void showMeasurementScreen();
        void showSetupScreen();

        UiManagerOutInterface& out() { return *m_out; }
        UiManager& manager() { return *m_manager; }

    private:
        struct Target {
            void* address;
            std::size_t kind;  // the value alternative it holds
        };
        std::uint32_t changeToken(void* address, std::size_t kind);

        std::vector<std::function<void()>> m_commands;
        UiManagerOutInterface* m_out;
        UiManager* m_manager;
        std::map<const void*, std::function<void()>> m_onChanged;
        // Change tokens from 1; a token names a variable of this state only,
        // and answers of an older state never reach it.
        std::map<std::uint32_t, Target> m_targets;
    };

    // A copy of every message sent, for tests; with one, the module runs no thread.
    using SentTap = std::function<void(const ToUiModule::Message&)>;

    explicit UiManager(UiManagerOutInterface& out);
    UiManager(UiManagerOutInterface& out, SentTap sent);
    ~UiManager();
    UiManager(const UiManager&) = delete;
    UiManager& operator=(const UiManager&) = delete;

    platform::Handle messageEvent() { return m_uiModule.getEventHandle(); }
    // Handles at most one message of the UI.
    void processMessage();
    // One message of the UI: to the current state when it belongs to the
    // screen shown last, else dropped.
    void dispatch(std::unique_ptr<FromUiModule::Message> message);
    std::uint32_t currentScreen() const { return m_currentScreen; }
    std::uint32_t sequence() const { return m_sequence; }
    UiManagerOutInterface& out() { return m_out; }

    // Stamps the message with the current sequence; a new screen raises it first.
    void send(std::unique_ptr<ToUiModule::Message> message);
    void sendNewScreen(std::unique_ptr<ToUiModule::Message> message);

    // Exit of the current state, entry of the next; the old state is deleted
    // once the call that replaced it has returned.
    void setState(std::unique_ptr<State> next);
    void showInitializationScreen();
    // By screen code; a code without a screen does nothing.
    void showScreen(std::uint32_t code);
    void showPcControlScreen() { showScreen(PcControlScreen); }
    void showSetupScreen() { showScreen(SetupScreen); }
    // The reading screen of the measuring mode and the stored configuration;
    // the set-up screen when the head has no measuring-mode setting.
    void showMeasurementScreen();
    // The reading screen that showMeasurementScreen shows.
    Ui::Screen measurementScreen();
    void setKeypadFreeze(bool freeze);

    // The Brain's events, each to the current state.
    void sampleReceived() { forward(&State::sampleReceived); }
    void readingUpdated() { forward(&State::readingUpdated); }
    void frequencyUpdated() { forward(&State::frequencyUpdated); }
    void energyReadyUpdated() { forward(&State::energyReadyUpdated); }
    void positionUpdated() { forward(&State::positionUpdated); }
    void exposureUpdated() { forward(&State::exposureUpdated); }
    void calculationsChanged() { forward(&State::calculationsChanged); }
    void settingsChanged() { forward(&State::settingsChanged); }
    void updatePowerStatus() { forward(&State::updatePowerStatus); }
    void showMessage(const std::wstring& text);
    void zeroingStarted() { forward(&State::zeroingStarted); }
    void abortStarted() { forward(&State::abortStarted); }
    void zeroingSaved() { forward(&State::zeroingSaved); }
    void zeroingCompleted() { forward(&State::zeroingCompleted); }
    void zeroingFailed() { forward(&State::zeroingFailed); }
    void loggingStatusChanged(CChannelsLog::Status status);

private:
    friend class State;
    // Held while a state's code runs: states replaced meanwhile are deleted
    // when the outermost call returns.
    class Running;
    void forward(void (State::*event)());
    void setCurrentScreenCode(std::uint32_t code) { m_currentScreen = code; }

    UiManagerOutInterface& m_out;
    SentTap m_sentTap;
    UiModule m_uiModule;
    std::uint32_t m_sequence = 0;
    std::uint32_t m_currentScreen = InitializationScreen;
    std::unique_ptr<State> m_state;
    std::vector<std::unique_ptr<State>> m_replaced;
    int m_running = 0;
};
