// The function settings screen: numbers split into the editors' digits and
// composed back, the limits a value must meet before it reaches the core,
// the keys a function that is not allowed lacks, the density shapes, a
// cancelled edit, the units placeholder and the raw reading.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ReadingScreenFixture.h"
#include "screens/UiManagerFunctionSettingsScreenState.h"

namespace {

using lpmtest::ReadingScreenFixture;
using State = UiManagerFunctionSettingsScreenState;
// Plays the core for the settings screen: a test sets the core's answers in `out.answers`, shows
// the state and reads back by name the parameters it sent. Edits and commands go in by parameter
// name too, and the calls that reach the core come out as text from `out.takeCalls()`. That log
// grows until it is taken, so a test that checks calls empties it just before the command in
// question. `sent` keeps the messages in order, so a check can be limited to the latest ones.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class FunctionSettingsScreen : public ReadingScreenFixture {
protected:
    // GoogleTest builds a new fixture for each test, so a test that withdraws one of these
    // permissions does not affect the next.
    FunctionSettingsScreen() {
        out.answers.isFixedOffsetAllowed = true;
        out.answers.isScaleFactorAllowed = true;
        out.answers.isReferenceAllowed = true;
        out.answers.isDensityAllowed = true;
    }
    // Keeps the order of the names, so the result compares directly with a list of expected
    // digits.
    std::vector<double> numbers(std::initializer_list<const wchar_t*> names) {
        std::vector<double> v;
        for (const wchar_t* n : names) v.push_back(number(n));
        return v;
    }
    // Edits the fields of one editor, then confirms with its command.
    void enter(const std::wstring& prefix, std::vector<double> fields, const std::wstring& command) {
        const wchar_t* names[] = {L"Sign", L"NumberBeforeDot", L"NumberAfterDot", L"Exponent"};
        // Four fields begin at the sign; three begin at the whole digit, for editors without a
        // sign. {9, 999, 3} thus fills NumberBeforeDot, NumberAfterDot and Exponent. Pass three or
        // four: fewer leave the exponent unedited, more run past `names`.
        std::size_t first = fields.size() == 4 ? 0 : 1;
        for (std::size_t i = 0; i < fields.size(); ++i) edit(prefix + L"Current" + names[first + i], fields[i]);
        // Drops the calls made while showing and editing, so what the caller takes next comes from
        // the command.
        out.takeCalls();
        choose(command);
    }
};

TEST_F(FunctionSettingsScreen, NumbersSplitIntoTheEditorsDigitsAndComposeBack) {
    struct Case {
        // The digits are the value in scientific form with three decimals: 0.0123 is 1.230e-2,
        // giving whole 1, thousandths 230, exponent -2. Sign 1 means negative, and zero has
        // exponent 0.
        double value;
        std::vector<double> fields;  // sign, whole, thousandths, exponent
    } cases[] = {{0.0123, {0, 1, 230, -2}}, {-4567.0, {1, 4, 567, 3}}, {0, {0, 0, 0, 0}}, {2.5e-9, {0, 2, 500, -9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        out.answers.fixedOffset = c.value;
        show<State>();
        EXPECT_EQ(numbers({L"FixedOffsetCurrentSign", L"FixedOffsetCurrentNumberBeforeDot",
                           L"FixedOffsetCurrentNumberAfterDot", L"FixedOffsetCurrentExponent"}),
                  c.fields);
        // Composing 1, 230, -2 gives (1 + 230/1000) * 10^-2. The tolerance is relative to allow
        // for rounding; for the zero case it is 0, so zero must come back exactly.
        const double back = State::composeNumber(c.fields[0], c.fields[1], c.fields[2], c.fields[3]);
        EXPECT_NEAR(back, c.value, std::fabs(c.value) * 1e-12);
    }
}

TEST_F(FunctionSettingsScreen, OnlyValuesInsideTheLimitsReachTheCore) {
    struct Case {
        const wchar_t* prefix;
        const wchar_t* command;
        std::vector<double> fields;
        // The pairs of cases bracket each limit: an offset of 9.999e6 passes while 1e7 is refused
        // with either sign; a scale factor passes at 9999 and 1e-5 but not at 1e4 or 9.99e-6. Zero
        // is a valid offset, yet refused as scale factor and reference.
        const char* call;  // empty: refused
    } cases[] = {
        {L"FixedOffset", L"SetFixedOffset", {0, 0, 0, 0}, "setFixedOffset(0)"},
        {L"FixedOffset", L"SetFixedOffset", {1, 2, 500, -3}, "setFixedOffset(-0.0025)"},
        {L"FixedOffset", L"SetFixedOffset", {0, 9, 999, 6}, "setFixedOffset(9.999e+06)"},
        {L"FixedOffset", L"SetFixedOffset", {0, 1, 0, 7}, ""},
        {L"FixedOffset", L"SetFixedOffset", {1, 1, 0, 7}, ""},
        {L"ScaleFactor", L"SetScaleFactor", {9, 999, 3}, "setScaleFactor(9999)"},
        {L"ScaleFactor", L"SetScaleFactor", {1, 0, 4}, ""},
        {L"ScaleFactor", L"SetScaleFactor", {1, 0, -5}, "setScaleFactor(1e-05)"},
        {L"ScaleFactor", L"SetScaleFactor", {9, 990, -6}, ""},
        {L"ScaleFactor", L"SetScaleFactor", {0, 0, 0}, ""},
        {L"Reference", L"SetReference", {5, 0, -3}, "setReference(0.005)"},
        {L"Reference", L"SetReference", {1, 0, 7}, ""},
        {L"Reference", L"SetReference", {0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command, c.command + wcslen(c.command)) + " " + c.call);
        show<State>();
        enter(c.prefix, c.fields, c.command);
        const auto calls = out.takeCalls();
        // The streamed `calls.front()` is evaluated only when the check fails, that is when there
        // is a call to name, so an empty list does no harm.
        if (*c.call)
            EXPECT_EQ(calls, std::vector<std::string>{c.call});
        else
            EXPECT_TRUE(calls.empty()) << calls.front();
        // A refused value is shown as stored again.
        EXPECT_GT(countSent(std::wstring(c.prefix) + L"CurrentNumberBeforeDot", sent.size() - 1), 0);
    }
}

TEST_F(FunctionSettingsScreen, AFunctionThatIsNotAllowedHasNoKeysAndIsDisabled) {
    out.answers.isFixedOffsetAllowed = false;
    out.answers.isReferenceAllowed = false;
    show<State>();
    // The commands are still sent, but without a caption or a usable id, so the keys turn blank
    // instead of keeping an earlier label.
    for (const wchar_t* name : {L"ClearFixedOffset", L"ApplyFixedOffset", L"ClearReference", L"ApplyReference"}) {
        const auto command = last<Ui::Command>(name);
        ASSERT_TRUE(command);
        EXPECT_EQ(command->commandId, UiManager::State::noCommand);
        EXPECT_TRUE(command->caption.empty());
    }
    EXPECT_EQ(last<bool>(L"IsFixedOffsetEnabled"), false);
    EXPECT_EQ(last<bool>(L"IsScaleFactorEnabled"), true);
    EXPECT_EQ(last<Ui::Command>(L"ClearScaleFactor")->caption, L"Clear");
    out.takeCalls();
    choose(L"ClearScaleFactor");
    const auto calls = out.takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    // Clearing writes NaN, the same "no value" that a missing reference has in a later test.
    EXPECT_EQ(calls[0], "setScaleFactor(nan)");
}

TEST_F(FunctionSettingsScreen, CommandIdsStayTheSameHoweverOftenTheyRun) {
    show<State>();
    out.takeCalls();
    // Taken before the presses, to be compared after five of them. The call count then shows that
    // each press reached the core once.
    const auto first = last<Ui::Command>(L"ApplyFixedOffset")->commandId;
    for (int i = 0; i < 5; ++i) choose(L"ApplyFixedOffset");
    EXPECT_EQ(last<Ui::Command>(L"ApplyFixedOffset")->commandId, first);
    EXPECT_EQ(out.takeCalls().size(), 5u);
}

TEST_F(FunctionSettingsScreen, AMissingReferenceShowsDisabledAndOneInTheEditor) {
    out.answers.reference = NaN;
    show<State>();
    EXPECT_EQ(text(L"ReferenceValue"), L"Disabled");
    EXPECT_EQ(text(L"ReferenceCurrentFormatNumber"), L"");
    // The editor opens at 1.000e0 instead of zero, which the limits would refuse as a reference.
    EXPECT_EQ(numbers({L"ReferenceCurrentNumberBeforeDot", L"ReferenceCurrentNumberAfterDot",
                       L"ReferenceCurrentExponent"}),
              (std::vector<double>{1, 0, 0}));
}

TEST_F(FunctionSettingsScreen, DensityShapesShowTheirSidesAndTheCircleIsSetTwice) {
    out.answers.density = Density::Rectangle{12.34, 5.6};
    show<State>();
    EXPECT_EQ(text(L"DensityValue"), L"Rectangle");
    EXPECT_EQ(number(L"DensityIndex"), 1);
    EXPECT_EQ(last<bool>(L"IsRectangle"), true);
    // Sides split into whole millimetres and hundredths, unlike the thousandths of the other
    // editors: 5.6 becomes 5 and 60.
    EXPECT_EQ(numbers({L"DensityWidthCurrentNumberBeforeDot", L"DensityWidthCurrentNumberAfterDot",
                       L"DensityHeightCurrentNumberBeforeDot", L"DensityHeightCurrentNumberAfterDot"}),
              (std::vector<double>{12, 34, 5, 60}));
    EXPECT_EQ(text(L"DensityWidthValue"), L"12.34mm");
    EXPECT_EQ(text(L"DensityDiameterValue"), L"11.3mm");

    // Only the whole part is edited. The 60 hundredths stay, giving 7.6, and the width must
    // survive the command for the height.
    edit(L"DensityHeightCurrentNumberBeforeDot", 7);
    choose(L"SetDensityHeight");
    EXPECT_EQ(out.answers.density, (DensityShape{Density::Rectangle{12.34, 7.6}}));

    const auto commands = last<std::vector<Ui::Command>>(L"DensityCommands");
    ASSERT_TRUE(commands && commands->size() == 3);
    EXPECT_EQ((*commands)[2].caption, L"Circle");
    out.takeCalls();
    const std::size_t from = sent.size();
    chooseId((*commands)[2].commandId);
    // One key press gives two identical calls and two updates of DensityValue; a change that
    // merges them fails here.
    EXPECT_EQ(out.takeCalls(), (std::vector<std::string>{"setDensity", "setDensity"}));
    EXPECT_EQ(countSent(L"DensityValue", from), 2);
    EXPECT_EQ(out.answers.density, (DensityShape{Density::Circle{11.3}}));
    EXPECT_EQ(last<bool>(L"IsCircle"), true);

    // Uses an id read before the circle was chosen, so the ids must stay valid across a change of
    // shape. The first command leads back to the default-constructed shape, shown as "Disabled".
    chooseId((*commands)[0].commandId);
    EXPECT_EQ(out.answers.density, DensityShape{});
    EXPECT_EQ(text(L"DensityValue"), L"Disabled");
}

TEST_F(FunctionSettingsScreen, ACancelledEditShowsTheStoredNumbersAndAnEditIsPreviewed) {
    out.answers.fixedOffset = 0.002;
    show<State>();
    edit(L"FixedOffsetCurrentNumberBeforeDot", 7);
    // The preview joins the edited digit with the stored exponent: 0.002 is 2.000e-3, so a 7 in
    // front makes 7.000e-3, shown in mW.
    EXPECT_EQ(text(L"FixedOffsetCurrentFormatNumber"), L"7.000mW");
    out.takeCalls();
    choose(L"OnCancelEditLimit");
    // Cancelling must restore the digits without writing to the core, whose stored offset was
    // never changed.
    EXPECT_TRUE(out.takeCalls().empty());
    EXPECT_EQ(number(L"FixedOffsetCurrentNumberBeforeDot"), 2);
    EXPECT_EQ(text(L"FixedOffsetCurrentFormatNumber"), L"2.000mW");
}

TEST_F(FunctionSettingsScreen, TheUnitsPlaceholderAndTheRawReadingFollowTheDisplayMode) {
    struct Case {
        // Mode and status decide together: status 3 hides the raw reading in mode 0 but not in
        // mode 2. The placeholder follows the mode alone in these cases.
        std::uint32_t mode;
        std::uint32_t status;
        const wchar_t* placeholder;
        bool rawShown;
    } cases[] = {{0, 0, L"MW/cm\u00B2", true}, {1, 0, L"MWdBm", true}, {0, 3, L"MW/cm\u00B2", false},
                 {2, 3, L"MW/cm\u00B2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.status);
        out.answers.activeFunction = c.mode;
        State& state = show<State>();
        EXPECT_EQ(state.unitsPlaceholder(), c.placeholder);
        out.answers.latestSample = {0, 1.5, 1.5, c.status, NaN};
        // The sample was replaced after the screen was shown, so this notification is what brings
        // the text in line with it.
        manager.readingUpdated();
        EXPECT_EQ(text(L"RawReading").empty(), !c.rawShown);
    }
    // Without a measuring mode, mode 0 loses the "/cm²" it had in the first case.
    out.answers.settings.measuringMode = nullptr;
    out.answers.activeFunction = 0;
    EXPECT_EQ(show<State>().unitsPlaceholder(), L"MW");
}

}  // namespace
