// The simulated analog module, spoken to as the driver speaks to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/LastError.h"
#include "platform/Wait.h"
#include "sim/AnalogModule.h"

namespace {

using sim::AnalogModule;

// A fresh folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lpm-sim-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The whole answer to one command: tag, reply and line end.
std::string ask(AnalogModule& module, std::string_view command) {
    char buffer[1024];
    std::size_t n = 0;
    if (!module.transact(command, buffer, sizeof buffer, n)) return "<no answer>";
    return std::string(buffer, n);
}

std::string readStream(AnalogModule& module, std::size_t capacity = 1024) {
    std::vector<char> buffer(capacity);
    std::size_t n = 0;
    EXPECT_TRUE(module.readStreamData(buffer.data(), capacity, n));
    return std::string(buffer.data(), n);
}

bool ready(AnalogModule& module) { return platform::waitOne(&module.streamingReadyEvent(), 0) == platform::WAIT_OBJECT_0; }

struct Powered : ::testing::Test {
    Powered() {
        module.setPower(true);
        module.setStreaming(true);
    }
    AnalogModule module;
};

TEST_F(Powered, Framing) {
    const struct {
        const char* command;
        const char* answer;
    } cases[] = {
        {"$VE\n", "@*SA1.05\n"},
        {"$VE", "@*SA1.05\n"},  // the boot-loader steps come without a line end
        {"$ve\r\n", "@*SA1.05\n"},
        {"$VE\r", "@*SA1.05\n"},
        {" VE\r", "@?NO DOLLAR\n"},
        {"", "@?NO DOLLAR\n"},
        {"$NOPE 1\n", "@?UNKNOWN COMMAND\n"},
        {"$Bq 0\n", "@?NOT SUPPORTED\n"},
        {"$PL 0\n", "@*\n"},  // a head without pulse lengths
        {"$__EV 7\n", "@?BAD PARAMETER\n"},
        {"$MM x\n", "@?BAD PARAMETER\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(ask(module, c.command), c.answer) << c.command;
}

TEST_F(Powered, AnswersEveryStartUpCommandOfTheThermopile) {
    const struct {
        const char* command;
        const char* answer;
    } dialogue[] = {
        {"$HRDN 1\n", "@*\n"},
        {"$VE\n", "@*SA1.05\n"},
        {"$__EV 2\n", "@*2\n"},
        {"$RR\n", "@*3\n"},
        {"$HRRL\n", "@*A=0 B=1 SA1.05\n"},
        {"$II\n", "@*AM 1234567 R1\n"},
        {"$MA 0\n", "@*1 50Hz 60Hz\n"},
        {"$DS 0\n", "@*10\n"},
        {"$ZQ\n", "@*ZEROING NOT STARTED\n"},
        {"$DC 0\n", "@*15-3-2025 15-3-2035\n"},
        {"$DC 1\n", "@*15-3-2025 15-3-2035\n"},
        {"$HI\n", "@*TH 987654 3A-P         3\n"},
        {"$HT\n", "@*NO\n"},
        {"$RQ 0\n", "@*1.0000\n"},
        {"$CQ 0\n", "@*1.0000 0.9850 1.0000 0.000123\n"},
        {"$MM 0\n", "@*2 2 3\n"},
        {"$GU\n", "@*3\n"},  // auto-ranging a cold head: the 30 mW range
        {"$SI\n", "@*W\n"},
        {"$AW\n", "@*CONTINUOUS 190 20000 1 1064 10.6 532 NONE NONE NONE\n"},
        {"$AQ 0\n", "@*1 NONE 0.5sec 1sec 10sec 1min 1hour\n"},
        {"$ET 0\n", "@*2 LOW MED HIGH\n"},
        {"$EP 0\n", "@*10\n"},
        {"$AR\n", "@*-1 AUTO 30W 3W 300mW 30mW\n"},
        {"$__EV 1\n", "@*1\n"},
        {"$__TS 2\n", "@*2\n"},
    };
    for (const auto& step : dialogue) EXPECT_EQ(ask(module, step.command), step.answer) << step.command;
    EXPECT_EQ(module.eventMode(), 1);
    EXPECT_EQ(module.timestampMode(), 2);
}

TEST_F(Powered, SetsAnswerTheNewStateAndRaiseTheFlagOnTheNextAnswer) {
    EXPECT_EQ(ask(module, "$ET 3\n"), "@*3 LOW MED HIGH\n");
    EXPECT_EQ(module.pendingFlags(), sim::flagSettingChanged);
    EXPECT_EQ(ask(module, "$HC S\n"), "#*\n");
    EXPECT_EQ(ask(module, "$GE\n"), "@*4\n");  // the query itself is not tagged, and clears the flags
    EXPECT_EQ(ask(module, "$GE\n"), "@*0\n");
    EXPECT_EQ(ask(module, "$ET 4\n"), "@?BAD PARAMETER\n");
    EXPECT_EQ(ask(module, "$MM 3\n"), "@*3 2 3\n");
    EXPECT_EQ(ask(module, "$SI\n"), "#*J\n");
    EXPECT_EQ(ask(module, "$MM 5\n"), "#?BAD MODE\n");
    EXPECT_EQ(ask(module, "$GE\n"), "@*4\n");
    EXPECT_EQ(ask(module, "$WN 2\n"), "@*\n");
    EXPECT_EQ(ask(module, "$AR\n"), "#*2 AUTO 30W 3W 300mW 30mW\n");
    EXPECT_EQ(ask(module, "$WN -2\n"), "#?BAD PARAMETER\n");
    EXPECT_EQ(ask(module, "$CQ 2 9500\n"), "#*1.0000 0.9500 1.0000 0.000123\n");
    EXPECT_EQ(ask(module, "$EP 250\n"), "#*250\n");
    EXPECT_EQ(ask(module, "$EP 10001\n"), "#?BAD PARAMETER\n");
}

TEST_F(Powered, StreamsPowerAtTenLinesASecondWhileReadingEventsAreOn) {
    module.setLaserPower(2.0);
    module.advance(1000);
    EXPECT_FALSE(ready(module));  // events only: no readings
    EXPECT_EQ(readStream(module), "");

    ask(module, "$__EV 1\n");
    module.advance(1000);
    EXPECT_TRUE(ready(module));
    EXPECT_FALSE(ready(module));  // auto-reset: signalled on the change only
    const std::string text = readStream(module);
    ASSERT_EQ(text.front(), '@');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
    // Readings rise towards the laser's power: "*1.2345E+00\n".
    std::istringstream lines(text.substr(1));
    std::string line;
    double last = -1;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.front(), '*') << line;
        const double value = std::strtod(line.c_str() + 1, nullptr);
        EXPECT_GT(value, last - 0.05);
        last = value;
    }
    EXPECT_NEAR(last, 2.0 * (1 - std::exp(-2.0 / 0.8)), 0.1);  // two seconds of light
    EXPECT_EQ(readStream(module), "");

    // Time stamps: a 24-bit microsecond count.
    ask(module, "$__TS 2\n");
    module.advance(200);
    const std::string stamped = readStream(module);
    const auto t1 = stamped.find(" T ");
    const auto t2 = stamped.find(" T ", t1 + 1);
    ASSERT_NE(t2, std::string::npos) << stamped;
    const unsigned long first = std::strtoul(stamped.c_str() + t1 + 3, nullptr, 16);
    const unsigned long second = std::strtoul(stamped.c_str() + t2 + 3, nullptr, 16);
    EXPECT_EQ((second - first) & 0xFFFFFF, 100000u);
}

TEST_F(Powered, NoStreamWhileTheDriverDoesNotStream) {
    ask(module, "$__EV 1\n");
    module.setStreaming(false);
    module.advance(500);
    EXPECT_FALSE(ready(module));
    module.setStreaming(true);
    EXPECT_EQ(readStream(module), "");  // lines of that time were dropped
    module.advance(100);
    EXPECT_TRUE(ready(module));
    EXPECT_EQ(readStream(module).substr(0, 2), "@*");
}

TEST_F(Powered, RaisedFlagsHoldTheStreamBackUntilAsked) {
    ask(module, "$__EV 1\n");
    module.advance(300);
    EXPECT_TRUE(ready(module));
    module.raise(sim::flagFilterChanged);
    EXPECT_EQ(readStream(module), "#");  // the tag alone
    EXPECT_EQ(ask(module, "$GE\n"), "@*8\n");
    EXPECT_TRUE(ready(module));  // the held text is announced again
    const std::string text = readStream(module);
    EXPECT_EQ(text.front(), '@');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST_F(Powered, StreamReadsHoldWholeLines) {
    ask(module, "$__EV 1\n");
    module.advance(1000);
    const std::string small = readStream(module, 40);  // 3 lines of 12 bytes fit after the tag
    EXPECT_EQ(small.size(), 37u);
    EXPECT_EQ(small.back(), '\n');
    EXPECT_TRUE(ready(module));  // the rest waits

    // Text longer than a read goes in parts.
    module.injectStreamText(std::string(1500, 'x') + "\n");
    std::string all;
    for (int i = 0; i < 10; ++i) {
        const std::string part = readStream(module);
        if (part.empty()) break;
        EXPECT_LE(part.size(), 1024u);
        all += part.substr(1);
    }
    EXPECT_NE(all.find(std::string(1500, 'x') + "\n"), std::string::npos);
}

TEST_F(Powered, PowerCycleLosesWhatWasNotSaved) {
    ask(module, "$__EV 1\n");
    ask(module, "$ET 1\n");
    ask(module, "$HC S\n");
    ask(module, "$GE\n");
    ask(module, "$AQ 3\n");  // not saved
    ask(module, "$ZE\n");
    module.advance(300);
    module.setPower(false);
    EXPECT_EQ(ask(module, "$VE\n"), "<no answer>");
    EXPECT_EQ(platform::lastError(), platform::ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(readStream(module), "");
    module.setPower(true);
    EXPECT_EQ(module.eventMode(), 2);
    EXPECT_EQ(module.pendingFlags(), 0u);
    EXPECT_EQ(readStream(module), "");
    EXPECT_EQ(ask(module, "$ZQ\n"), "@*ZEROING NOT STARTED\n");
    EXPECT_EQ(ask(module, "$ET 0\n"), "@*1 LOW MED HIGH\n");
    EXPECT_EQ(ask(module, "$AQ 0\n"), "@*1 NONE 0.5sec 1sec 10sec 1min 1hour\n");
    EXPECT_EQ(module.powerLog(), (std::vector<bool>{true, false, true}));
}

TEST_F(Powered, Zeroing) {
    EXPECT_EQ(ask(module, "$ZA\n"), "@*ZEROING NOT STARTED\n");
    EXPECT_EQ(ask(module, "$ZS\n"), "@?NOT COMPLETED\n");
    EXPECT_EQ(ask(module, "$ZE"), "@*ZEROING IN PROGRESS\n");  // host mode sends no line end
    module.advance(2900);
    EXPECT_EQ(ask(module, "$ZQ"), "@*ZEROING IN PROGRESS\n");
    module.advance(100);
    EXPECT_EQ(ask(module, "$ZQ"), "@*ZEROING COMPLETED\n");
    EXPECT_EQ(ask(module, "$ZS"), "@*SAVED\n");
    module.failZeroing(true);
    ask(module, "$ZE");
    module.advance(3000);
    EXPECT_EQ(ask(module, "$ZQ"), "@*ZEROING FAILED\n");
    ask(module, "$ZE");
    EXPECT_EQ(ask(module, "$ZA"), "@*ZEROING ABORTED\n");
    EXPECT_EQ(ask(module, "$ZQ"), "@*ZEROING ABORTED\n");
}

TEST_F(Powered, Faults) {
    module.failNext(2);
    EXPECT_EQ(ask(module, "$VE\n"), "<no answer>");
    EXPECT_EQ(platform::lastError(), platform::ERROR_TIMEOUT);
    EXPECT_EQ(ask(module, "$VE\n"), "<no answer>");
    EXPECT_EQ(ask(module, "$VE\n"), "@*SA1.05\n");

    module.emptyNext(1);
    EXPECT_EQ(ask(module, "$VE\n"), "");
    module.tagNext('!');
    EXPECT_EQ(ask(module, "$GE\n"), "!*0\n");  // a tagged flag answer, for the nesting bound

    module.overrideReply("hi", "?NO CR", 1);
    EXPECT_EQ(ask(module, "$HI\n"), "@?NO CR\n");
    EXPECT_EQ(ask(module, "$HI\n"), "@*TH 987654 3A-P         3\n");
    module.overrideReply("FQ", "*0 NONE");
    EXPECT_EQ(ask(module, "$FQ 0\n"), "@*0 NONE\n");
    EXPECT_EQ(ask(module, "$FQ 0\n"), "@*0 NONE\n");
    module.clearOverrides();
    EXPECT_EQ(ask(module, "$FQ 0\n"), "@?NOT SUPPORTED\n");

    module.setLatency(200);
    const auto start = std::chrono::steady_clock::now();
    ask(module, "$VE\n");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
}

TEST_F(Powered, TranscriptHoldsEveryCommandByteForByte) {
    const std::string binary("$WY\x00\n$\xFF", 8);
    ask(module, "$VE\n");
    ask(module, binary);
    module.setPower(false);
    ask(module, "$II\n");
    EXPECT_EQ(module.transcript(), (std::vector<std::string>{"$VE\n", binary, "$II\n"}));
    EXPECT_EQ(module.streamingLog(), (std::vector<bool>{true}));
}

TEST_F(Powered, PluggingAHeadRaisesSensorChanged) {
    module.unplug();
    EXPECT_EQ(module.pendingFlags(), sim::flagSensorChanged);
    EXPECT_EQ(ask(module, "$GE\n"), "@*1\n");
    EXPECT_EQ(ask(module, "$HI\n"), "@*XX 0              0\n");
    EXPECT_EQ(ask(module, "$AR\n"), "@?NOT SUPPORTED\n");
    EXPECT_FALSE(module.plug("no such head"));
    EXPECT_TRUE(module.plug("thermopile"));
    EXPECT_EQ(ask(module, "$HI\n"), "#*TH 987654 3A-P         3\n");
}

TEST(SimulatedModuleState, SavedSettingsOutliveTheProgram) {
    TempFolder folder;
    AnalogModule::Options options;
    options.stateFile = folder.path() / "analog-module.json";
    {
        AnalogModule module(options);
        module.setPower(true);
        ask(module, "$ET 3\n");
        ask(module, "$WN 1\n");
        ask(module, "$HC S\n");
        ask(module, "$MA 2\n");
        ask(module, "$IC\n");
        ask(module, "$AQ 2\n");  // not saved
    }
    {
        AnalogModule module(options);
        module.setPower(true);
        EXPECT_EQ(ask(module, "$ET 0\n"), "@*3 LOW MED HIGH\n");
        EXPECT_EQ(ask(module, "$AR\n"), "@*1 AUTO 30W 3W 300mW 30mW\n");
        EXPECT_EQ(ask(module, "$MA 0\n"), "@*2 50Hz 60Hz\n");
        EXPECT_EQ(ask(module, "$AQ 0\n"), "@*1 NONE 0.5sec 1sec 10sec 1min 1hour\n");
        module.unplug();
    }
    {
        AnalogModule module(options);
        module.setPower(true);
        EXPECT_EQ(ask(module, "$HT\n"), "@*NO\n");
        EXPECT_EQ(module.head(), "");
    }
    // A damaged file gives the defaults.
    std::ofstream(options.stateFile) << "{ not json";
    AnalogModule module(options);
    module.setPower(true);
    EXPECT_EQ(module.head(), "thermopile");
    EXPECT_EQ(ask(module, "$ET 0\n"), "@*2 LOW MED HIGH\n");
}

TEST(SimulatedModuleTiming, RealTimeStreamsWithoutBeingAdvanced) {
    AnalogModule::Options options;
    options.timing = AnalogModule::Timing::RealTime;
    AnalogModule module(options);
    module.setPower(true);
    module.setStreaming(true);
    ask(module, "$__EV 1\n");
    ASSERT_EQ(platform::waitOne(&module.streamingReadyEvent(), 3000), platform::WAIT_OBJECT_0);
    const std::string text = readStream(module);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text[0], '@');
    EXPECT_EQ(text[1], '*');
}

}  // namespace
