// The screens' side of the UI link: what the UI thread sends back reaches
// the current screen only while it belongs to the screen shown last.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ScreenFixture.h"
#include "brain/Brain.h"
#include "core/ConfigurationManager.h"
#include "core/ReadingScreenCode.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/GdiTypes.h"
#include "platform/Tick.h"
#include "platform/Wait.h"
#include "platform/Windowing.h"

using namespace std::chrono_literals;

namespace {

// Power held for a second on the UI thread's window; true once the UI
// thread's answer waits for the Brain.
bool holdPower(platform::FakeTick& tick, UiManager& ui) {
    bool typed = false;
    for (int i = 0; i < 1000 && !(typed = platform::injectKey(platform::VK_F4, true, false)); ++i)
        std::this_thread::sleep_for(10ms);
    if (!typed) return false;
    // The clock goes on a second at a time until the UI thread, which takes
    // the key at its own pace, has seen the hold run out.
    bool answered = false;
    for (int i = 0; i < 50 && !answered; ++i) {
        tick.advance(1000);
        answered = platform::waitOne(ui.messageEvent(), 200) == platform::WAIT_OBJECT_0;
    }
    platform::injectKey(platform::VK_F4, false, false);
    return answered;
}

}  // namespace

TEST(UiManager, AnswersOfTheShownScreenReachItAndOlderOnesAreDropped) {
    platform::FakeTick tick(5000);
    platform::FakeBoard board;
    platform::DebugCapture debug;
    Brain brain;
    UiManager& ui = brain.uiManager();
    EXPECT_EQ(ui.sequence(), 1u) << "the initialisation screen was sent as a new screen";

    ASSERT_TRUE(holdPower(tick, ui));
    ui.processMessage();
    EXPECT_TRUE(debug.contains(L"Pressed Power"));

    debug.clear();
    ASSERT_TRUE(holdPower(tick, ui));
    ui.showInitializationScreen();  // a newer screen before the answer is read
    EXPECT_EQ(ui.sequence(), 2u);
    ui.processMessage();
    EXPECT_FALSE(debug.contains(L"Pressed Power"));
    ui.processMessage();  // an empty queue does nothing
}

// ---- Without a UI thread ----------------------------------------------------


namespace {

using screentest::ScreenFixture;

// A state that writes what happens to it into a shared log.
class LoggingState : public UiManager::State {
public:
    LoggingState(UiManager& manager, std::vector<std::string>& log, std::string name, std::uint32_t code = 7)
        : State(manager, code), m_log(log), m_name(std::move(name)) {}
    ~LoggingState() override { m_log.push_back(m_name + " deleted"); }
    void enter() override { m_log.push_back(m_name + " enter"); }
    void exit() override {
        m_log.push_back(m_name + " exit, screen code " + std::to_string(manager().currentScreen()));
    }
    void show() override {}
    // A command that opens another state and then goes on in this one.
    std::uint32_t addSwitch(std::unique_ptr<UiManager::State>& next) {
        return addCommand([this, &next] {
            manager().setState(std::move(next));
            m_log.push_back(m_name + " still running");
        });
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

}  // namespace

using UiManagerScreens = ScreenFixture;

TEST_F(UiManagerScreens, StartsOnTheInitialisationScreenUnderSequenceOne) {
    EXPECT_EQ(ui->sequence(), 1u);
    EXPECT_EQ(ui->currentScreen(), UiManager::InitializationScreen);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, "SetScreen");
    EXPECT_EQ(sent[0].screen, L"Initializing");
    EXPECT_EQ(sent[0].sequence, 1u);
    EXPECT_EQ(sent[0].get<PowerStatus>(L"PowerStatus"), static_cast<PowerStatus>(3));
}

TEST_F(UiManagerScreens, AnswersOfAnOlderScreenAreDroppedAndRoutineUpdatesKeepTheSequence) {
    setModes({2});
    out.answers.instrumentCalibrationDueDate = TimeUtil::Date(2026, TimeUtil::june, 14);
    ui->settingsChanged();
    ASSERT_EQ(shown(), L"CalibrationDue");
    const std::uint32_t screen = ui->sequence();
    const std::uint32_t cont = lastScreen().get<Ui::Command>(L"ContinueCommand").commandId;

    // A key pressed on the screen before it was sent, and one for a sequence not sent yet.
    reply<FromUiModule::CommandSelected>(screen - 1, cont);
    reply<FromUiModule::CommandSelected>(screen + 1, cont);
    EXPECT_EQ(ui->currentScreen(), UiManager::CalibrationDueScreen);

    // The power status and a keypad freeze go out under the screen's own
    // number, so a key already on its way is still served.
    ui->updatePowerStatus();
    ui->setKeypadFreeze(true);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2].kind, "SetScreenParams");
    ASSERT_EQ(sent[2].params.size(), 1u) << "the power status alone";
    EXPECT_EQ(*sent[2].params[0].name, L"PowerStatus");
    EXPECT_EQ(sent[3].kind, "KeypadFreeze");
    EXPECT_EQ(sent[2].sequence, screen);
    EXPECT_EQ(sent[3].sequence, screen);
    EXPECT_EQ(ui->sequence(), screen);
    choose(cont);
    EXPECT_EQ(ui->currentScreen(), UiManager::MeasurementScreen);
}

TEST_F(UiManagerScreens, ASwitchExitsTheOldStateThenEntersTheNewAndDeletesTheOldOnceTheCallerReturns) {
    std::vector<std::string> log;
    ui->setState(std::make_unique<LoggingState>(*ui, log, "A", 7));
    log.clear();
    ui->setState(std::make_unique<LoggingState>(*ui, log, "B", 5));
    // The new state's code is the manager's while the old one exits.
    EXPECT_EQ(log, (std::vector<std::string>{"A exit, screen code 5", "B enter", "A deleted"}));

    // From inside one of its own commands.
    log.clear();
    auto c = std::make_unique<LoggingState>(*ui, log, "C", 6);
    auto* cState = c.get();
    std::unique_ptr<UiManager::State> d = std::make_unique<LoggingState>(*ui, log, "D", 4);
    ui->setState(std::move(c));
    const std::uint32_t id = cState->addSwitch(d);
    log.clear();
    choose(id);
    EXPECT_EQ(log, (std::vector<std::string>{"C exit, screen code 4", "D enter", "C still running", "C deleted"}));
    EXPECT_EQ(ui->currentScreen(), 4u);
    log.clear();
    ui.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"D exit, screen code 4", "D deleted"}));
}

TEST_F(UiManagerScreens, TheReadingScreenFollowsTheModeAndTheStoredScreen) {
    struct Case {
        std::uint32_t mode;
        std::uint32_t measurementScreen;  // EEPROM word 54
        std::uint32_t positionScreen;     // EEPROM word 120
        bool hasPosition;
        const wchar_t* shown;
        bool invalid;
    };
    using namespace ReadingScreen;
    const Case cases[] = {
        {2, barGraph, position, false, L"BarChart", false},
        {2, needle, position, false, L"Needle", false},
        {3, lineGraph, position, false, L"LineGraph", false},
        {2, numeric, position, false, L"Numeric", false},
        {2, passFail, position, false, L"PassFail", false},
        {2, pulseChart, position, false, L"PulseChart", false},
        // The settings read other stored screens as the bargraph.
        {2, exposure, position, false, L"BarChart", false},
        {2, 0xFFFF, position, false, L"BarChart", false},
        {5, numeric, position, false, L"Position", false},
        {5, numeric, stability, false, L"Stability", false},
        {5, numeric, absolutePosition, true, L"AbsolutePosition", false},
        {5, numeric, absolutePosition, false, L"Position", true},
        {10, numeric, stability, true, L"Dosage", false},
        {4, needle, absolutePosition, true, L"Exposure", false},
        {1, lineGraph, position, false, L"LineGraph", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " stored " << c.measurementScreen << "/"
                                        << c.positionScreen << (c.hasPosition ? " with position" : ""));
        setModes({7, c.mode}, 1);
        setEdition(2);  // the full feature set's bar graph view
        ConfigurationManager::setMeasurementScreen(c.measurementScreen);
        ConfigurationManager::setPositionScreen(c.positionScreen);
        out.answers.hasPosition = c.hasPosition;
        debug.clear();
        ui->showMeasurementScreen();
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(ui->currentScreen(), UiManager::MeasurementScreen);
        EXPECT_EQ(debug.contains(L"MESSAGE: Invalid measurement screen in config in 'UiManager' at line "), c.invalid)
            << debug.text();
    }
}

TEST_F(UiManagerScreens, WithoutMeasuringModesTheSetupScreenOfTheFeatureSetOpens) {
    ui->showMeasurementScreen();
    EXPECT_EQ(shown(), L"VTSetup");
    EXPECT_EQ(ui->currentScreen(), UiManager::SetupScreen);
    setEdition(2);
    ui->showMeasurementScreen();
    EXPECT_EQ(shown(), L"InstrumentSettings");
}

TEST_F(UiManagerScreens, ScreenCodesOpenTheirScreensAndOtherCodesNothing) {
    const std::pair<std::uint32_t, const wchar_t*> cases[] = {
        {0, L"VTSetup"}, {1, L"Initializing"}, {3, L"CalibrationDue"}, {4, L"Zeroing"}, {5, L"Diagnostic"},
        {6, L"Battery"}, {7, L"InternalScreen"}, {9, L"PcControl"},
    };
    for (const auto& [code, screen] : cases) {
        ui->showScreen(code);
        EXPECT_EQ(shown(), screen) << code;
        EXPECT_EQ(ui->currentScreen(), code) << code;
    }
    for (std::uint32_t code : {2u, 8u, 10u, 0xFFFFFFFFu}) {
        const std::size_t before = sent.size();
        ui->showScreen(code);
        EXPECT_EQ(sent.size(), before) << code;
        EXPECT_EQ(ui->currentScreen(), UiManager::PcControlScreen);
    }
}

TEST_F(UiManagerScreens, ReadingScreensRunTheMeasurementWhileShown) {
    setModes({2});
    ui->showMeasurementScreen();
    EXPECT_EQ(out.takeCalls(), std::vector<std::string>{"startMeasurement(1)"});
    ui->showScreen(UiManager::InternalScreen);
    EXPECT_EQ(out.takeCalls(), std::vector<std::string>{"stopMeasurement"});
    ui.reset();
    EXPECT_TRUE(out.takeCalls().empty());
}
