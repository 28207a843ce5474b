// The initialisation screen until the module's settings are in, and the
// calibration-due screen when a due date has passed.

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "core/ConfigurationManager.h"

namespace {

using screentest::ScreenFixture;
using TimeUtil::Date;

// Plays the start-up sequence up to the screen that follows initialisation: calibration due, a
// reading screen or a setup screen. A test fills in out.answers, then calls ui->settingsChanged(),
// which picks the next screen from them. The outcome is read back from the messages collected in
// sent, mostly through shown() and lastScreen().
class StartupScreens : public ScreenFixture {
protected:
    // A measuring mode has to be there for a reading screen to open; the last test takes it away
    // again.
    StartupScreens() { setModes({2}); }
};

}  // namespace

TEST_F(StartupScreens, TheDueDatesDecideWhatFollowsTheInitialisationScreen) {
    setEdition(2);  // the full feature set's bar graph view
    // Today is 15 June 2026.
    const Date yesterday(2026, TimeUtil::june, 14), today(2026, TimeUtil::june, 15), lastYear(2025, TimeUtil::june, 16);
    struct Case {
        std::optional<Date> instrument, sensor;
        bool powerHead;
        const wchar_t* message;  // null: the reading screen follows at once
    };
    // A date counts as due only when it lies before today: 14 June gives a message, 15 June does
    // not. The sensor's date counts only with a power head, so lastYear goes unnoticed where
    // powerHead is false. The instrument's line keeps its newline even when no sensor line
    // follows.
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, nullptr},
        {yesterday, std::nullopt, true, L"Instrument is due for calibration (Jun/14/2026)\n"},
        {today, today, true, nullptr},
        {std::nullopt, yesterday, true, L"Sensor is due for calibration (Jun/14/2026)"},
        {std::nullopt, yesterday, false, nullptr},
        {Date(2027, TimeUtil::january, 1), lastYear, false, nullptr},
        {yesterday, lastYear, true,
         L"Instrument is due for calibration (Jun/14/2026)\nSensor is due for calibration (Jun/16/2025)"},
        {yesterday, lastYear, false, L"Instrument is due for calibration (Jun/14/2026)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.message ? std::string(c.message, c.message + wcslen(c.message)) : "none")
                                        << (c.powerHead ? " power head" : ""));
        out.answers.instrumentCalibrationDueDate = c.instrument;
        out.answers.sensorCalibrationDueDate = c.sensor;
        out.answers.isPowerHead = c.powerHead;
        // Each round has to start here again, because the one before ended on the reading screen,
        // where settingsChanged() opens no new view.
        ui->showInitializationScreen();
        ASSERT_EQ(shown(), L"Initializing");
        ui->settingsChanged();
        if (!c.message) {
            EXPECT_EQ(shown(), L"BarChart");
            EXPECT_EQ(ui->currentScreen(), UiManager::MeasurementScreen);
            continue;
        }
        ASSERT_EQ(shown(), L"CalibrationDue");
        EXPECT_EQ(ui->currentScreen(), UiManager::CalibrationDueScreen);
        const auto& screen = lastScreen();
        ASSERT_EQ(screen.params.size(), 3u);
        EXPECT_EQ(*screen.params[0].name, L"PowerStatus");
        EXPECT_EQ(*screen.params[1].name, L"ContinueCommand");
        EXPECT_EQ(screen.get<Ui::UiString>(L"CalibrationDueMsg").text(), c.message);
        const Ui::Command next = screen.get<Ui::Command>(L"ContinueCommand");
        EXPECT_EQ(next.caption, L"Continue");
        // Continue leads on to the reading screen although the date is still overdue.
        choose(next.commandId);
        EXPECT_EQ(shown(), L"BarChart");
    }
}

TEST_F(StartupScreens, ASecondSettingsReloadOnTheReadingScreenKeepsIt) {
    setEdition(2);
    ui->settingsChanged();
    ASSERT_EQ(shown(), L"BarChart");
    const std::size_t before = sent.size();
    ui->settingsChanged();
    // The reading screen sends its rows again, but shows no other view.
    for (std::size_t i = before; i < sent.size(); ++i) EXPECT_NE(sent[i].kind, "SetScreen");
}

TEST_F(StartupScreens, ARequestedCalibrationDueScreenWithNothingDueHasAnEmptyMessage) {
    // A request by name opens the screen even with nothing due, so the message has to cope with no
    // dates.
    request(L"CalibrationDue");
    ASSERT_EQ(shown(), L"CalibrationDue");
    EXPECT_EQ(lastScreen().get<Ui::UiString>(L"CalibrationDueMsg").text(), L"");
}

TEST_F(StartupScreens, FirmwareMessagesReachTheInitialisationScreenOnly) {
    const std::uint32_t sequence = ui->sequence();
    ui->showMessage(L"Upgrading device firmware.");
    ui->showMessage(L"Firmware error.\nPlease contact your Distributor.");
    // One SetScreen for the initialisation screen and one message for each of the two
    // showMessage() calls.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].kind, "SetScreenParams");
    // The sequence stays the same because a message updates the shown screen and does not open a
    // new one.
    EXPECT_EQ(sent[2].sequence, sequence);
    ASSERT_EQ(sent[2].params.size(), 1u);
    EXPECT_EQ(sent[2].get<Ui::UiString>(L"InitializationMsg").text(), L"Firmware error.\nPlease contact your Distributor.");

    ui->settingsChanged();
    const std::size_t before = sent.size();
    ui->showMessage(L"Upgrading device firmware.");
    EXPECT_EQ(sent.size(), before);
}

TEST_F(StartupScreens, WithTheBasicFeatureSetAndNoSettingsTheReducedSetupFollows) {
    // Clearing the settings also drops the mode set in the constructor, so no reading screen can
    // open.
    out.answers.settings = {};
    ui->settingsChanged();
    EXPECT_EQ(shown(), L"VTSetup");
    EXPECT_EQ(ui->currentScreen(), UiManager::SetupScreen);
}
