// The sensor settings, instrument settings, display settings and reduced
// set-up screens: their descriptions, the rows they send and when they send
// them again, and what a choice on them reaches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReadingScreenFixture.h"
#include "core/ConfigurationManager.h"
#include "platform/Board.h"
#include "platform/Utf8.h"
#include "screens/UiManagerSensorSettingsScreenState.h"
#include "screens/UiManagerSetupScreenStates.h"

namespace {

using lpmtest::FakeSetting;
using lpmtest::ReadingScreenFixture;

// Appears in the descriptions as Mar/15/2025, with the month as a short name and the day before
// the year.
const TimeUtil::Date calibrated(2025, TimeUtil::march, 15);

class SetupScreensTest : public ReadingScreenFixture {
protected:
    // Fixes the version and serial number that the expected instrument texts below contain.
    SetupScreensTest() {
        out.answers.softwareVersionText = L"1.56";
        out.answers.serialNumberText = L"77";
    }
    std::vector<std::wstring> captions(const std::wstring& name) {
        std::vector<std::wstring> result;
        if (auto commands = last<std::vector<Ui::Command>>(name))
            for (const auto& c : *commands) result.push_back(c.caption);
        return result;
    }
    // Looks the command up in the newest list of that name, so the id belongs to the rows last
    // sent. A failed ASSERT leaves only this helper: the test is marked as failed but carries on
    // after the call.
    void chooseEntry(const std::wstring& name, std::size_t index) {
        const auto commands = last<std::vector<Ui::Command>>(name);
        ASSERT_TRUE(commands && index < commands->size());
        chooseId((*commands)[index].commandId);
    }
    // Looks at the newest message only, unlike last(), which finds a value from an earlier one as
    // well. Parameters without a name are skipped. At least one message must have been sent.
    bool sentInLast(const std::wstring& name) const {
        for (const auto& p : sent.back().params)
            if (p.name && *p.name == name) return true;
        return false;
    }
};

// Calls sensorDescription() directly, without a screen. The power flag brings the name and serial
// number, plus the calibration lines if there is a date; the energy flag alone gives the
// unsupported text, even with a date.
TEST_F(SetupScreensTest, TheSensorDescriptionSaysWhatHeadIsConnected) {
    struct Case {
        bool power, energy;
        std::optional<TimeUtil::Date> date;
        std::wstring text;
    } cases[] = {
        {true, false, std::nullopt, L"TP-30 S/N:\u00A01234\n"},
        {true, false, calibrated, L"TP-30 S/N:\u00A01234\nCalibrated:\nMar/15/2025\n"},
        // A pyroelectric head, or one the instrument does not know.
        {false, true, calibrated, L"Sensor type not supported"},
        {false, false, std::nullopt, L"No Sensor Connected"},
    };
    for (const Case& c : cases) {
        out.answers.isPowerHead = c.power;
        out.answers.isEnergyHead = c.energy;
        out.answers.sensorCalibrationDate = c.date;
        EXPECT_EQ(sensorDescription(out), c.text);
    }
}

TEST_F(SetupScreensTest, SensorSettingsFollowTheModulesSettingsOnTheSameScreen) {
    // Index 1 is the current entry, so the row must start at OUT; choosing entry 0 below then has
    // to reach the setting as index 0.
    FakeSetting diffuser({L"IN", L"OUT"}, 1);
    out.answers.settings.diffuser = &diffuser;
    show<UiManagerSensorSettingsScreenState>();
    EXPECT_EQ(sent.back().screen, L"SensorSettings");
    EXPECT_TRUE(*last<bool>(L"HasDiffuser"));
    EXPECT_EQ(text(L"DiffuserValue"), L"OUT");
    EXPECT_TRUE(*last<bool>(L"HasMeasureMode"));
    EXPECT_EQ(text(L"RangeHelp"), L"Set to expected laser power.");
    chooseEntry(L"DiffuserCommands", 0);
    EXPECT_EQ(diffuser.selected, (std::vector<std::uint32_t>{0}));

    // The head loses its diffuser (another head): the rows, the description
    // and the help follow, under the same sequence.
    const std::uint32_t sequence = manager.sequence();
    out.answers.settings.diffuser = nullptr;
    out.answers.isPowerHead = false;
    manager.settingsChanged();
    // An unchanged sequence means the rows were renewed within the screen already on show, not by
    // showing it again.
    EXPECT_EQ(manager.sequence(), sequence);
    EXPECT_FALSE(*last<bool>(L"HasDiffuser"));
    EXPECT_EQ(text(L"InfoText"), L"No Sensor Connected");
    // The newest message leaves this parameter out, so the update is limited to part of what a
    // screen can send.
    EXPECT_FALSE(sentInLast(L"PowerStatus"));
}

// Checks the description text, then that a new baud rate is applied, stored and shown with a
// single message.
TEST_F(SetupScreensTest, InstrumentSettingsDescribeTheInstrumentAndSetTheRateAtOnce) {
    show<UiManagerInstrumentSettingsScreenState>();
    EXPECT_EQ(sent.back().screen, L"InstrumentSettings");
    const std::wstring edition = ConfigurationManager::editionName();
    // Without a calibration date the text ends after the three line breaks; with one, the
    // calibration lines follow those same breaks, as the last check shows.
    EXPECT_EQ(text(L"InfoText"), edition + L"\u00A01.56 S/N:\u00A077\n\n\n");
    EXPECT_EQ(captions(L"RS232Commands"), (std::vector<std::wstring>{L"115200", L"57600", L"38400", L"19200"}));
    EXPECT_FALSE(*last<bool>(L"CantMeasure"));
    EXPECT_EQ(text(L"ZeroCaption"), L"Zero");
    EXPECT_FALSE(*last<bool>(L"HasLineFrequency")) << "a module without the setting hides its row";

    const std::uint32_t sequence = manager.sequence();
    const std::size_t before = sent.size();
    // Entry 2 of 115200, 57600, 38400, 19200 is 38400. The choice must reach the module, the
    // stored configuration and the row.
    chooseEntry(L"RS232Commands", 2);
    EXPECT_EQ(out.takeCalls().back(), "setRs232BaudRate(38400)");
    EXPECT_EQ(ConfigurationManager::baudRate(), 38400u);
    EXPECT_EQ(text(L"RS232Value"), L"38400");
    EXPECT_EQ(number(L"RS232Index"), 2);
    EXPECT_EQ(manager.sequence(), sequence);
    // Value and index have to travel in the same message, so exactly one is added.
    EXPECT_EQ(sent.size(), before + 1);
    EXPECT_TRUE(sent.back().screen.empty()) << "the screen is not shown again";

    out.answers.instrumentCalibrationDate = calibrated;
    // The date was set after the first showing, so the screen is shown again to build its
    // description with it.
    show<UiManagerInstrumentSettingsScreenState>();
    EXPECT_EQ(text(L"InfoText"), edition + L"\u00A01.56 S/N:\u00A077\n\n\nCalibrated:\nMar/15/2025\n");
}

// A language change touches the texts of the whole screen, so the rows go out together under the
// next sequence number, yet without a screen name: the screen itself stays.
TEST_F(SetupScreensTest, ALanguageChoiceSendsEveryRowAgainUnderANewSequence) {
    show<UiManagerInstrumentSettingsScreenState>();
    const std::uint32_t sequence = manager.sequence();
    chooseEntry(L"LanguageCommands", 2);
    EXPECT_EQ(ConfigurationManager::language(), 2u);
    EXPECT_EQ(manager.sequence(), sequence + 1);
    EXPECT_TRUE(sent.back().screen.empty());
    for (const wchar_t* name : {L"RS232Value", L"LanguageValue", L"DateTimeFormat", L"InfoText", L"MenuCaption"})
        EXPECT_TRUE(sentInLast(name)) << platform::toUtf8(name);
    EXPECT_FALSE(sentInLast(L"PowerStatus"));
    EXPECT_EQ(number(L"LanguageIndex"), 2);
    // The language is kept in static configuration that outlives the fixture, so it is put back
    // for the tests that run after this one.
    ConfigurationManager::setLanguage(0);
}

// This screen joins both descriptions in one text and, unlike the sensor settings, answers a
// settings change with a new sequence.
TEST_F(SetupScreensTest, TheReducedSetUpScreenShowsInstrumentAndSensorAndIsRenewedByEveryChange) {
    FakeSetting line({L"50Hz", L"60Hz"}, 0);
    out.answers.settings.lineFrequency = &line;
    show<UiManagerVantorelSetupScreenState>();
    EXPECT_EQ(sent.back().screen, L"VTSetup");
    const std::wstring instrument = ConfigurationManager::editionName() + L"\u00A01.56 S/N:\u00A077\n";
    // The instrument part ends with its own line break, and one more makes the empty line before
    // the sensor part.
    EXPECT_EQ(text(L"InfoText"), instrument + L"\nTP-30 S/N:\u00A01234\n");
    EXPECT_TRUE(*last<bool>(L"HasLineFrequency"));
    EXPECT_EQ(text(L"LineFrequencyValue"), L"50Hz");
    EXPECT_TRUE(*last<bool>(L"HasRange"));

    // The head is taken away: everything again, as a new sequence.
    const std::uint32_t sequence = manager.sequence();
    // A missing head is played by null settings and a cleared power flag. The null settings hide
    // their rows, and the cleared flag changes the sensor part of the text.
    out.answers.settings.measuringMode = nullptr;
    out.answers.settings.range = nullptr;
    out.answers.isPowerHead = false;
    manager.settingsChanged();
    // The step of exactly one shows that the change caused a single full renewal.
    EXPECT_EQ(manager.sequence(), sequence + 1);
    EXPECT_TRUE(*last<bool>(L"CantMeasure"));
    EXPECT_FALSE(*last<bool>(L"HasMeasureMode"));
    EXPECT_FALSE(*last<bool>(L"HasRange"));
    EXPECT_EQ(text(L"InfoText"), instrument + L"\nNo Sensor Connected");
}

// On a reading screen a graph type can replace the screen; here the choice only changes the rows.
TEST_F(SetupScreensTest, DisplaySettingsKeepTheScreenWhenAGraphTypeOrTheBacklightIsChosen) {
    show<UiManagerDisplaySettingsScreenState>();
    EXPECT_EQ(sent.back().screen, L"DisplaySettings");
    EXPECT_EQ(captions(L"BacklightCommands"), (std::vector<std::wstring>{L"LOW", L"MED", L"HIGH"}));
    chooseEntry(L"BacklightCommands", 2);
    // HIGH stands for level 240, which must be both stored and set on the board; either one alone
    // would leave the two out of step.
    EXPECT_EQ(ConfigurationManager::backlightLevel(), 240u);
    EXPECT_EQ(platform::board().backlightLevel(), 240u);
    EXPECT_EQ(text(L"BacklightValue"), L"HIGH");
    EXPECT_EQ(number(L"BacklightIndex"), 2);

    const auto graphTypes = *last<std::vector<Ui::Command>>(L"GraphTypeCommands");
    // Stops the test here if the list is too short, since entry 1 is read next.
    ASSERT_GE(graphTypes.size(), 2u);
    chooseId(graphTypes[1].commandId);
    EXPECT_EQ(number(L"GraphTypeIndex"), 1);
    EXPECT_EQ(text(L"GraphTypeValue"), graphTypes[1].caption);
    EXPECT_EQ(manager.currentScreen(), UiManager::SetupScreen);
    // An empty screen name marks an update of the rows, so the display settings stay on show.
    EXPECT_EQ(sent.back().screen, L"");
}

}  // namespace
