// The screen state base: commands, written-back parameters, screen requests
// and the defaults of the Brain's events.

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "core/ConfigurationManager.h"
#include "core/ReadingScreenCode.h"
#include "screens/ScreenParams.h"
#include "support/FakeCalibrationFactor.h"

namespace {

using screentest::ScreenFixture;

// A state that lets the test register commands and bind variables.
class OpenState : public UiManager::State {
public:
    // The borrowed screen code is what currentScreen() reports while this state is set. With
    // show() empty, the state puts up no view of its own.
    explicit OpenState(UiManager& manager) : State(manager, UiManager::InternalScreen) {}
    void show() override {}
    using State::addCommand;
    using State::bind;
    using State::setOnChanged;
};

class UiManagerState : public ScreenFixture {
protected:
    // The reference is taken before the move, since the pointer is null afterwards. The manager
    // owns the state, so the reference holds only until another state takes its place.
    OpenState& open() {
        auto state = std::make_unique<OpenState>(*ui);
        OpenState& s = *state;
        ui->setState(std::move(state));
        return s;
    }
    // Plays the UI thread writing a parameter back. The nullopt names no particular sequence; a
    // test that needs an outdated one calls reply() itself with a number.
    void changed(std::uint32_t token, Ui::ScreenParamValue::Value value) {
        reply<FromUiModule::ScreenParamChanged>(std::nullopt, std::move(value), token);
    }
};

}  // namespace

TEST_F(UiManagerState, CommandsRunByTheirIdsWhichStayValid) {
    OpenState& s = open();
    std::vector<int> ran;
    // Ids are handed out in order of registration, starting at 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.addCommand([&ran, i] { ran.push_back(i); }), static_cast<std::uint32_t>(i));
    // A screen built again registers its keys again: both ids work.
    EXPECT_EQ(s.addCommand([&ran] { ran.push_back(0); }), 3u);
    // Id 3 pushes 0, id 1 pushes 1 and id 0 pushes 0, which gives {0, 1, 0}.
    choose(3);
    choose(1);
    choose(0);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 0}));

    debug.clear();
    // noCommand is dropped without a word, whereas an id that was never registered is reported.
    choose(UiManager::State::noCommand);
    EXPECT_TRUE(debug.text().empty()) << debug.text();
    // Four commands hold the ids 0 to 3, so 4 is the first one out of range.
    choose(4);
    choose(0x7FFFFFFF);
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_TRUE(debug.contains(L"UiManager::State: command 4 is not registered (4 commands)")) << debug.text();
}

TEST_F(UiManagerState, ACommandThatRegistersMoreWhileRunningKeepsRunning) {
    OpenState& s = open();
    int after = 0;
    // The hundred registrations make the command store grow while one of its own commands runs.
    // The running function and its captures must survive that, which the increment of after
    // through a captured reference shows.
    const std::uint32_t id = s.addCommand([&s, &after] {
        for (int i = 0; i < 100; ++i) s.addCommand([] {});
        ++after;
    });
    choose(id);
    EXPECT_EQ(after, 1);
}

TEST_F(UiManagerState, WrittenBackValuesOfEveryKindReachTheirVariables) {
    OpenState& s = open();
    namespace P = Ui::Params;
    // A bound variable is written in place, so it has to be alive whenever a change for it comes
    // in. The starting values differ from those written later, so a lost write shows.
    PowerStatus power{};
    Ui::UiString text;
    double number = 0;
    boost::container::vector<double> numbers;
    bool flag = false;
    std::function<std::wstring(double)> formatter;
    Ui::Command command;
    std::optional<Ui::Command> optionalCommand;
    std::vector<Ui::Command> commands;
    boost::container::vector<Ui::UiString> texts;
    CTimeStamp stamp(2020, 0, 1, 0, 0, 0);
    // Any parameter of a kind will do: the test binds one of each.
    const std::uint32_t tokens[] = {
        s.bind(P::Status::PowerStatus, power).changeToken,
        s.bind(P::Initialization::InitializationMsg, text).changeToken,
        s.bind(P::MainMenu::SelectedIndex, number).changeToken,
        s.bind(P::SensorRows::Wavelengths, numbers).changeToken,
        s.bind(P::Reading::ShowSettings, flag).changeToken,
        s.bind(P::Needle::LabelFormatter, formatter).changeToken,
        s.bind(P::CalibrationDue::ContinueCommand, command).changeToken,
        s.bind(P::Reading::dBOffsetCommand, optionalCommand).changeToken,
        s.bind(P::SensorRows::RangeCommands, commands).changeToken,
        s.bind(P::LogFiles::Files, texts).changeToken,
        s.bind(P::Reading::TimeStamp, stamp).changeToken,
    };
    for (std::size_t i = 0; i < std::size(tokens); ++i) EXPECT_EQ(tokens[i], i + 1) << "tokens count from 1";
    // Binding number again gives its first token, 3, and not a twelfth one. A screen that is built
    // again therefore keeps its tokens.
    EXPECT_EQ(s.bind(P::MainMenu::SelectedIndex, number).changeToken, 3u) << "a variable keeps its token";

    changed(tokens[0], static_cast<PowerStatus>(6));
    changed(tokens[1], Ui::UiString(L"x"));
    changed(tokens[2], 4.5);
    changed(tokens[3], boost::container::vector<double>{1, 2});
    changed(tokens[4], true);
    changed(tokens[5], std::function<std::wstring(double)>([](double) { return L"f"; }));
    changed(tokens[6], Ui::Command(L"Go", true, 7));
    changed(tokens[7], std::optional<Ui::Command>(Ui::Command(L"dB", 2)));
    changed(tokens[8], std::vector<Ui::Command>{Ui::Command(L"A", 1), Ui::Command(L"B", 2)});
    changed(tokens[9], boost::container::vector<Ui::UiString>{Ui::UiString(L"f1")});
    changed(tokens[10], CTimeStamp(2026, 5, 15, 12, 30, 0));

    EXPECT_EQ(power, static_cast<PowerStatus>(6));
    EXPECT_EQ(text, Ui::UiString(L"x"));
    EXPECT_EQ(number, 4.5);
    EXPECT_EQ(numbers, (boost::container::vector<double>{1, 2}));
    EXPECT_TRUE(flag);
    // Calling an empty std::function throws, so the test stops here if the formatter was not
    // written.
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter(1), L"f");
    EXPECT_EQ(command, Ui::Command(L"Go", true, 7));
    EXPECT_EQ(optionalCommand, std::optional<Ui::Command>(Ui::Command(L"dB", 2)));
    EXPECT_EQ(commands.size(), 2u);
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_EQ(stamp.date.year(), 2026);
    EXPECT_EQ(stamp.time.minute(), 30);
}

TEST_F(UiManagerState, ChangeCallbacksRunAfterTheWriteAndUnknownTokensChangeNothing) {
    OpenState& s = open();
    double hour = 1, minute = 2;
    const std::uint32_t hourToken = s.bind(Ui::Params::LogSettings::DurationCurrentHour, hour).changeToken;
    const std::uint32_t minuteToken = s.bind(Ui::Params::LogSettings::DurationCurrentMinute, minute).changeToken;
    std::vector<double> seen;
    // The callback is attached by the variable's address. It reads hour itself, so the 7.0 in seen
    // shows that the write came first.
    s.setOnChanged(&hour, [&] { seen.push_back(hour); });

    changed(hourToken, 7.0);
    changed(minuteToken, 8.0);  // no callback: only the variable
    EXPECT_EQ(seen, std::vector<double>{7.0});
    EXPECT_EQ(minute, 8.0);

    // An empty function takes the callback away but leaves the binding: 9.0 still arrives in hour,
    // while seen keeps its single entry.
    s.setOnChanged(&hour, {});
    changed(hourToken, 9.0);
    EXPECT_EQ(hour, 9.0);
    EXPECT_EQ(seen.size(), 1u);

    debug.clear();
    changed(99, 1.0);                        // a token this state never gave
    // The token is valid, but hour is a double and the value is a text. The write is refused and
    // reported like an unknown token, and hour stays at 9.0.
    changed(hourToken, Ui::UiString(L"x"));  // a value of another kind
    EXPECT_EQ(hour, 9.0);
    EXPECT_TRUE(debug.contains(L"no variable for change token 99")) << debug.text();
    EXPECT_TRUE(debug.contains(L"no variable for change token " + std::to_wstring(hourToken) + L" (kind 1)"));

    // An answer for a state that is gone never reaches its successor's variables.
    OpenState& next = open();
    double other = 0;
    // Tokens start at 1 again in each state, so a late answer for the old state's token 1 would
    // fit this variable too.
    EXPECT_EQ(next.bind(Ui::Params::MainMenu::SelectedIndex, other).changeToken, 1u);
    // Token and kind both match other, so the outdated sequence number alone keeps the 5.0 out.
    reply<FromUiModule::ScreenParamChanged>(ui->sequence() - 1, 5.0, 1u);
    EXPECT_EQ(other, 0.0);
}

TEST_F(UiManagerState, ScreenRequestsOpenTheirStatesAndOthersAreIgnored) {
    setModes({2});
    setEdition(2);  // the full feature set's bar graph view
    ConfigurationManager::setMeasurementScreen(ReadingScreen::numeric);
    // A drive to log to: the log screens show their views.
    out.answers.logFolder = out.answers.nextLogFileName = true;
    out.answers.logFolderText = L"\\Removable Disk\\Log Files";
    out.answers.nextLogFileNameText = L"\\Removable Disk\\Log Files\\1_01.txt";
    lpmtest::FakeCalibrationFactor response{1.0};  // the response wizard's
    out.answers.calibrationFactors[calResponse] = &response;
    // Several names share a code: LogSettings has 1 like Initializing, and LogFiles has 7 like
    // InternalScreen. The code alone does not tell which screen opened, so the loop checks the
    // name shown as well.
    const std::pair<const wchar_t*, std::uint32_t> opened[] = {
        {L"Initializing", 1}, {L"CalibrationDue", 3}, {L"Zeroing", 4}, {L"Battery", 6}, {L"BarChart", 2},
        {L"Needle", 2}, {L"Position", 2}, {L"AbsolutePosition", 2}, {L"LineGraph", 2}, {L"Stability", 2},
        {L"Exposure", 2}, {L"Dosage", 2}, {L"Diagnostic", 5}, {L"LCD", 7}, {L"InternalScreen", 7},
        {L"InstrumentSettings", 0}, {L"DisplaySettings", 0}, {L"SensorSettings", 0}, {L"FunctionSettings", 2},
        {L"VTSetup", 0}, {L"CalibrationOptions", 8}, {L"ResponseGetReading", 2}, {L"PcControl", 9},
        {L"LogSettings", 1}, {L"LogFiles", 7}, {L"Numeric", 2}, {L"PassFail", 2}, {L"MainMenu", 0},
        {L"PulseChart", 2},
    };
    for (const auto& [name, code] : opened) {
        // Starting from the PC control screen each time makes an ignored request visible, because
        // the name shown would still be PcControl. Only the PcControl entry itself cannot tell the
        // difference.
        ui->showScreen(UiManager::PcControlScreen);
        request(name);
        EXPECT_EQ(ui->currentScreen(), code) << name;
        EXPECT_EQ(shown(), name);
    }
    // Each reading screen shown above stored itself as the last one used.
    ConfigurationManager::setMeasurementScreen(ReadingScreen::numeric);
    // PulseChart was opened last, so Numeric can only come from the stored value.
    request(L"Default");
    EXPECT_EQ(shown(), L"Numeric") << "the stored reading screen";

    for (const wchar_t* name : {L"LogFileViewer", L"CalibrationFactor", L"VTBarChart", L"LogBarChart", L"LogFinished",
                                L"ResponseGetZero", L"WrongHW"}) {
        ui->showScreen(UiManager::PcControlScreen);
        // Counted after the PC control screen went out, so that anything the request itself sends
        // would raise the number.
        const std::size_t before = sent.size();
        request(name);
        EXPECT_EQ(sent.size(), before) << name;
        EXPECT_EQ(ui->currentScreen(), UiManager::PcControlScreen) << name;
    }
}

TEST_F(UiManagerState, PowerHeldAndZeroingEventsOnAnotherScreenOnlyReport) {
    // OpenState overrides none of the event methods, so the calls below end in the defaults of the
    // state base. Those must neither throw nor switch the screen, as the final check on the screen
    // code confirms.
    open();
    reply<FromUiModule::PowerKeyHold>(std::nullopt);
    EXPECT_TRUE(debug.contains(L"Pressed Power\r\n"));
    // A PC may save a zeroing after its screen was left: the Brain thread goes on.
    EXPECT_NO_THROW(ui->zeroingSaved());
    EXPECT_NO_THROW(ui->zeroingStarted());
    EXPECT_NO_THROW(ui->abortStarted());
    EXPECT_NO_THROW(ui->zeroingCompleted());
    EXPECT_NO_THROW(ui->zeroingFailed());
    // The report names the method that was not handled, which tells a stray event from a lost one.
    EXPECT_TRUE(debug.contains(L"MESSAGE: UiManager::State::zeroingSaved not handled in '")) << debug.text();
    EXPECT_EQ(ui->currentScreen(), UiManager::InternalScreen);
}
