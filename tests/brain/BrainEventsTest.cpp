// The Brain's side of the sensor link and the PC link: zeroing states
// against the PC's requests, readings into the log, the event notices of a
// sensor or filter change, the PC's stream text, continuous send and the
// measuring-mode request, and requests at moments they do not fit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/ConfigurationManager.h"
#include "platform/Files.h"
#include "tests/brain/BrainHarness.h"

using braintest::OnSimulator;

namespace {

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The texts of the stream messages the PC link was given so far.
std::vector<std::string> pcStream(OnSimulator& s, std::size_t atLeast = 0) {
    std::vector<std::string> texts;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The body runs once even when atLeast is 0, so an empty result shows that nothing was there
    // at that moment. With a count it polls against the real clock for up to five seconds, because
    // the fake one stands still here. Messages of other kinds are taken too and dropped.
    do {
        for (auto& m : s.brain->pcCommsManager().module().takeKeptMessages())
            if (auto* stream = dynamic_cast<ToPcCommsModule::Stream*>(m.get())) texts.push_back(stream->text);
    } while (texts.size() < atLeast && std::chrono::steady_clock::now() < deadline);
    return texts;
}

AmReading readingOf(double value, std::uint32_t status, std::uint64_t timeUs) {
    AmReading r;
    r.time = timeUs;
    r.value = value;
    r.status = status;
    return r;
}

// The status still gives the file's name after the run has stopped. A file that cannot be read
// becomes "<missing>", which shows in the messages of failed searches.
std::string fileText(OnSimulator& s) {
    return platform::readWholeFile(s.brain->log().status().fileName).value_or("<missing>");
}

}  // namespace

TEST(BrainEvents, ZeroingStatesAgainstThePcRequests) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    enum Op { start, abort, save, finished };
    struct Case {
        std::uint32_t state;
        Op op;
        std::uint32_t result;  // 1/0 for start
        std::uint32_t after;
        const char* command;  // sent to the module, or ""
    };
    // Each row is one state with one request. Start works from every state but 1, where zeroing
    // already runs; abort changes only state 1, and save only state 4, a completed zeroing. For
    // abort, save and finished the result is the state afterwards: saving in state 4 sends ZS and
    // returns 3. The refused requests leave the state alone and send nothing.
    const Case cases[] = {
        {0, start, 1, 1, "ZE"}, {1, start, 0, 1, ""},   {2, start, 1, 1, "ZE"}, {3, start, 1, 1, "ZE"},
        {4, start, 1, 1, "ZE"}, {5, start, 1, 1, "ZE"}, {0, abort, 0, 0, ""},   {1, abort, 2, 2, "ZA"},
        {2, abort, 2, 2, ""},   {3, abort, 3, 3, ""},   {4, abort, 4, 4, ""},   {5, abort, 5, 5, ""},
        {0, save, 0, 0, ""},    {1, save, 1, 1, ""},    {2, save, 2, 2, ""},    {3, save, 3, 3, ""},
        {4, save, 3, 3, "ZS"},  {5, save, 5, 5, ""},    {0, finished, 0, 0, ""}, {4, finished, 4, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " op " << c.op);
        s.brain->resetState();
        braintest::reachZeroState(*s.brain, c.state);
        ASSERT_EQ(s.brain->zeroState(), c.state);
        // Reaching the state sent commands of its own, such as the ZE of a start. They are dropped
        // here so that only the request under test is compared.
        s.received();
        std::uint32_t result = 0;
        switch (c.op) {
        case start: result = s.brain->zeroStarted() ? 1 : 0; break;
        case abort: result = s.brain->zeroAborted(); break;
        case save: result = s.brain->zeroSaved(); break;
        case finished: result = s.brain->zeroFinished(); break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(s.brain->zeroState(), c.after);
        std::vector<std::string> sent = s.received();
        std::erase_if(sent, [](const std::string& t) { return t.rfind("Z", 0) != 0; });
        const std::vector<std::string> expected =
            *c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{};
        EXPECT_EQ(sent, expected);
        if (c.op == start && c.result) {
            EXPECT_EQ(s.brain->uiManager().currentScreen(), UiManager::ZeroingScreen);
        }
    }
    // The zeroing screen's own guard: nothing to abort once the zeroing completed.
    s.brain->resetState();
    s.brain->startZeroing();
    s.brain->zeroingCompleted();
    s.received();
    s.brain->abortZeroingIfRunning();
    EXPECT_EQ(s.brain->zeroState(), ZeroState::Completed);
    EXPECT_TRUE(s.received().empty());
}

TEST(BrainEvents, TheLogGetsTheReadingsOfItsStatusesWithTheChainsValues) {
    OnSimulator s("thermopile");
    std::filesystem::create_directories(s.data.path() / "removable-disk");
    ASSERT_TRUE(s.measuring());
    s.calculations().function().setScaleFactor(2.0);
    std::wstring next;
    ASSERT_TRUE(s.brain->nextLogFileName(next));
    EXPECT_EQ(next, L"\\Removable Disk\\Log Files\\987654_01.txt");
    ASSERT_TRUE(s.brain->startLogging());
    EXPECT_EQ(s.brain->log().status().fileName, next);

    // Twelve readings, one for each status from 0 to 11, a millisecond apart. Statuses 6, 7 and 8
    // are not recorded, which leaves nine lines, and the reading sent after the chain is gone
    // makes ten.
    std::uint64_t t = 1'000'000;
    for (std::uint32_t status = 0; status <= 11; ++status) s.brain->trackReceived(readingOf(1e-3, status, t += 1000));
    // Without a chain the log still gets the reading as measured.
    s.brain->stopMeasurement();
    s.brain->trackReceived(readingOf(5e-3, 0, t += 1000));
    // The collected readings go to the writer on a timer, and until() alone does not move the fake
    // clock.
    s.run(100);
    // The wait asks for 8 and not 10, because a timed-out reading is logged but not counted. The
    // stop that follows waits for the writer, so the file is complete when it is read.
    ASSERT_TRUE(s.until([&] {
        const CChannelsLog::Status st = s.brain->log().status();
        return st.statistics.count + st.statistics.overrangeCount >= 8;
    }));
    s.brain->stopLogging(CChannelsLog::stopByUser);
    const std::string text = fileText(s);
    EXPECT_NE(text.find(";Functions:Scale factor:2.000e+00\r\n"), std::string::npos) << text;
    // The header has the module's settings as they stood.
    EXPECT_NE(text.find(";Settings:Measuring:Power\r\n;Settings:Range:AUTO\r\n;Settings:Laser:"), std::string::npos)
        << text;
    // The cut is at the end of the column titles, so the first line break belongs to them; the
    // count below takes off that one.
    const auto begin = text.find(" F(A)      \t\r\n");
    ASSERT_NE(begin, std::string::npos) << text;
    const std::string lines = text.substr(begin);
    // Nine statuses are logged: values, out of range and timed out, and the missed one.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n') - 1, 10) << lines;
    EXPECT_NE(lines.find("\t 1.000e-03 \t 2.000e-03 \t\r\n"), std::string::npos) << lines;
    // The chain doubled 1e-3 to 2e-3 in the function column, but none was there for this reading,
    // so both columns show 5e-3.
    EXPECT_NE(lines.find("\t 5.000e-03 \t 5.000e-03 \t\r\n"), std::string::npos) << lines;
}

TEST(BrainEvents, ARestartWhileLoggingKeepsTheRun) {
    OnSimulator s("thermopile");
    std::filesystem::create_directories(s.data.path() / "removable-disk");
    ASSERT_TRUE(s.measuring());
    ASSERT_TRUE(s.brain->startLogging());
    const std::wstring name = s.brain->log().status().fileName;
    s.brain->trackReceived(readingOf(1e-3, 0, 1'000'000));
    s.run(100);
    ASSERT_TRUE(s.until([&] { return s.brain->log().status().statistics.count == 1; }));
    // The restart has to end the run as a normal stop does: the file stays and its statistics are
    // filled in.
    s.brain->RestartApplication();
    EXPECT_FALSE(s.brain->log().isLogging());
    ASSERT_TRUE(platform::pathExists(name));
    const std::string text = platform::readWholeFile(name).value_or("");
    EXPECT_NE(text.find(";Total:1 "), std::string::npos) << text;
    // The logging screen's exit after that changes nothing.
    s.brain->stopLogging(CChannelsLog::stopDiscard);
    // A discard deletes the file of a running log; here the run has already ended, so the file
    // must stay.
    EXPECT_TRUE(platform::pathExists(name));
}

TEST(BrainEvents, ASensorChangeNoticesThePcUntilItAsks) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    s.brain->pcCommsManager().module().keepMessages(true);
    s.brain->pcCommsManager().setStreaming(true);
    ASSERT_TRUE(s.simulator->plug("photodiode"));
    // The main loop runs here with the fake clock still, so the repeat interval is counted in full
    // from this point.
    ASSERT_TRUE(s.until([&] { return s.brain->amManager().headType() == DeviceCommand::headPhotodiode; }));
    EXPECT_TRUE(s.brain->pcCommsManager().isStreaming());
    EXPECT_EQ(pcStream(s, 1), std::vector<std::string>{"*EVENT\n"});
    // The notice repeats every 1000 ms: nothing after 999, the next at the 1000th.
    s.run(999);
    EXPECT_TRUE(pcStream(s).empty());
    s.run(1);
    EXPECT_EQ(pcStream(s, 1), std::vector<std::string>{"*EVENT\n"});
    s.run(1000);
    EXPECT_EQ(pcStream(s, 1).size(), 1u);
    // Taking the text is how the PC answers the notice: it clears the text, so a second call
    // returns an empty one, and it ends the repeats, as the three silent seconds below show.
    EXPECT_EQ(s.brain->takeEventText(), "SENSOR CHANGED");
    EXPECT_EQ(s.brain->takeEventText(), "");
    s.run(3000);
    EXPECT_TRUE(pcStream(s).empty());
}

TEST(BrainEvents, AFilterChangeIsNoticedAsSuch) {
    OnSimulator s("thermopile-filter");
    ASSERT_TRUE(s.measuring());
    s.brain->pcCommsManager().module().keepMessages(true);
    s.simulator->toggleFilter();
    ASSERT_TRUE(s.until([&] { return s.capture.contains(L"filter changed"); }));
    // Nothing goes to a PC that does not stream, but the text waits for it.
    s.run(2000);
    EXPECT_TRUE(pcStream(s).empty());
    EXPECT_EQ(s.brain->takeEventText(), "FILTER CHANGED");
    EXPECT_EQ(s.brain->takeEventText(), "");
}

TEST(BrainEvents, StreamTextForThePc) {
    OnSimulator s("photodiode");
    ASSERT_TRUE(s.measuring());
    s.brain->pcCommsManager().module().keepMessages(true);
    // The request came over USB, and no PC is attached there.
    s.brain->pcStreamData("*1.0E-3\n");
    EXPECT_TRUE(pcStream(s).empty());
    s.brain->usbConnectionChanged(true);
    for (int i = 0; i < 100; ++i) s.brain->pcStreamData("*1.0E-3\n");
    EXPECT_EQ(pcStream(s, 100).size(), 100u);
    const auto lines = s.capture.lines();
    // The memory line is written once for the whole burst, not for each text. Position 8 means
    // that eight characters stand before it in the debug line.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::wstring& l) { return l.find(L" Available Memory: 0x") == 8; }),
              1);

    std::filesystem::create_directories(s.data.path() / "removable-disk");
    ASSERT_TRUE(s.brain->startLogging());
    s.brain->pcStreamData("*1.0E-3\n");
    EXPECT_TRUE(pcStream(s).empty());
}

TEST(BrainEvents, ContinuousSendRunsAnExposureOnlyInTheExposureModes) {
    OnSimulator s("photodiode");
    ASSERT_TRUE(s.measuring());
    s.received();
    s.brain->setContinuousSend(true);
    EXPECT_FALSE(s.brain->pcExposureRunning());
    auto sent = s.received();
    EXPECT_FALSE(std::any_of(sent.begin(), sent.end(), [](const std::string& t) { return t.find("XP") != t.npos; }));
    s.brain->setContinuousSend(false);

    s.brain->settings().measuringMode->selectMode(4);
    // Both conditions are needed: the module has to be in mode 4, and the chain has to be there
    // before the exposure starts.
    ASSERT_TRUE(s.until([&] { return s.brain->amManager().measuringMode() == 4 && s.brain->calculations(); }));
    s.received();
    s.brain->setContinuousSend(true);
    EXPECT_TRUE(s.brain->pcExposureRunning());
    EXPECT_TRUE(s.brain->calculations());
    sent = s.received();
    ASSERT_GE(sent.size(), 2u) << testing::PrintToString(sent);
    EXPECT_EQ(sent[0], "__XP I");
    EXPECT_EQ(sent[1], "__XP R");
    // A USB detach ends it, when the PC's request came that way.
    s.brain->usbConnectionChanged(false);
    EXPECT_FALSE(s.brain->pcExposureRunning());
    EXPECT_TRUE(contains(s.received(), "__XP P"));
}

TEST(BrainEvents, ThePcsMeasuringModeRequest) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    const PcRequestOrigin rs232{CommDirectRs232, 0};
    UiManager& ui = s.brain->uiManager();
    ASSERT_EQ(ui.currentScreen(), UiManager::MeasurementScreen);
    // Zero asks for the mode without choosing one, and 2 comes back at once.
    EXPECT_EQ(s.brain->reportMeasuringMode(0, 0, rs232), 2);
    s.received();
    // An empty result comes with a command to the module, here MM 3; a number is the answer
    // itself.
    EXPECT_EQ(s.brain->reportMeasuringMode(3, 3, rs232), std::nullopt);
    EXPECT_TRUE(contains(s.received(), "MM 3"));
    EXPECT_EQ(ui.currentScreen(), UiManager::MeasurementScreen);
    // Mode 1 is answered at once and puts up the setup screen, from where a later query still
    // reports 1.
    EXPECT_EQ(s.brain->reportMeasuringMode(1, 1, rs232), 1);
    EXPECT_EQ(ui.currentScreen(), UiManager::SetupScreen);
    // Off the measurement screen.
    EXPECT_EQ(s.brain->reportMeasuringMode(0, 0, rs232), 1);
    EXPECT_EQ(s.brain->reportMeasuringMode(1, 1, rs232), 1);
    EXPECT_EQ(ui.currentScreen(), UiManager::SetupScreen);
    EXPECT_EQ(s.brain->reportMeasuringMode(2, 2, rs232), std::nullopt);
    EXPECT_EQ(ui.currentScreen(), UiManager::MeasurementScreen);
    EXPECT_TRUE(s.brain->calculations());
}

TEST(BrainEvents, RequestsWithoutARunningMeasurementChangeNothing) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    // With false as its last argument the counting screen starts no measurement on entry, and the
    // chain of the screen before it is gone, so the events below meet a null calculations().
    s.brain->uiManager().setState(
        std::make_unique<braintest::CountingScreen>(s.brain->uiManager(), s.counts, false));
    ASSERT_FALSE(s.brain->calculations());
    s.brain->trackReceived(readingOf(1.0, 0, 1));
    s.brain->readingReceived(AmExposureRecord{});
    s.brain->queriedReadingReceived(1.0, false);
    s.brain->rangeChanged();
    s.brain->settingsReloaded(true, -1);
    EXPECT_FALSE(s.brain->calculations());
    // Of the events above only the reloaded settings reach the screen; a sample or reading needs a
    // chain.
    EXPECT_EQ(s.counts.settings, 1);
    EXPECT_EQ(s.counts.samples + s.counts.readings, 0);
    s.brain->stopExposure();
    s.brain->resetExposure();
    s.brain->setContinuousSend(false);
    EXPECT_FALSE(s.brain->calculations());

    // A chain whose readings are not in dBm has no dB offset to clear.
    s.brain->startMeasurement(1);
    ASSERT_TRUE(s.brain->calculations());
    s.calculations().clearDbOffset();
    // NaN stands for no offset, and since it does not equal even itself, the check has to be
    // isnan.
    EXPECT_TRUE(std::isnan(s.calculations().function().dbOffset()));
}

TEST(BrainEvents, AHeadWithoutSettingsStreamsWithoutAChain) {
    OnSimulator s("pyroelectric");
    // This head gets no chain, so measuring() would run into its time-out; the setup screen is the
    // sign that the head has been handled.
    ASSERT_TRUE(s.until([&] { return s.brain->uiManager().currentScreen() == UiManager::SetupScreen; }));
    s.brain->startMeasurement(1);
    s.brain->startExposure();
    EXPECT_FALSE(s.brain->calculations());
    EXPECT_FALSE(s.brain->startLogging());
    std::wstring name = L"x";
    EXPECT_FALSE(s.brain->nextLogFileName(name));
}

TEST(BrainEvents, QueriedReadingsAndOtherEventsReachTheScreen) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    s.showCountingScreen();
    s.brain->queriedReadingReceived(0.75, false);
    EXPECT_EQ(s.calculations().function().latestSample().rawValue, 0.75);
    // With the flag set the sample's value is infinity and not the 9.0 passed in.
    s.brain->queriedReadingReceived(9.0, true);
    EXPECT_EQ(s.calculations().function().latestSample().value, std::numeric_limits<double>::infinity());
    const int samples = s.counts.samples;
    s.brain->adValueReceived(FromAmModule::AdResponse(DeviceCommand::IntResult{1234}));
    EXPECT_EQ(s.counts.samples, samples + 1);
    s.brain->firmwareError();
    s.brain->firmwareUpgradeStarted();
    EXPECT_EQ(s.counts.messages, (std::vector<std::wstring>{L"Firmware error.\nPlease contact your Distributor.",
                                                            L"Upgrading device firmware."}));
    s.brain->powerStatusChanged();
    EXPECT_EQ(s.counts.power, 1);
}
