// The calibration screens over a recording Brain: the choice of a factor,
// the factor screen's rounding, edit, preview, save and the restore on
// leaving, and the response wizard's steps, its average and its graph.

#include <gtest/gtest.h>

#include <cmath>

#include "ReadingScreenFixture.h"
#include "screens/UiManagerCalibrateResponseScreenState.h"
#include "screens/UiManagerCalibrationScreenStates.h"
#include "support/FakeCalibrationFactor.h"

namespace {

using lpmtest::FakeCalibrationFactor;
using Write = FakeCalibrationFactor::Write;
using Response = UiManagerCalibrateResponseScreenState;

// The tests put the Brain's state into out.answers, notify the manager, and then check what the
// screens sent and what they wrote to the factors.
class CalibrationScreens : public lpmtest::ReadingScreenFixture {
protected:
    // The factors go before the manager, whose last state still looks for them.
    ~CalibrationScreens() override { out.answers.calibrationFactors = {}; }

    // Only the address is stored, so the factor must outlive every call that makes a screen look
    // it up.
    void offer(CalFactorId id, FakeCalibrationFactor& factor) { out.answers.calibrationFactors[id] = &factor; }
    UiManagerCalibrateFactorScreenState& factorScreen(CalFactorId id) {
        auto state = std::make_unique<UiManagerCalibrateFactorScreenState>(manager, id);
        // Taken before the move. The manager then owns the state, and the reference stays good
        // only until another state replaces it.
        auto& shown = *state;
        manager.setState(std::move(state));
        return shown;
    }
    // Searches backwards, because many messages carry parameters and no screen name. The newest
    // named one tells which view is showing.
    std::wstring screen() const {
        for (auto m = sent.rbegin(); m != sent.rend(); ++m)
            if (!m->screen.empty()) return m->screen;
        return L"";
    }
    void reading(double value, std::uint32_t status = ReadingStatus::Valid) {
        out.answers.processedReading.value = value;
        out.answers.processedReading.status = status;
        manager.readingUpdated();
    }
    // A sample at `ms` milliseconds.
    void sample(std::int64_t ms, double value) {
        // The time is kept in microseconds. The extra 417 keeps it off whole milliseconds but
        // cancels out in differences: 60000 ms less 40000 ms is still exactly 20 s.
        out.answers.latestSample.time = static_cast<std::uint64_t>(ms) * 1000 + 417;
        out.answers.latestSample.value = value;
        manager.sampleReceived();
    }
    std::wstring nextCaption() const {
        const auto next = last<Ui::Command>(L"ResponseCalNextCommand");
        // The marker tells a command that was never sent from one sent with an empty caption,
        // which the wizard does while it averages.
        return next ? next->caption : L"<unsent>";
    }

    // A factor and its sensitivity. The previews below are worked out from this pair.
    FakeCalibrationFactor thermo{1.0234, 1.0e-4};
    FakeCalibrationFactor response{1.5};
};

TEST_F(CalibrationScreens, OptionsListTheHeadsFactorsAndStartAtTheLast) {
    FakeCalibrationFactor energy{1.0};
    struct Case {
        std::vector<CalFactorId> offered;
        const wchar_t* set;     // chosen before Continue; none when empty
        const wchar_t* opens;   // the view
        const wchar_t* factor;  // the factor screen's label
    } cases[] = {
        {{calEnergy}, L"", L"CalibrationFactor", L"Energy Factor:"},
        {{calThermoOverall, calResponse}, L"", L"ResponseGetReading", L""},
        {{calThermoOverall, calResponse}, L"SetSensitivityCal", L"CalibrationFactor", L"Cal. Factor:"},
        {{calThermoOverall, calEnergy, calResponse}, L"SetEnergyCal", L"CalibrationFactor", L"Energy Factor:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offered.size() << " factors, then " << c.set);
        out.answers.calibrationFactors = {};
        // The factor objects are shared by the cases, and only the set of offered ids changes from
        // one to the next.
        for (CalFactorId id : c.offered) offer(id, id == calResponse ? response : id == calEnergy ? energy : thermo);
        auto& options = show<UiManagerCalibrationOptionsScreenState>();
        EXPECT_EQ(screen(), L"CalibrationOptions");
        EXPECT_EQ(last<bool>(L"HasMultipleProcs"), c.offered.size() > 1);
        // Where a case offers the sensitivity factor it stands first, and the response factor
        // stands last. Looking at the two ends of the list is therefore enough.
        EXPECT_EQ(last<bool>(L"HasSensitivity"), c.offered.front() == calThermoOverall);
        EXPECT_EQ(last<bool>(L"HasResponse"), c.offered.back() == calResponse);
        EXPECT_FALSE(param(L"SetPyroOverallCal")) << "no command for a factor the head lacks";
        EXPECT_EQ(options.selection(), c.offered.back());
        // Without a choice Continue uses the preselected last factor, so the second case opens the
        // response wizard. The third has the same factors but picks the sensitivity first.
        if (*c.set) choose(c.set);
        choose(L"ChooseFactorCommand");
        EXPECT_EQ(screen(), c.opens);
        if (*c.factor) {
            EXPECT_EQ(text(L"CalFactorText"), c.factor);
        }
    }
}

TEST_F(CalibrationScreens, ContinueWithoutAFactorOpensNothing) {
    auto& options = show<UiManagerCalibrationOptionsScreenState>();
    EXPECT_FALSE(options.selection());
    EXPECT_EQ(last<bool>(L"HasMultipleProcs"), false);
    // An unchanged message count shows that Continue neither opened a view nor sent anything else.
    const auto before = sent.size();
    choose(L"ChooseFactorCommand");
    EXPECT_EQ(sent.size(), before);
    EXPECT_EQ(manager.currentScreen(), UiManager::CalibrationOptionsScreen);
}

TEST_F(CalibrationScreens, AFactorSplitsIntoItsWholePartAndFourDecimals) {
    struct Case {
        // The factor is rounded to four decimals before it is split, so a carry reaches the whole
        // part: 2.99996 becomes 3.0000 and gives 3 and 0, while 2.99994 gives 2 and 9999. A half
        // goes up, as 1.00005 shows. NaN and negative factors give 0 and 0.
        double factor, whole, decimals;
    } cases[] = {
        {1.0234, 1, 234}, {2.99996, 3, 0}, {2.99994, 2, 9999}, {0.0001, 0, 1}, {1.00005, 1, 1},
        {0.99995, 1, 0},  {std::nan(""), 0, 0}, {-1, 0, 0},
    };
    for (const Case& c : cases) {
        const auto parts = UiManagerCalibrationBase::split(c.factor);
        EXPECT_EQ(parts.whole, c.whole) << c.factor;
        EXPECT_EQ(parts.decimals, c.decimals) << c.factor;
    }
}

TEST_F(CalibrationScreens, TheFactorScreenLeavesAutomaticRangeAndSetsTheModeItNeeds) {
    offer(calThermoOverall, thermo);
    offer(calEnergy, thermo);
    range.set({L"AUTO", L"3W", L"300mW"}, 0);
    // The second argument is the index of the entry in force. Mode 2 is on here, and the energy
    // factor needs mode 3.
    mode.set({2, 3}, 0);
    factorScreen(calEnergy);
    EXPECT_EQ(range.selected, std::vector<std::uint32_t>{1}) << "the first fixed range";
    EXPECT_EQ(mode.selectedModes, std::vector<std::uint32_t>{3});
    EXPECT_EQ(screen(), L"CalibrationFactor");
    EXPECT_EQ(last<bool>(L"HasEnergy"), true);
    EXPECT_EQ(last<bool>(L"HasSensitivity"), false);
    EXPECT_EQ(text(L"CalFactorText"), L"Energy Factor:");

    // On a fixed range and in the mode already: nothing to change.
    range.set({L"AUTO", L"3W", L"300mW"}, 2);
    // The recorded selections add up over the test. They are cleared so that empty lists below
    // prove that the second screen changed nothing.
    range.selected.clear();
    mode.selectedModes.clear();
    factorScreen(calThermoOverall);
    EXPECT_TRUE(range.selected.empty());
    EXPECT_TRUE(mode.selectedModes.empty());
    // A rebuild of the module's settings puts an automatic range right again, and stays.
    range.set({L"AUTO", L"3W", L"300mW"}, 0);
    mode.set({2, 3}, 1);
    manager.settingsChanged();
    EXPECT_EQ(range.selected, std::vector<std::uint32_t>{1});
    EXPECT_EQ(screen(), L"CalibrationFactor");
}

TEST_F(CalibrationScreens, EditingThePartsPreviewsTheReadingAndTheSensitivity) {
    offer(calThermoOverall, thermo);
    factorScreen(calThermoOverall);
    EXPECT_EQ(text(L"CurrentFactorValue"), L"1.0234");
    EXPECT_EQ(text(L"CurrentSensitivityValue"), L"1.0000E-04");
    EXPECT_EQ(number(L"AdjustedFactorBeforeDot"), 1);
    // The decimals travel as a count of ten-thousandths, so 234 stands for .0234 and the 300
    // entered below for .0300.
    EXPECT_EQ(number(L"AdjustedFactorAfterDot"), 234);

    edit(L"AdjustedFactorAfterDot", 300);
    EXPECT_EQ(text(L"AdjustedFactorValue"), L"1.0300");
    EXPECT_EQ(text(L"AdjustedSensitivityValue"), L"9.9359E-05");  // 1.0E-4 × 1.0234 / 1.03
    reading(5.0);
    EXPECT_EQ(text(L"NumericReading"), L"5.000");
    EXPECT_EQ(text(L"AdjustedReading"), L"5.032");  // 5 × 1.03 / 1.0234
    EXPECT_EQ(text(L"ReadingUnits"), L"W");
    // A reading without a usable number blanks the value, the unit and the preview together.
    // Otherwise 5.000 and 5.032 would stay on the screen as if they were current.
    reading(5.0, ReadingStatus::Saturated);
    EXPECT_EQ(text(L"NumericReading"), L"");
    EXPECT_EQ(text(L"ReadingUnits"), L"");
    EXPECT_EQ(text(L"AdjustedReading"), L"");

    // A factor edited to 0 divides nothing.
    edit(L"AdjustedFactorBeforeDot", 0);
    edit(L"AdjustedFactorAfterDot", 0);
    EXPECT_EQ(text(L"AdjustedFactorValue"), L"0.0000");
    EXPECT_EQ(text(L"AdjustedSensitivityValue"), L"");
    // Nor a module that reported 0.
    thermo.held = 0;
    manager.settingsChanged();
    reading(5.0);
    EXPECT_EQ(text(L"NumericReading"), L"5.000");
    EXPECT_EQ(text(L"AdjustedReading"), L"");
}

TEST_F(CalibrationScreens, SaveKeepsTheFactorAndLeavingPutsBackOnlyWhatTheModuleChanged) {
    offer(calThermoOverall, thermo);
    struct Case {
        const char* what;
        bool save;
        double moduleAfter;  // what the module holds when the screen is left
        // The second part of a Write tells whether the factor is to be saved. The trials in the
        // wizard write false.
        std::vector<Write> writes;
    } cases[] = {
        {"untouched", false, 1.0234, {}},
        {"changed elsewhere", false, 1.2, {{1.0234, true}}},
        {"saved, the module has answered", true, 1.03, {{1.03, true}}},
        // Leaving before the answer saves the new factor again, never the old one.
        {"saved, the module has not answered yet", true, 1.0234, {{1.03, true}, {1.03, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The factor object is shared by the cases, so its value and its record of writes start
        // afresh each time.
        thermo.held = 1.0234;
        thermo.writes.clear();
        factorScreen(calThermoOverall);
        edit(L"AdjustedFactorAfterDot", 300);
        if (c.save) {
            choose(L"SaveCalFactorCommand");
            EXPECT_EQ(text(L"CurrentFactorValue"), L"1.0300");
        }
        // Sets what the module holds at the moment of leaving. Leaving compares it with the factor
        // to keep, 1.0234 without a save and 1.03 after one, and writes only when they differ. A
        // held 1.2 without a save thus brings a write of 1.0234, and the edited 1.03 is dropped.
        thermo.held = c.moduleAfter;
        manager.showScreen(UiManager::InternalScreen);
        EXPECT_EQ(thermo.writes, c.writes);
    }
    // A factor the module refuses is not taken for saved.
    thermo.held = 1.0234;
    thermo.writes.clear();
    thermo.accept = false;
    factorScreen(calThermoOverall);
    edit(L"AdjustedFactorAfterDot", 300);
    choose(L"SaveCalFactorCommand");
    EXPECT_EQ(text(L"CurrentFactorValue"), L"1.0234");
}

// ---- The response wizard ----------------------------------------------------

class ResponseWizard : public CalibrationScreens {
protected:
    // The factor is offered before any wizard is shown, since without it the wizard gives way to
    // the list of factors. The sample status is set once here because sample changes only the time
    // and the value.
    ResponseWizard() {
        offer(calResponse, response);
        out.answers.latestSample.status = ReadingStatus::Valid;
    }
    Response& wizard() { return show<Response>(); }
    // Next on the first sub-screen, then samples every 100 ms from `from` for a second.
    void average(Response& w, double value, std::int64_t from = 5000) {
        choose(L"ResponseCalNextCommand");
        // The wizard leaves getReading with the sample one second after the first, which ends the
        // loop. The bound of 2000 ms only keeps a wizard that does not move on from looping for
        // ever.
        for (std::int64_t t = from; w.screen() == Response::getReading && t <= from + 2000; t += 100) sample(t, value);
    }
};

TEST_F(ResponseWizard, AveragesOneSecondOfSamplesAfterNext) {
    Response& w = wizard();
    EXPECT_EQ(screen(), L"ResponseGetReading");
    EXPECT_EQ(text(L"ResponseCalInstructionText"), L"Wait for stable power and press NEXT.");
    EXPECT_EQ(last<bool>(L"CanChangeSettings"), true);
    sample(1000, 9.0);  // before Next: not averaged
    choose(L"ResponseCalNextCommand");
    EXPECT_EQ(text(L"ResponseCalInstructionText"), L"Scaling...");
    EXPECT_EQ(nextCaption(), L"");
    // While it averages, Next has neither a caption nor a command behind it.
    EXPECT_EQ(last<Ui::Command>(L"ResponseCalNextCommand")->commandId, UiManager::State::noCommand);
    // 0 ms to 1000 ms inclusive: eleven samples, one of them not a number.
    for (int i = 0; i <= 10; ++i) {
        // Checked before each sample, so the wizard must still be averaging after the one at 900
        // ms and may move on only with the one at 1000 ms.
        EXPECT_EQ(w.screen(), Response::getReading) << i;
        sample(2000 + 100 * i, i == 4 ? std::nan("") : 3.0 + (i == 10 ? 0.5 : 0.0));
    }
    EXPECT_EQ(w.screen(), Response::getZero);
    EXPECT_EQ(screen(), L"ResponseGetZero");
    // Nine samples of 3.0 and a last one of 3.5 add up to 30.5 over ten. The NaN is left out of
    // both the sum and the count, and the closing sample is part of the average: without it the
    // result would be 3.0.
    EXPECT_DOUBLE_EQ(w.average(), 30.5 / 10);
    EXPECT_EQ(last<bool>(L"CanChangeSettings"), false);
}

TEST_F(ResponseWizard, BackAndNextWalkTheStepsAndTheGraphRunsTwentySeconds) {
    Response& w = wizard();
    average(w, 3.0);
    ASSERT_EQ(w.screen(), Response::getZero);
    struct Step {
        // An empty key stands for a new round of averaging, because from getReading it takes
        // samples and not just a press of Next to get on.
        const wchar_t* key;
        Response::ResponseScreen then;
        const wchar_t* view;
    } steps[] = {
        {L"ResponseCalBackCommand", Response::getReading, L"ResponseGetReading"},
        {L"", Response::getZero, L"ResponseGetZero"},  // averaged again
        {L"ResponseCalNextCommand", Response::adjustFactor, L"ResponseAdjustFactor"},
        {L"ResponseCalBackCommand", Response::getZero, L"ResponseGetZero"},
        {L"ResponseCalNextCommand", Response::adjustFactor, L"ResponseAdjustFactor"},
        {L"ResponseCalNextCommand", Response::displayFactor, L"ResponseDisplayFactor"},
        {L"ResponseCalBackCommand", Response::adjustFactor, L"ResponseAdjustFactor"},
        {L"ResponseCalNextCommand", Response::displayFactor, L"ResponseDisplayFactor"},
        {L"ResponseCalNextCommand", Response::lineGraph, L"ResponseLineGraph"},
        {L"ResponseCalNextCommand", Response::finishGraph, L"ResponseLineGraph"},
        {L"ResponseCalBackCommand", Response::displayFactor, L"ResponseDisplayFactor"},
        {L"ResponseCalNextCommand", Response::lineGraph, L"ResponseLineGraph"},
        {L"ResponseCalBackCommand", Response::displayFactor, L"ResponseDisplayFactor"},
    };
    for (const Step& s : steps) {
        if (*s.key)
            choose(s.key);
        else
            average(w, 3.0);
        // The view alone is not enough: lineGraph and finishGraph share one, and only the state
        // tells them apart. Next on a running graph goes straight to finishGraph, and Back from
        // either returns to displayFactor.
        EXPECT_EQ(w.screen(), s.then) << std::string(s.view, s.view + wcslen(s.view));
        EXPECT_EQ(screen(), s.view);
    }
    // Each Next on the fourth step tried the factor, unsaved.
    EXPECT_EQ(response.writes, (std::vector<Write>{{1.5, false}, {1.5, false}}));

    // The graph: 20 s from the first sample after it was shown, on a scale of 4/3 of the average.
    choose(L"ResponseCalNextCommand");
    EXPECT_EQ(last<bool>(L"IsGraphing"), true);
    EXPECT_DOUBLE_EQ(number(L"ScaleMax"), 4.0);
    EXPECT_EQ(text(L"ScaledValue"), L"3.000W");
    sample(40000, 2.0);
    // 19999 ms after the first sample, one short of the end. The sample at 60000 completes the 20
    // s.
    sample(59999, 2.0);
    EXPECT_EQ(w.screen(), Response::lineGraph);
    sample(60000, 2.0);
    EXPECT_EQ(w.screen(), Response::finishGraph);
    EXPECT_EQ(last<bool>(L"IsGraphing"), false);
    EXPECT_EQ(nextCaption(), L"Finish");
    manager.settingsChanged();
    EXPECT_DOUBLE_EQ(number(L"ScaleMax"), 4.0) << "kept on the last step";
}

TEST_F(ResponseWizard, FinishSavesTheEditedFactorAndLeavingAfterATrialPutsTheOldOneBack) {
    for (bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finished" : "left after a trial");
        // Both rounds share the factor object, so the value and the writes of the first must not
        // carry over into the second.
        response.held = 1.5;
        response.writes.clear();
        Response& w = wizard();
        average(w, 3.0);
        choose(L"ResponseCalNextCommand");
        ASSERT_EQ(w.screen(), Response::adjustFactor);
        EXPECT_EQ(number(L"AdjustedFactorBeforeDot"), 1);
        EXPECT_EQ(number(L"AdjustedFactorAfterDot"), 5000);
        edit(L"AdjustedFactorAfterDot", 2500);
        EXPECT_EQ(text(L"AdjustedFactorValue"), L"1.2500");
        // Back and forth again shows the edit split anew.
        choose(L"ResponseCalBackCommand");
        choose(L"ResponseCalNextCommand");
        EXPECT_EQ(number(L"AdjustedFactorAfterDot"), 2500);
        choose(L"ResponseCalNextCommand");
        choose(L"ResponseCalNextCommand");  // tried
        // The module's answer to the trial comes in before the wizard is left. Without Finish,
        // leaving must then write the old 1.5 back as saved. After Finish 1.25 is the factor to
        // keep, and leaving adds no further write.
        response.answered();
        std::vector<Write> expected{{1.25, false}};
        if (finish) {
            // No samples are fed to the graph: this Next cuts it short, and the following one is
            // Finish.
            choose(L"ResponseCalNextCommand");
            choose(L"ResponseCalNextCommand");  // Finish
            expected.push_back({1.25, true});
            EXPECT_EQ(text(L"CurrentFactorValue"), L"1.2500");
        } else {
            expected.push_back({1.5, true});
        }
        manager.showScreen(UiManager::InternalScreen);
        EXPECT_EQ(response.writes, expected);
    }
}

TEST_F(ResponseWizard, SamplesThatAreNoNumberLeaveTheRangesScale) {
    Response& w = wizard();
    // The second is measured by the samples' times and not by their values, so the wizard moves on
    // although nothing could be averaged.
    average(w, std::nan(""));
    ASSERT_EQ(w.screen(), Response::getZero);
    EXPECT_TRUE(std::isnan(w.average()));
    // Three presses lead from getZero over adjustFactor and displayFactor to the graph.
    for (int i = 0; i < 3; ++i) choose(L"ResponseCalNextCommand");
    ASSERT_EQ(w.screen(), Response::lineGraph);
    EXPECT_DOUBLE_EQ(number(L"ScaleMax"), 3.0) << "the range's full scale";
    EXPECT_EQ(text(L"ScaledValue"), L"");
}

TEST_F(ResponseWizard, AHeadWithoutAResponseFactorGetsTheListOfItsFactors) {
    // Takes back the response factor that the fixture's constructor offered.
    out.answers.calibrationFactors = {};
    offer(calThermoOverall, thermo);
    // Mode 3 is in force, not the mode 2 that the wizard selects when it stays. The empty list of
    // selections thus shows that it gave way before touching the module's settings.
    mode.set({2, 3}, 1);
    wizard();
    EXPECT_EQ(screen(), L"CalibrationOptions");
    EXPECT_EQ(manager.currentScreen(), UiManager::CalibrationOptionsScreen);
    EXPECT_TRUE(mode.selectedModes.empty());
    EXPECT_TRUE(thermo.writes.empty());
}

TEST_F(ResponseWizard, EntersInPowerModeOnAFixedRange) {
    mode.set({2, 3}, 1);
    range.set({L"AUTO", L"3W", L"300mW"}, 0);
    wizard();
    EXPECT_EQ(mode.selectedModes, std::vector<std::uint32_t>{2});
    EXPECT_EQ(range.selected, std::vector<std::uint32_t>{1});
}

}  // namespace
