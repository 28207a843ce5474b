// The service screens of the internal menu: the battery screen's charge
// table, its phases over a scripted battery and charger, the countdowns and
// the charger it leaves enabled; the diagnostic screen's versions, its poll
// of the chosen channels and the averages of every fifth answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ReadingScreenFixture.h"
#include "screens/UiManagerBatteryScreenState.h"
#include "screens/UiManagerDiagnosticScreenState.h"

namespace {

using lpmtest::ReadingScreenFixture;

class BatteryScreen : public ReadingScreenFixture {
protected:
    void open() {
        show<UiManagerBatteryScreenState>();
        out.takeCalls();
    }
    // One refresh with the battery reading this and the charger as told.
    void second(std::uint32_t reading, bool charger, bool atRest = true) {
        out.answers.batteryPercent = reading;
        out.answers.isChargerConnected = charger;
        out.answers.isBatteryStatusZero = atRest;
        tick.advance(UiManagerBatteryScreenState::REFRESH_MS);
        out.fireDueTimers();
    }
    void seconds(int n, std::uint32_t reading, bool charger) {
        for (int i = 0; i < n; ++i) second(reading, charger);
    }
    std::wstring instructions() const { return text(L"Instructions"); }
    int count(const std::string& call) const {
        return static_cast<int>(std::count(out.calls.begin(), out.calls.end(), call));
    }
    // The charger as the screen last switched it ("on", "off", "" when untouched).
    std::string charger() const {
        for (auto c = out.calls.rbegin(); c != out.calls.rend(); ++c) {
            if (*c == "disableCharger(1)") return "off";
            if (*c == "disableCharger(0)") return "on";
        }
        return "";
    }
};

TEST_F(BatteryScreen, PercentComesFromTheChargeTable) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, -5}, {3307, -5}, {3308, 0}, {3434, 0}, {3435, 5}, {3713, 45}, {4127, 95}, {4128, 100}, {9000, 100},
    };
    for (const auto& [average, percent] : cases)
        EXPECT_EQ(UiManagerBatteryScreenState::percentOf(average), percent) << average;
}

TEST_F(BatteryScreen, WithinTheRangeOnBatteryItCountsDownAndShutsDownOnce) {
    open();
    EXPECT_EQ(text(L"Instructions"), L"<unsent>");  // the values come with the first refresh
    for (int left = 9; left >= 0; --left) {
        second(3713, false);
        EXPECT_EQ(instructions(), L"Please wait " + std::to_wstring(left) + L" seconds.");
        EXPECT_EQ(text(L"BatteryPercent"), L"");
    }
    EXPECT_EQ(text(L"ChargerStatus"), L"Charger is disconnected");
    second(3713, false);
    EXPECT_EQ(text(L"BatteryPercent"), L"Battery at 45% (3713)");
    EXPECT_EQ(instructions(), L"Battery charge is within range. Shutdown in 60 seconds.");
    EXPECT_EQ(charger(), "off");
    // Once counting, the charge no longer matters.
    seconds(59, 4128, false);
    EXPECT_EQ(instructions(), L"Battery charge is within range. Shutdown in 1 seconds.");
    EXPECT_EQ(count("shutDown"), 0);
    second(4128, false);
    EXPECT_EQ(count("shutDown"), 1);
    EXPECT_EQ(instructions(), L"Battery charge is within range. Shutdown in 0 seconds.");
    // A shut-down that did not end the program is not asked for again.
    seconds(5, 4128, false);
    EXPECT_EQ(count("shutDown"), 1);
}

TEST_F(BatteryScreen, OnTheChargerBelowTheRangeItChargesInRoundsWithRests) {
    open();
    // Connected from the start: a change, so the window fills with the charger off.
    second(3653, true);
    EXPECT_EQ(instructions(), L"Please wait 10 seconds.");
    EXPECT_EQ(charger(), "off");
    seconds(10, 3653, true);
    EXPECT_EQ(instructions(), L"Please wait 0 seconds.");

    std::vector<std::wstring> texts;
    std::vector<std::string> switches;
    for (int i = 0; i < 612; ++i) {
        second(3653, true);
        texts.push_back(instructions());
        switches.push_back(charger());
    }
    EXPECT_EQ(text(L"ChargerStatus"), L"Charger is connected");
    EXPECT_EQ(text(L"BatteryPercent"), L"Battery at 25% (3653)");
    const std::wstring prefix = L"Instrument is charging.\nNext screen update in  ";
    struct Step {
        int at;
        const wchar_t* time;
        const char* charger;
    } steps[] = {{0, L"10:00", "on"}, {1, L"9:59", "on"},  {599, L"0:01", "off"}, {600, L"0:00", "off"},
                 {601, L"0:-1", "off"}, {609, L"0:-9", "on"}, {610, L"10:00", "on"}};
    for (const Step& s : steps) {
        EXPECT_EQ(texts[s.at], prefix + s.time + L" minutes.") << s.at;
        EXPECT_EQ(switches[s.at], s.charger) << s.at;
    }
    EXPECT_EQ(switches[598], "on");
}

TEST_F(BatteryScreen, TheWindowMovesOnlyWhileTheBatteryRests) {
    open();
    seconds(11, 3713, false);
    for (int i = 0; i < 10; ++i) second(4128, false, false);
    EXPECT_EQ(text(L"BatteryPercent"), L"Battery at 45% (3713)");
    // At rest the new readings replace the old ones one by one.
    second(4128, false);
    EXPECT_EQ(text(L"BatteryPercent"), L"Battery at 50% (3754)");
}

TEST_F(BatteryScreen, AChargerChangeRestartsExceptWhileTheScreenAsksForOne) {
    struct Case {
        const char* name;
        std::uint32_t reading;
        bool before;
        const wchar_t* asked;
        const wchar_t* afterChange;
    } cases[] = {
        // Counting down, then plugged in: measured anew with the charger off.
        {"shutdown", 3713, false, L"Battery charge is within range. Shutdown in 59 seconds.", L"Please wait 10 seconds."},
        {"run down", 4128, false, L"Instrument will turn itself off after battery is less than 50%.",
         L"Please wait 10 seconds."},
        // Asked for the charger and given it: straight on to charging.
        {"connect", 3653, false, L"Please connect charger.",
         L"Instrument is charging.\nNext screen update in  10:00 minutes."},
        // Asked to take it off: the charge decides at once.
        {"disconnect", 3713, true, L"Please disconnect charger.",
         L"Battery charge is within range. Shutdown in 60 seconds."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        seconds(12, c.reading, c.before);
        EXPECT_EQ(instructions(), c.asked);
        second(c.reading, !c.before);
        EXPECT_EQ(instructions(), c.afterChange);
    }
    // The shut-down count starts anew after the restart.
    open();
    seconds(40, 3713, false);
    seconds(3, 3713, true);
    seconds(12, 3713, false);
    EXPECT_EQ(instructions(), L"Battery charge is within range. Shutdown in 60 seconds.");
}

TEST_F(BatteryScreen, LeavingEnablesTheChargerAndStopsTheRefresh) {
    // Asking to disconnect the charger, and counting down: both with the charger off.
    for (bool connected : {true, false}) {
        open();
        seconds(15, 3713, connected);
        EXPECT_EQ(charger(), "off");
        manager.showScreen(UiManager::InternalScreen);
        EXPECT_EQ(charger(), "on");
        const std::size_t before = sent.size();
        out.takeCalls();
        seconds(3, 3713, connected);
        EXPECT_TRUE(out.calls.empty());
        EXPECT_EQ(sent.size(), before);
    }
}

class DiagnosticScreen : public ReadingScreenFixture {
protected:
    UiManagerDiagnosticScreenState& open() {
        auto& screen = show<UiManagerDiagnosticScreenState>();
        out.takeCalls();
        return screen;
    }
    // One poll: what it asked the module for.
    std::vector<std::string> poll() {
        tick.advance(UiManagerDiagnosticScreenState::POLL_MS);
        out.fireDueTimers();
        return out.takeCalls();
    }
    void answer(std::int32_t sr, double sa, std::int32_t ad) {
        out.answers.diagnosticReading = {sr, sa, ad};
        manager.sampleReceived();
    }
};

TEST_F(DiagnosticScreen, ShowsTheVersionsAndTheRelays) {
    struct Case {
        const char* text;
        std::int32_t version;
        const wchar_t* relayA;
        const wchar_t* relayB;
        const wchar_t* analog;
    } cases[] = {
        {"A=1 B=0 V1.23", 123, L"Relay A: 1", L"Relay B: 0", L"Analog: 1.23"},
        {"B=1", 1005, L"Relay A: ?", L"Relay B: 1", L"Analog: 10.05"},
        {"A=", 7, L"Relay A: ?", L"Relay B: ?", L"Analog: 0.07"},
    };
    board.setVersions({2, 7}, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        out.answers.analogModuleInfo = {c.text, 3, c.version};
        open();
        EXPECT_EQ(text(L"Version1"), L"H/W  PCB: 4");
        EXPECT_EQ(text(L"Version3"), c.relayA);
        EXPECT_EQ(text(L"Version4"), c.relayB);
        EXPECT_EQ(text(L"Version5"), L"BSP: 2.7");
        EXPECT_EQ(text(L"Version6"), c.analog);
    }
    EXPECT_EQ(text(L"Version2").rfind(L"EE: ", 0), 0u);
    EXPECT_EQ(text(L"Placeholder"), L"0.0000000e-88");
    EXPECT_EQ(last<Ui::Command>(L"Slow15Command")->caption, L"15");
    EXPECT_EQ(last<Ui::Command>(L"Fast5Command")->caption, L"+6.5V");
    EXPECT_EQ(last<Ui::Command>(L"Mux7Command")->caption, L"Batt Voltage");
}

TEST_F(DiagnosticScreen, PollsTheChosenChannelsEvery200Ms) {
    out.answers.analogModuleInfo = {"A=0 B=0", 3, 100};
    auto& screen = open();
    // The module's own slow channel, the fast channel and the first multiplexer input.
    EXPECT_EQ(text(L"SlowValue"), L"3");
    EXPECT_EQ(text(L"FastValue"), L"Fast Channel");
    EXPECT_EQ(text(L"MuxValue"), L"VDD5V Current");
    EXPECT_EQ(poll(), std::vector<std::string>{"selectDiagnosticChannel(3, 1)"});

    const std::pair<const wchar_t*, int> fast[] = {
        {L"Fast1Command", 0}, {L"Fast2Command", 1}, {L"Fast3Command", 10}, {L"Fast5Command", 12}, {L"Fast8Command", 15}};
    for (const auto& [command, code] : fast) {
        choose(command);
        EXPECT_EQ(poll(), std::vector<std::string>{"selectDiagnosticChannel(3, " + std::to_string(code) + ")"});
    }
    EXPECT_EQ(text(L"FastValue"), L"-2.5V");
    choose(L"Slow12Command");
    EXPECT_EQ(text(L"SlowValue"), L"12");
    EXPECT_EQ(poll(), std::vector<std::string>{"selectDiagnosticChannel(12, 15)"});
    EXPECT_EQ(screen.slowChannel(), 12);

    // A channel the module did not report, or one it cannot have, reads as 15.
    for (std::optional<std::int32_t> rr : {std::optional<std::int32_t>{}, std::optional<std::int32_t>{40}}) {
        out.answers.analogModuleInfo = {"", rr, 100};
        open();
        EXPECT_EQ(text(L"SlowValue"), L"15");
        EXPECT_EQ(poll(), std::vector<std::string>{"selectDiagnosticChannel(15, 1)"});
    }
}

TEST_F(DiagnosticScreen, EveryFifthAnswerShowsTheLatestAndTheAverages) {
    open();
    board.setAnalogValue(8, 5000, 100);
    board.setAnalogValue(14, 3900, 798);
    for (const wchar_t* value : {L"SlowCurrentValue", L"SlowAvgValue", L"FastCurrentValue", L"FastAvgValue",
                                 L"MuxCurrentValue", L"MuxAvgValue"})
        EXPECT_EQ(text(value), L"");
    answer(10, 0.5, -1);
    answer(11, 0.5, -2);
    // Input 6 ("Batt Voltage") reads board channel 14; the sums go on across the change.
    choose(L"Mux7Command");
    EXPECT_EQ(text(L"MuxValue"), L"Batt Voltage");
    answer(12, 0.25, -2);
    const int before = countSent(L"SlowCurrentValue");
    answer(13, 0.25, -2);
    EXPECT_EQ(countSent(L"SlowCurrentValue"), before);
    answer(14, 0.25, -2);
    EXPECT_EQ(text(L"SlowCurrentValue"), L"12");
    EXPECT_EQ(text(L"SlowAvgValue"), L"0.35");
    EXPECT_EQ(text(L"FastCurrentValue"), L"-2");
    EXPECT_EQ(text(L"FastAvgValue"), L"-1");  // -9 / 5, truncated
    EXPECT_EQ(text(L"MuxCurrentValue"), L"798");
    EXPECT_EQ(text(L"MuxAvgValue"), L"518");  // (2 × 100 + 3 × 798) / 5
    // Five new answers for the next values; a record without answers reads 0.
    out.answers.diagnosticReading = {};
    for (int i = 0; i < 5; ++i) manager.sampleReceived();
    EXPECT_EQ(text(L"SlowCurrentValue"), L"0");
    EXPECT_EQ(text(L"SlowAvgValue"), L"0");
    EXPECT_EQ(text(L"MuxAvgValue"), L"798");
}

TEST_F(DiagnosticScreen, LeavingStopsThePoll) {
    open();
    EXPECT_EQ(poll().size(), 1u);
    manager.showScreen(UiManager::InternalScreen);
    EXPECT_TRUE(poll().empty());
}

}  // namespace
