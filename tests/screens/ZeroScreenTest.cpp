// The zeroing screen: its texts by head, its phases as the Brain reports
// them (whether keys or a PC started them), the once-a-second status poll
// and what it does with each status, and leaving the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ReadingScreenFixture.h"
#include "platform/Debug.h"
#include "screens/UiManagerZeroScreenState.h"

namespace {

using lpmtest::ReadingScreenFixture;

// Drives the zeroing screen from both sides: choose() presses its keys, and calls on manager play
// the Brain's reports. What the screen asks of the Brain is recorded in out, which also supplies
// the prepared answers. A key press only makes a request; texts and keys change when the report
// follows, so a test has to play both steps. The status poll runs on the fixture's tick, which
// second() moves on.
class ZeroScreenTest : public ReadingScreenFixture {
protected:
    // GoogleTest builds a new fixture for each test, so this holds one test's output only. The
    // check that a status is said once depends on that.
    platform::DebugCapture debug;

    // The head type has to be set before the screen is shown, because the texts depend on it.
    // Calls made while opening are thrown away, so a test sees only those it causes itself.
    UiManagerZeroScreenState& open(std::uint32_t headType = 2) {
        out.answers.headType = headType;
        auto& screen = show<UiManagerZeroScreenState>();
        out.takeCalls();
        return screen;
    }
    std::wstring caption(const std::wstring& name) {
        // The marker tells a key that was never sent from one sent with an empty caption.
        const auto command = last<Ui::Command>(name);
        return command ? command->caption : L"<unsent>";
    }
    // The Save key as last sent: its caption, "" when it was taken away.
    std::wstring saveKey() {
        // Two optionals are nested here: the outer one is empty if the parameter was never sent,
        // the inner one if it was sent without a key. The results are "<unsent>", "" and the
        // caption.
        const auto save = last<std::optional<Ui::Command>>(L"SaveCommand");
        if (!save) return L"<unsent>";
        return *save ? (*save)->caption : L"";
    }
    // A second of the poll timer.
    void second() {
        // The clock has to move first, since only timers already due are fired.
        tick.advance(UiManagerZeroScreenState::POLL_MS);
        out.fireDueTimers();
    }
};

TEST_F(ZeroScreenTest, TitleAndInstructionFollowTheHead) {
    struct Case {
        std::uint32_t headType;
        const wchar_t* title;
        const wchar_t* instruction;
    } cases[] = {
        {2, L"Zeroing Instrument", L"Zeroing takes about 30 seconds."},
        {6, L"Zeroing Instrument",
         L"To zero properly, protect sensor from noise, laser light, and ambient light.\nZeroing takes about 30 seconds."},
        {9, L"Zeroing Sensor", L"To zero sensor properly, protect it from noise and laser light."},
        {1, L"Zeroing Instrument", L"Zeroing takes about 30 seconds."},
        {40, L"Zeroing Instrument", L"Zeroing takes about 30 seconds."},
    };
    // Types 1 and 40 get the same texts as 2. Type 6 puts advice ahead of the duration, and type 9
    // has its own title and names no duration.
    for (const Case& c : cases) {
        // Leaves only this head's messages in sent. The assertion after open() guards back(),
        // which must not be called on an empty vector.
        sent.clear();
        open(c.headType);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().screen, L"Zeroing");
        EXPECT_EQ(text(L"ZeroingTitle"), c.title);
        EXPECT_EQ(text(L"ZeroingState"), std::wstring(L"Press Start to begin zeroing.\n") + c.instruction);
        EXPECT_EQ(caption(L"StartAbortCommand"), L"Start");
        EXPECT_EQ(caption(L"ZeroingExitCommand"), L"Exit");
        EXPECT_EQ(saveKey(), L"<unsent>") << "no Save key at first";
        EXPECT_EQ(text(L"SensorInfo"), L"TP-30 S/N: 1234");
    }
}

TEST_F(ZeroScreenTest, ThePhasesShowTheirTextsAndKeys) {
    open();
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* call;  // what the screen asked of the Brain, "" for nothing
        const wchar_t* state;
        const wchar_t* startAbort;
        const wchar_t* save;
    };
    // The steps build on one another on a single screen, so their order matters. Pressing Start
    // leaves the caption at "Start"; it turns to "Abort" only with zeroingStarted(). A null state
    // means that the text must not change.
    const Step steps[] = {
        {"Start", [&] { choose(L"StartAbortCommand"); }, "startZeroing", nullptr, L"Start", L"<unsent>"},
        {"started", [&] { manager.zeroingStarted(); }, "", L"Zeroing in progress.", L"Abort", L"<unsent>"},
        {"Abort", [&] { choose(L"StartAbortCommand"); }, "abortZeroing", nullptr, L"Abort", L"<unsent>"},
        {"aborted", [&] { manager.abortStarted(); }, "", L"Zeroing aborted by the user.", L"Start", L"<unsent>"},
        {"again", [&] { manager.zeroingStarted(); }, "", L"Zeroing in progress.", L"Abort", L"<unsent>"},
        {"completed", [&] { manager.zeroingCompleted(); }, "", L"Zeroing completed successfully.", L"Start", L"Save"},
        // A new zeroing after a completion keeps the Save key...
        {"restarted", [&] { manager.zeroingStarted(); }, "", L"Zeroing in progress.", L"Abort", L"Save"},
        {"failed", [&] { manager.zeroingFailed(); }, "", L"Zeroing failed.", L"Start", L"Save"},
        {"Save", [&] { chooseId((*last<std::optional<Ui::Command>>(L"SaveCommand"))->commandId); }, "saveZeroing", nullptr, L"Start", L"Save"},
        // ... which only a save takes away; Start stays as it was.
        {"saved", [&] { manager.zeroingSaved(); }, "",
         L"The new zero values have been saved to the instrument.", L"Start", L""},
    };
    for (const Step& step : steps) {
        // Read before the step acts, as the value a null state is compared with.
        const std::wstring before = text(L"ZeroingState");
        step.act();
        const auto calls = out.takeCalls();
        // An empty string starts with its terminating zero, so this is false for steps that must
        // ask nothing of the Brain.
        if (*step.call)
            EXPECT_EQ(calls, (std::vector<std::string>{step.call})) << step.what;
        else
            EXPECT_TRUE(calls.empty()) << step.what;
        EXPECT_EQ(text(L"ZeroingState"), step.state ? std::wstring(step.state) : before) << step.what;
        EXPECT_EQ(caption(L"StartAbortCommand"), step.startAbort) << step.what;
        EXPECT_EQ(saveKey(), step.save) << step.what;
    }
}

TEST_F(ZeroScreenTest, ThePollActsOnEachStatusAndStopsWhenTheZeroingEnds) {
    struct Case {
        DeviceCommand::ZeroStatus status;
        std::vector<std::string> calls;
    } cases[] = {
        {DeviceCommand::zeroCompleted, {"queryZeroing", "zeroingCompleted"}},
        {DeviceCommand::zeroFailed, {"queryZeroing", "zeroingFailed"}},
        {DeviceCommand::zeroAborted, {"queryZeroing", "abortZeroing"}},
    };
    for (const Case& c : cases) {
        open();
        // The poll starts with this report and needs no key press, so a zeroing begun from a PC is
        // followed too.
        manager.zeroingStarted();
        out.answers.queryZeroing = DeviceCommand::zeroInProgress;
        second();
        second();
        // While the zeroing is in progress, each second brings one query and nothing else.
        EXPECT_EQ(out.takeCalls(), (std::vector<std::string>{"queryZeroing", "queryZeroing"}));
        out.answers.queryZeroing = c.status;
        second();
        EXPECT_EQ(out.takeCalls(), c.calls);
        // The Brain's answer to a failure stops the poll too.
        if (c.status == DeviceCommand::zeroFailed) manager.zeroingFailed();
        // After a completion or an abort no report was played back, so the screen must have ended
        // the poll by itself.
        second();
        EXPECT_TRUE(out.takeCalls().empty()) << "polled after the end";
    }
}

TEST_F(ZeroScreenTest, AZeroingThatNeverEndsIsGivenUpWithAMessage) {
    open();
    manager.zeroingStarted();
    // "Not started" is no status of a running zeroing: waited on, said once.
    out.answers.queryZeroing = DeviceCommand::zeroNotStarted;
    // Stops one poll short of the limit: with a limit of 3, this would run 2 seconds. The key must
    // still say "Abort" then.
    for (std::uint32_t i = 1; i < UiManagerZeroScreenState::MAX_POLLS; ++i) second();
    EXPECT_EQ(out.takeCalls().size(), UiManagerZeroScreenState::MAX_POLLS - 1);
    EXPECT_EQ(caption(L"StartAbortCommand"), L"Abort");
    second();
    // The last poll still asks for the status before it gives up. The abort comes ahead of the
    // failure report, so the module is told to stop first.
    EXPECT_EQ(out.takeCalls(), (std::vector<std::string>{"queryZeroing", "abortZeroingIfRunning", "zeroingFailed"}));
    // Plays the Brain's answer to that report. The failure text then carries the reason on a
    // second line.
    manager.zeroingFailed();
    EXPECT_EQ(text(L"ZeroingState"), L"Zeroing failed.\nZeroing did not finish in time.");
    EXPECT_EQ(caption(L"StartAbortCommand"), L"Start");
    second();
    EXPECT_TRUE(out.takeCalls().empty());
    const std::wstring said = L"zeroing status 2 while zeroing";
    const std::wstring all = debug.text();
    // Equal first and last positions mean that the text occurs at most once. They are also equal
    // when it is missing, so the next check is needed as well.
    EXPECT_EQ(all.find(said), all.rfind(said));
    EXPECT_NE(all.find(said), std::wstring::npos);
}

TEST_F(ZeroScreenTest, ExitLeavesForTheSetUpScreenAndAbortsAZeroingThatRuns) {
    open();
    manager.zeroingStarted();
    choose(L"ZeroingExitCommand");
    const auto calls = out.takeCalls();
    ASSERT_FALSE(calls.empty());
    // The abort has to be the first call, before anything else that leaving brings about. The
    // count then makes sure that it is not asked for twice.
    EXPECT_EQ(calls.front(), "abortZeroingIfRunning");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "abortZeroingIfRunning"), 1);
    EXPECT_NE(manager.currentScreen(), UiManager::ZeroingScreen);
    // A timer left over from the closed screen would show up here as a query. Other calls are
    // allowed, as another screen is now open.
    second();
    for (const std::string& call : out.takeCalls()) EXPECT_NE(call, "queryZeroing");
}

}  // namespace
