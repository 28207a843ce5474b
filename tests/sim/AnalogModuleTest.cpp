// The simulated analog module, spoken to as the driver speaks to it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <boost/regex.hpp>
#include <sstream>

#include "platform/Debug.h"
#include "platform/LastError.h"
#include "platform/LocalTime.h"
#include "platform/Wait.h"
#include "sim/AnalogModule.h"
#include "tests/sim/SimulatedHead.h"

namespace {

using sim::AnalogModule;
using simtest::ask;
using simtest::readStream;
using simtest::WithHead;

// A fresh folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the unique name over the six X characters, so the pattern has to be a
        // writable string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "lpm-sim-XXXXXX").string();
        // The returned pointer leads into `pattern`, which ends with the constructor; assigning it
        // to a path copies the text in time.
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // With an error_code the removal reports failure instead of throwing, which a destructor
        // must not do. A folder that cannot be removed is left behind without failing the test.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Polls with a timeout of zero, so it never blocks. A successful wait also resets the event: of
// two calls in a row after one signal, the first gives true and the second false. Call it just
// once for each signal expected.
bool ready(AnalogModule& module) { return platform::waitOne(&module.streamingReadyEvent(), 0) == platform::WAIT_OBJECT_0; }

// Gives each test a fresh module with default options, powered first and then streaming. Both
// calls are recorded, so the power log and the streaming log of such a test start with one `true`.
// Events are in mode 2 after power-on, so a test that wants readings must still send "$__EV 1".
struct Powered : ::testing::Test {
    Powered() {
        module.setPower(true);
        module.setStreaming(true);
    }
    AnalogModule module;
};

// All rows run on one module in order, and each expected answer starts with '@'. A row that raised
// a flag would turn the tag of the row after it into '#', so add only commands that change no
// setting, or ask "$GE" in between.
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

// Replays the dialogue step by step on one module, so later answers depend on earlier steps. A
// parameter of 0 asks for the present choice and leaves it alone, which is why no answer here
// carries the '#' of a pending flag.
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
        {"$CQ 0\n", "@*1.0000 1.0000 1.0000 0.000123\n"},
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
    // The dialogue sets the event mode twice, to 2 and later to 1; the last one counts.
    EXPECT_EQ(module.eventMode(), 1);
    EXPECT_EQ(module.timestampMode(), 2);
}

TEST(AnalogModule, OverdueCalibrationsFellDueYesterdayByTheDeviceClock) {
    platform::SystemTime march;
    march.year = 2024;
    march.month = 3;
    march.day = 1;
    // The fake clock is in place before the module exists and outlives it in this scope, so the
    // dates cannot come from the real day. The day before 1 March is 29 February because 2024 is a
    // leap year, which also tests the step across a month's end.
    platform::FakeLocalTime clock(march);
    AnalogModule::Options options;
    options.calibrationOverdue = true;
    AnalogModule module(options);
    module.setPower(true);
    EXPECT_EQ(ask(module, "$DC 0\n"), "@*1-3-2023 29-2-2024\n");
    EXPECT_EQ(ask(module, "$DC 1\n"), "@*1-3-2023 29-2-2024\n");
    EXPECT_EQ(ask(module, "$DC 2\n"), "@?BAD PARAMETER\n");
    // The same query was answered a moment ago. Without a head it is refused, and the refusal
    // still carries the tag of the flag that unplugging raised.
    module.unplug();
    EXPECT_EQ(ask(module, "$DC 1\n"), "#?NOT SUPPORTED\n");  // "#": the head went
}

// The tag of an answer shows the flags that were pending before its command ran. "$ET 3" is
// therefore still answered with '@', though the flag is up right after it, and "$HC S" is the
// first to show '#'. The order of the lines matters throughout.
TEST_F(Powered, SetsAnswerTheNewStateAndRaiseTheFlagOnTheNextAnswer) {
    EXPECT_EQ(ask(module, "$ET 3\n"), "@*3 LOW MED HIGH\n");
    EXPECT_EQ(module.pendingFlags(), sim::flagSettingChanged);
    EXPECT_EQ(ask(module, "$HC S\n"), "#*\n");
    EXPECT_EQ(ask(module, "$GE\n"), "@*4\n");  // the query itself is not tagged, and clears the flags
    EXPECT_EQ(ask(module, "$GE\n"), "@*0\n");
    // A refused set raises no flag: the answer to "$MM 3" on the next line still starts with '@'.
    EXPECT_EQ(ask(module, "$ET 4\n"), "@?BAD PARAMETER\n");
    EXPECT_EQ(ask(module, "$MM 3\n"), "@*3 2 3\n");
    // The unit follows the mode: mode 3 measures energy, so "$SI" gives J and the ranges below are
    // listed in joules. The tag stays '#' on every answer until "$GE" is asked.
    EXPECT_EQ(ask(module, "$SI\n"), "#*J\n");
    EXPECT_EQ(ask(module, "$MM 5\n"), "#?BAD MODE\n");
    EXPECT_EQ(ask(module, "$GE\n"), "@*4\n");
    EXPECT_EQ(ask(module, "$WN 2\n"), "@*\n");
    EXPECT_EQ(ask(module, "$AR\n"), "#*2 AUTO 30J 3J 300mJ 30mJ\n");
    // -2 selects dBm, which this head does not list among its ranges, so it is refused.
    EXPECT_EQ(ask(module, "$WN -2\n"), "#?BAD PARAMETER\n");
    // The second number is the factor in ten-thousandths: 9500 / 10000 gives 0.9500. It lands in
    // the second place of the answer because the first parameter is 2.
    EXPECT_EQ(ask(module, "$CQ 2 9500\n"), "#*1.0000 0.9500 1.0000 0.000123\n");
    EXPECT_EQ(ask(module, "$EP 250\n"), "#*250\n");
    EXPECT_EQ(ask(module, "$EP 10001\n"), "#?BAD PARAMETER\n");
}

TEST_F(Powered, StreamsPowerAtTenLinesASecondWhileReadingEventsAreOn) {
    module.setLaserPower(2.0);
    module.advance(1000);
    // The head has seen a second of light by now, but event mode 2 makes no lines of it. The
    // warming still counts for the expected value further down.
    EXPECT_FALSE(ready(module));  // events only: no readings
    EXPECT_EQ(readStream(module), "");

    ask(module, "$__EV 1\n");
    module.advance(1000);
    EXPECT_TRUE(ready(module));
    EXPECT_FALSE(ready(module));  // auto-reset: signalled on the change only
    const std::string text = readStream(module);
    // One tag stands before the whole read, not before each line, so it is cut off once before the
    // text is split. The assertion comes first because the rest relies on that layout.
    ASSERT_EQ(text.front(), '@');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
    // Readings rise towards the laser's power: "*1.2345E+00\n".
    std::istringstream lines(text.substr(1));
    std::string line;
    // Starts below any reading of a lit head, so that the first comparison passes. Later readings
    // may fall back by up to 0.05, which leaves room for small ripples on the rising curve.
    double last = -1;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.front(), '*') << line;
        const double value = std::strtod(line.c_str() + 1, nullptr);
        EXPECT_GT(value, last - 0.05);
        last = value;
    }
    // The head approaches the laser's 2 W with a time constant of 0.8 s: 2 * (1 - e^-2.5) is about
    // 1.84 W. The exponent takes two seconds and not one, since the silent first second warmed the
    // head too.
    EXPECT_NEAR(last, 2.0 * (1 - std::exp(-2.0 / 0.8)), 0.1);  // two seconds of light
    EXPECT_EQ(readStream(module), "");

    // Time stamps: a 24-bit microsecond count.
    ask(module, "$__TS 2\n");
    // At one line every 100 ms this makes two lines, just enough for one difference between
    // stamps.
    module.advance(200);
    const std::string stamped = readStream(module);
    const auto t1 = stamped.find(" T ");
    const auto t2 = stamped.find(" T ", t1 + 1);
    ASSERT_NE(t2, std::string::npos) << stamped;
    const unsigned long first = std::strtoul(stamped.c_str() + t1 + 3, nullptr, 16);
    const unsigned long second = std::strtoul(stamped.c_str() + t2 + 3, nullptr, 16);
    // The mask keeps the difference right when the 24-bit count wraps between the two lines. For
    // example, 0xFFFFF0 plus 100000 wraps to 0x18690; the unsigned subtraction masked to 24 bits
    // is 100000 again, the 100 ms between lines in microseconds.
    EXPECT_EQ((second - first) & 0xFFFFFF, 100000u);
}

TEST(SimulatedModuleStream, TheFastestRateLosesNoLineOfAClockStep) {
    // The real-time clock steps about every 10 ms: at 100,000 lines a second
    // each step makes a thousand lines, and the buffer must hold them all.
    AnalogModule::Options options;
    options.setStreamRate(100'000);
    AnalogModule module(options);
    module.setPower(true);
    module.setStreaming(true);
    ask(module, "$__EV 1\n");
    std::size_t lines = 0;
    for (int step = 0; step < 10; ++step) {
        // Each pass stands for one late clock step: 10 ms at 100 lines a millisecond makes 1000
        // lines at once, and ten passes make the 10,000 expected below.
        module.advance(10);
        // One read returns only a part of what a step made, so it is repeated until it comes back
        // empty. Draining after each step means that the buffer has to hold one step, not all ten.
        for (std::string text = readStream(module); !text.empty(); text = readStream(module))
            lines += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    EXPECT_EQ(lines, 10'000u);
}

TEST_F(Powered, NoStreamWhileTheDriverDoesNotStream) {
    ask(module, "$__EV 1\n");
    module.setStreaming(false);
    module.advance(500);
    EXPECT_FALSE(ready(module));
    // Switching streaming on again does not bring back the lines of the 500 ms before. Only time
    // that passes from here on makes text, so the next 100 ms give a single line.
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
    // The flag goes up after three lines are already waiting. The read that follows must neither
    // deliver nor drop them.
    module.raise(sim::flagFilterChanged);
    EXPECT_EQ(readStream(module), "#");  // the tag alone
    EXPECT_EQ(ask(module, "$GE\n"), "@*8\n");
    // The earlier check used up the event's signal. Asking "$GE" clears the flag and has to signal
    // the event again, or a driver that waits on it would not learn of the held lines.
    EXPECT_TRUE(ready(module));  // the held text is announced again
    const std::string text = readStream(module);
    EXPECT_EQ(text.front(), '@');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST_F(Powered, StreamReadsHoldWholeLines) {
    ask(module, "$__EV 1\n");
    module.advance(1000);
    // The tag and three lines take 1 + 3 * 12 = 37 bytes. A fourth line would need 49, more than
    // the 40 offered, so the read stops at 37 and does not cut a line in two.
    const std::string small = readStream(module, 40);  // 3 lines of 12 bytes fit after the tag
    EXPECT_EQ(small.size(), 37u);
    EXPECT_EQ(small.back(), '\n');
    EXPECT_TRUE(ready(module));  // the rest waits

    // Text longer than a read goes in parts.
    module.injectStreamText(std::string(1500, 'x') + "\n");
    std::string all;
    // The seven lines left from above come out first, followed by the long one in pieces. The
    // bound of ten reads ends the test even if the stream never ran empty.
    for (int i = 0; i < 10; ++i) {
        const std::string part = readStream(module);
        if (part.empty()) break;
        EXPECT_LE(part.size(), 1024u);
        // Every part has a tag of its own. It must be taken off before joining, or it would sit in
        // the middle of the x's and the search below would fail.
        all += part.substr(1);
    }
    EXPECT_NE(all.find(std::string(1500, 'x') + "\n"), std::string::npos);
}

// Sets up state of each kind before the power goes: a saved setting, one changed after the save, a
// running zeroing, an event mode and queued stream text. Only the saved setting may come back.
// "$HC S" must stand between "$ET 1" and "$AQ 3" for that.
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
    // Without power the error is "not connected"; a powered module that does not answer gives a
    // timeout instead, as the test of the faults shows.
    EXPECT_EQ(platform::lastError(), platform::ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(readStream(module), "");
    module.setPower(true);
    // The event mode is back at its power-on value, although "$__EV 1" was sent before the save.
    EXPECT_EQ(module.eventMode(), 2);
    EXPECT_EQ(module.pendingFlags(), 0u);
    EXPECT_EQ(readStream(module), "");
    EXPECT_EQ(ask(module, "$ZQ\n"), "@*ZEROING NOT STARTED\n");
    EXPECT_EQ(ask(module, "$ET 0\n"), "@*1 LOW MED HIGH\n");
    EXPECT_EQ(ask(module, "$AQ 0\n"), "@*1 NONE 0.5sec 1sec 10sec 1min 1hour\n");
    // The first `true` is the fixture's own power-on.
    EXPECT_EQ(module.powerLog(), (std::vector<bool>{true, false, true}));
}

TEST_F(Powered, Zeroing) {
    EXPECT_EQ(ask(module, "$ZA\n"), "@*ZEROING NOT STARTED\n");
    EXPECT_EQ(ask(module, "$ZS\n"), "@?NOT COMPLETED\n");
    EXPECT_EQ(ask(module, "$ZE"), "@*ZEROING IN PROGRESS\n");  // host mode sends no line end
    // A run takes 3000 ms of module time. The check at 2900 ms still sees it in progress, and the
    // 100 ms after it complete the run.
    module.advance(2900);
    EXPECT_EQ(ask(module, "$ZQ"), "@*ZEROING IN PROGRESS\n");
    module.advance(100);
    EXPECT_EQ(ask(module, "$ZQ"), "@*ZEROING COMPLETED\n");
    EXPECT_EQ(ask(module, "$ZS"), "@*SAVED\n");
    // A failing run takes its full time too: it starts like any other, and the failure shows only
    // when the 3000 ms are over.
    module.failZeroing(true);
    ask(module, "$ZE");
    module.advance(3000);
    EXPECT_EQ(ask(module, "$ZQ"), "@*ZEROING FAILED\n");
    ask(module, "$ZE");
    EXPECT_EQ(ask(module, "$ZA"), "@*ZEROING ABORTED\n");
    // The abort is kept as a state: a later query reports it, and not "not started".
    EXPECT_EQ(ask(module, "$ZQ"), "@*ZEROING ABORTED\n");
}

TEST_F(Powered, Faults) {
    // The count is used up by commands, one each: two go unanswered with a timeout and the third
    // is answered normally.
    module.failNext(2);
    EXPECT_EQ(ask(module, "$VE\n"), "<no answer>");
    EXPECT_EQ(platform::lastError(), platform::ERROR_TIMEOUT);
    EXPECT_EQ(ask(module, "$VE\n"), "<no answer>");
    EXPECT_EQ(ask(module, "$VE\n"), "@*SA1.05\n");

    // An answer of zero length is something other than no answer: `ask` gives an empty string here
    // and "<no answer>" above.
    module.emptyNext(1);
    EXPECT_EQ(ask(module, "$VE\n"), "");
    module.tagNext('!');
    EXPECT_EQ(ask(module, "$GE\n"), "!*0\n");  // a tagged flag answer, for the nesting bound

    // The override is found whatever the case of the command's letters. It holds the body alone;
    // the module adds the tag and the line end. The count of 1 makes it serve one answer, after
    // which the real one returns.
    module.overrideReply("hi", "?NO CR", 1);
    EXPECT_EQ(ask(module, "$HI\n"), "@?NO CR\n");
    EXPECT_EQ(ask(module, "$HI\n"), "@*TH 987654 3A-P         3\n");
    // Without a count the override stays until it is cleared. It also answers for a command that
    // this head does not support, as the refusal after clearing shows.
    module.overrideReply("FQ", "*0 NONE");
    EXPECT_EQ(ask(module, "$FQ 0\n"), "@*0 NONE\n");
    EXPECT_EQ(ask(module, "$FQ 0\n"), "@*0 NONE\n");
    module.clearOverrides();
    EXPECT_EQ(ask(module, "$FQ 0\n"), "@?NOT SUPPORTED\n");

    module.setLatency(200);
    // The latency passes in real time, not on the module's own clock, hence the steady clock. Ten
    // milliseconds of slack allow for the rounding of timers.
    const auto start = std::chrono::steady_clock::now();
    ask(module, "$VE\n");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
}

TEST_F(Powered, TranscriptHoldsEveryCommandByteForByte) {
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // Eight bytes are the seven written ones and the literal's terminating zero, so the command
    // also ends in a zero byte.
    const std::string binary("$WY\x00\n$\xFF", 8);
    ask(module, "$VE\n");
    ask(module, binary);
    module.setPower(false);
    ask(module, "$II\n");
    // The command sent without power is recorded as well: the transcript shows what was sent, not
    // what was answered.
    EXPECT_EQ(module.transcript(), (std::vector<std::string>{"$VE\n", binary, "$II\n"}));
    EXPECT_EQ(module.streamingLog(), (std::vector<bool>{true}));
}

TEST_F(Powered, TheTranscriptKeepsTheLatestCommandsOnly) {
    // The number in each command tells which ones survive. Numbers 0 to recordLimit + 4 are sent;
    // the five oldest fall out, so the record starts at 5.
    for (std::size_t i = 0; i < AnalogModule::recordLimit + 5; ++i) ask(module, "$VE " + std::to_string(i) + "\n");
    const auto transcript = module.transcript();
    // Must stop the test on a mismatch, since front() and back() of an empty list are undefined.
    ASSERT_EQ(transcript.size(), AnalogModule::recordLimit);
    EXPECT_EQ(transcript.front(), "$VE 5\n");
    EXPECT_EQ(transcript.back(), "$VE " + std::to_string(AnalogModule::recordLimit + 4) + "\n");
}

TEST_F(Powered, PluggingAHeadRaisesSensorChanged) {
    module.unplug();
    EXPECT_EQ(module.pendingFlags(), sim::flagSensorChanged);
    EXPECT_EQ(ask(module, "$GE\n"), "@*1\n");
    EXPECT_EQ(ask(module, "$HI\n"), "@*XX 0              0\n");
    EXPECT_EQ(ask(module, "$AR\n"), "@?NOT SUPPORTED\n");
    // An unknown name is refused by the return value, and the real head can be plugged in directly
    // afterwards.
    EXPECT_FALSE(module.plug("no such head"));
    EXPECT_TRUE(module.plug("thermopile"));
    EXPECT_EQ(ask(module, "$HI\n"), "#*TH 987654 3A-P         3\n");
}

// Each block stands for one run of the program. The module has to be destroyed at the end of its
// block before the next one opens the same file, so that nothing but the file carries state
// across.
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
        // Sent after both saving commands, so the second run must show the default 1 again. "$MA
        // 2" came after "$HC S" but is expected to last.
        ask(module, "$AQ 2\n");  // not saved
    }
    {
        AnalogModule module(options);
        module.setPower(true);
        EXPECT_EQ(ask(module, "$ET 0\n"), "@*3 LOW MED HIGH\n");
        EXPECT_EQ(ask(module, "$AR\n"), "@*1 AUTO 30W 3W 300mW 30mW\n");
        EXPECT_EQ(ask(module, "$MA 0\n"), "@*2 50Hz 60Hz\n");
        EXPECT_EQ(ask(module, "$AQ 0\n"), "@*1 NONE 0.5sec 1sec 10sec 1min 1hour\n");
        // No saving command follows, yet the third run starts without a head: the choice of head
        // is stored without being asked for.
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
    // The stream above was a temporary, closed at the end of its statement, so the damaged text is
    // complete on disk before it is read. It also replaced the state without a head, which is why
    // "thermopile" below shows the defaults and not the previous run.
    AnalogModule module(options);
    module.setPower(true);
    EXPECT_EQ(module.head(), "thermopile");
    EXPECT_EQ(ask(module, "$ET 0\n"), "@*2 LOW MED HIGH\n");
}

TEST(SimulatedModuleState, AStateFileThatIsNoFileIsIgnoredOnceAndTheDefaultsStand) {
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        // A piece of the message that the module must write when it ignores the path. It ties each
        // case to its own reason, so that no case passes by being refused for another.
        const wchar_t* why;
    } cases[] = {
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         L"a folder, not a file"},
        // Opening a FIFO for reading would wait for a writer.
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         L"not a regular file"},
        // Sparse: 100 MB that take no room on the disk.
        {"a huge file",
         [](const std::filesystem::path& p) {
             // Readable settings that name a different head stand at the start of the file. Had
             // the module read them despite the size, the head would be the photodiode and the
             // check below would fail.
             std::ofstream(p) << R"({"head": "photodiode"})";
             // Grows the file to 100 * 2^20 bytes; the added part reads as zeros.
             std::filesystem::resize_file(p, 100u << 20);
         },
         L"larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        AnalogModule::Options options;
        options.stateFile = folder.path() / "analog-module.json";
        c.make(options.stateFile);
        // Must be created before the module, because the message about the ignored file appears
        // while the module starts up.
        platform::DebugCapture debug;
        AnalogModule module(options);
        module.setPower(true);
        EXPECT_EQ(module.head(), "thermopile");
        EXPECT_EQ(ask(module, "$HI\n").substr(0, 4), "@*TH");
        EXPECT_TRUE(debug.contains(L"ignored (")) << debug.text();
        EXPECT_TRUE(debug.contains(c.why)) << debug.text();
        // Saving cannot replace a folder: said once, however often it is tried.
        ask(module, "$ET 3\n");
        ask(module, "$HC S\n");
        ask(module, "$HC S\n");
        const auto lines = debug.lines();
        // Counts the lines instead of searching the whole text, as the point is that two failed
        // saves give one message.
        const auto said = std::count_if(lines.begin(), lines.end(), [](const std::wstring& l) {
            return l.find(L"cannot be written") != std::wstring::npos;
        });
        // The conversion to std::string makes this compare the text; two `const char*` would
        // compare addresses. For the FIFO and the huge file no failure to write may be reported.
        EXPECT_EQ(said, std::string(c.what) == "a folder" ? 1 : 0);
    }
}

TEST(SimulatedModuleTiming, RealTimeStreamsWithoutBeingAdvanced) {
    AnalogModule::Options options;
    options.timing = AnalogModule::Timing::RealTime;
    AnalogModule module(options);
    module.setPower(true);
    module.setStreaming(true);
    ask(module, "$__EV 1\n");
    // Lines are due every 100 ms, so 3 s is a wide margin for a busy machine. The wait returns as
    // soon as the event is signalled and normally costs far less.
    ASSERT_EQ(platform::waitOne(&module.streamingReadyEvent(), 3000), platform::WAIT_OBJECT_0);
    const std::string text = readStream(module);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text[0], '@');
    EXPECT_EQ(text[1], '*');
}

// ---- Heads and their readings --------------------------------------------------

bool matches(const std::string& line, const char* pattern) { return boost::regex_match(line, boost::regex(pattern)); }

TEST(SimulatedHeads, IdentificationOfEveryHead) {
    const struct {
        const char* profile;
        const char* hiType;
        const char* ht;
        const char* mm;
        // The leading number is the present choice: -2 is dBm, -1 is AUTO, and from 0 on it counts
        // the ranges from the widest. With "30W 3W 300mW 30mW", 1 means 3 W and 3 means 30 mW.
        const char* ar;
    } heads[] = {
        {"thermopile", "TH", "@*NO\n", "@*2 2 3\n", "@*-1 AUTO 30W 3W 300mW 30mW\n"},
        {"thermopile-position", "TH", "@*BT\n", "@*2 2 5 14\n", "@*-1 AUTO 30W 3W 300mW 30mW\n"},
        {"thermopile-filter", "TH", "@*BC\n", "@*12 12 11\n", "@*-1 AUTO 30W 3W 300mW 30mW\n"},
        {"photodiode", "SI", "@*NO\n", "@*2 2 9 4 10 16\n", "@*-1 dBm AUTO 3mW 300uW 30uW\n"},
        {"photodiode-rm", "SI", "@*RM\n", "@*2 2 11 12 4 10\n", "@*-1 dBm AUTO 3mW 300uW 30uW\n"},
        {"photodiode-lux", "SI", "@*LX\n", "@*7 7 8\n", "@*-1 AUTO 200klx 20klx 2klx 200lx 20lx\n"},
        {"photodiode-lumen", "SI", "@*LM\n", "@*13 13\n", "@*-1 AUTO 20lm 2lm 200mlm\n"},
        {"pyroelectric-frequency", "PY", "@*CP\n", "@*3 3\n", "@*-1 AUTO 20mJ 2mJ 200uJ 20uJ\n"},
        {"pyroelectric", "PY", "@*NO\n", "@*3 3\n", "@*-1 AUTO 20mJ 2mJ 200uJ\n"},
        {"pd-energy", "NJ", "@*NO\n", "@*3 3\n", "@*-1 AUTO 20mJ 2mJ 200uJ\n"},
        {"unsupported", "ZZ", "@*NO\n", "@*3 3\n", "@*-1 AUTO 20mJ 2mJ 200uJ\n"},
    };
    // Makes a new profile without a row here fail. It compares the counts; a misspelt name has to
    // show up in the checks of its row.
    ASSERT_EQ(std::size(heads), sim::headProfiles().size());
    for (const auto& h : heads) {
        WithHead head(h.profile);
        const std::string hi = ask(head.module, "$HI\n");
        // Type, serial number, a name of exactly 12 characters, capability bits.
        EXPECT_TRUE(matches(hi, std::string("@\\*").append(h.hiType).append(" \\d+ .{12} [0-9A-F]+\n").c_str()))
            << h.profile << ": " << hi;
        EXPECT_EQ(ask(head.module, "$HT\n"), h.ht) << h.profile;
        EXPECT_EQ(ask(head.module, "$MM 0\n"), h.mm) << h.profile;
        EXPECT_EQ(ask(head.module, "$AR\n"), h.ar) << h.profile;
    }
    AnalogModule module;
    // Unplugged before power-on here, so the module has to start up without a head and not merely
    // lose one while running.
    module.unplug();
    module.setPower(true);
    EXPECT_EQ(ask(module, "$HI\n"), "@*XX 0              0\n");
}

TEST(SimulatedHeads, SettingsOfTheOtherHeads) {
    WithHead track("thermopile-position");
    EXPECT_EQ(ask(track.module, "$VH\n"), "@*BT1.02\n");
    EXPECT_EQ(ask(track.module, "$BI2\n"), "@*3 0\n");
    EXPECT_EQ(ask(track.module, "$BI5\n"), "@*10.0 10.0\n");
    EXPECT_EQ(ask(track.module, "$QP\n"), "@*X 0.12 Y -0.05\n");
    WithHead plain("thermopile");
    EXPECT_EQ(ask(plain.module, "$QP\n"), "@?NOT SUPPORTED\n");

    WithHead filter("thermopile-filter");
    EXPECT_EQ(ask(filter.module, "$Bq 0\n"), "@*1 OFF ON\n");
    EXPECT_EQ(ask(filter.module, "$Bq 2\n"), "@*2 OFF ON\n");
    // Moving the filter by command raises two flags, since it is both a setting and a filter
    // change.
    EXPECT_EQ(filter.module.pendingFlags(), sim::flagSettingChanged | sim::flagFilterChanged);

    WithHead diode("photodiode");
    EXPECT_EQ(ask(diode.module, "$FQ 0\n"), "@*1 NONE GREEN\n");
    EXPECT_EQ(ask(diode.module, "$AAPC 0\n"), "@*100000\n");
    EXPECT_EQ(ask(diode.module, "$AW\n"), "@*DISCRETE 2 633 1064 532\n");
    EXPECT_EQ(ask(diode.module, "$SI\n"), "@*W\n");
    EXPECT_EQ(ask(diode.module, "$WN -2\n"), "@*\n");  // dBm
    EXPECT_EQ(ask(diode.module, "$AR\n"), "#*-2 dBm AUTO 3mW 300uW 30uW\n");
    ask(diode.module, "$MM 9\n");
    EXPECT_EQ(ask(diode.module, "$SI\n"), "#*w\n");
    // The irradiance mode has no dBm, so the choice of -2 made above cannot stand and falls back
    // to -1, AUTO.
    EXPECT_EQ(ask(diode.module, "$AR\n"), "#*-1 AUTO 3mW/cm^2 300uW/cm^2 30uW/cm^2\n") << "no dBm of an irradiance";
    // Clears the flags of the mode change; otherwise the check after the toggle could not tell
    // which step had raised them.
    ask(diode.module, "$GE\n");
    // Stands for a hand on the filter, with no command sent. The next query has to report the new
    // position by itself.
    diode.module.toggleFilter();
    EXPECT_EQ(diode.module.pendingFlags(), sim::flagSettingChanged | sim::flagFilterChanged);
    EXPECT_EQ(ask(diode.module, "$FQ 0\n"), "#*2 NONE GREEN\n");

    WithHead pyro("pyroelectric-frequency");
    EXPECT_EQ(ask(pyro.module, "$UT 0\n"), "@*550 100 9900\n");
    // 50 lies below the lower limit of 100 and becomes 100. The set is accepted and not refused,
    // and the '#' of the next answer shows that it raised the flag.
    EXPECT_EQ(ask(pyro.module, "$UT 50\n"), "@*100 100 9900\n");  // clamped into the range
    EXPECT_EQ(ask(pyro.module, "$DQ 0\n"), "#*1 OUT IN\n");
    EXPECT_EQ(ask(pyro.module, "$PL 0\n"), "#*1 30ns 1us\n");
    EXPECT_EQ(ask(pyro.module, "$VH\n"), "#*PY1.02\n");
}

TEST(SimulatedHeads, StreamLinesOfEveryMode) {
    const struct {
        const char* profile;
        const char* setup;  // commands before streaming, separated by ';'
        const char* pattern;
    } cases[] = {
        {"thermopile", "", "\\*\\d\\.\\d{4}E[+-]\\d\\d T [0-9A-F]+"},
        {"thermopile", "MM 3", "\\*WAITING T [0-9A-F]+"},  // armed: a continuous laser sends no pulses
        {"thermopile-position", "MM 5",
         "\\*\\d\\.\\d{4}E[+-]\\d\\d F 0 X -?\\d\\.\\d\\d Y -?\\d\\.\\d\\d S \\d\\.\\d\\d T [0-9A-F]+"},
        {"photodiode", "MM 9", "\\*\\d\\.\\d{4}E-0\\d T [0-9A-F]+"},
        {"photodiode", "MM 16", "\\*\\d\\.\\d{4}E-0\\d T [0-9A-F]+"},
        {"photodiode", "MM 4;__XP R", "\\*\\d\\.\\d{4}E[+-]\\d\\d 0 \\d+"},   // sum, pulses, tenths; no time
        {"photodiode", "MM 10;__XP R", "\\*\\d\\.\\d{4}E[+-]\\d\\d \\d+"},    // sum, tenths
        {"photodiode-rm", "MM 12", "\\*\\d\\.\\d{4}E-0\\d T [0-9A-F]+"},
        {"photodiode-lux", "MM 8", "\\*\\d\\.\\d{4}E\\+0\\d T [0-9A-F]+"},
        {"photodiode-lumen", "", "\\*\\d\\.\\d{4}E-01 T [0-9A-F]+"},
        {"pyroelectric-frequency", "", "\\*\\d\\.\\d{4}E-03 FREQ 10\\.0 T [0-9A-F]+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.setup);
        WithHead head(c.profile);
        std::istringstream setup(c.setup);
        // Splits the set-up at the semicolons and adds the '$' and the line end. An empty set-up
        // sends nothing.
        for (std::string command; std::getline(setup, command, ';');) ask(head.module, "$" + command + "\n");
        // A mode change in the set-up raised a flag that would hold the stream back, leaving no
        // lines to match.
        ask(head.module, "$GE\n");
        ask(head.module, "$__TS 2\n");
        head.lines(1000);  // the head settles
        const auto lines = head.lines(1000);
        // Time stamps are on for every case, but the exposure modes must still leave them out. The
        // patterns have to match the whole line, so a stray "T" field would fail there.
        ASSERT_EQ(lines.size(), 10u);
        for (const auto& line : lines) EXPECT_TRUE(matches(line, c.pattern)) << line;
    }
}

TEST(SimulatedHeads, TheBenchPlacesTheBeam) {
    WithHead track("thermopile-position");
    ask(track.module, "$MM 5\n");
    ask(track.module, "$GE\n");
    // Advances the clock by `ms` and returns the last line from its " F " field on. The measured
    // value in front differs from run to run of the stream and would spoil an exact comparison.
    // Pass at least 100 ms, or there may be no line to take.
    const auto fields = [&](std::uint32_t ms) {
        const std::string line = track.lines(ms).back();
        return line.substr(line.find(" F "));
    };
    // It wanders about the centre until it is placed, then stays; without a
    // size it keeps the head's own.
    EXPECT_NE(fields(3000), " F 0 X 1.50 Y -2.25 S 2.10");
    track.module.placeBeam({1.5, -2.25, std::nullopt});
    EXPECT_EQ(fields(200), " F 0 X 1.50 Y -2.25 S 2.10");
    EXPECT_EQ(fields(2000), " F 0 X 1.50 Y -2.25 S 2.10");
    EXPECT_EQ(ask(track.module, "$BT\n"), "@*F 0 X 1.50 Y -2.25 S 2.10\n");
    // Steps of their own in time, off the sensor too.
    const std::uint64_t now = track.module.timeMs();
    // The time is absolute on the module clock. After 500 ms the old place still holds; another
    // 600 ms bring the clock to 1100, past the step at 1000.
    track.module.scheduleBeam(now + 1000, {-14.0, 30.0, 4.5});
    EXPECT_EQ(fields(500), " F 0 X 1.50 Y -2.25 S 2.10");
    EXPECT_EQ(fields(600), " F 0 X -14.00 Y 30.00 S 4.50");
    // No light, no position.
    track.module.setLaserPower(0.0);
    // A thermal head cools slowly, so the dark needs some seconds before the position is given up.
    EXPECT_EQ(fields(10000), " F 80008000 X 0.00 Y 0.00 S 0.00");
}

TEST(SimulatedHeads, TheLightModel) {
    // Pulses: one line per pulse, with its energy; "Pulsed Power" is the
    // energy over the pulse length.
    WithHead track("thermopile-position");
    // 2 mJ at five pulses a second. The second below has ten lines, so five carry a pulse and the
    // others say "*WAITING".
    track.module.setPulsedLaser(2e-3, 5.0);
    ask(track.module, "$MM 14\n");
    ask(track.module, "$GE\n");
    const auto lines = track.lines(1000);
    ASSERT_EQ(lines.size(), 10u);
    int pulses = 0;
    for (const auto& line : lines) {
        if (line == "*WAITING") continue;
        ++pulses;
        // 2 mJ over a pulse length of 10 ms is 0.2 W.
        EXPECT_NEAR(std::strtod(line.c_str() + 1, nullptr), 2e-3 / 0.010, 0.01) << line;
    }
    EXPECT_EQ(pulses, 5);

    // A thermal head rises with its time constant towards the average power.
    WithHead slow("thermopile");
    slow.module.setTimeConstant(4.0);
    slow.module.setPulsedLaser(0.1, 10.0);  // 1 W on average
    // Exactly one time constant: the reading has covered 1 - 1/e of the way, about 0.63 W of the 1
    // W average.
    slow.module.advance(4000);
    EXPECT_NEAR(slow.module.reading(), 1.0 - std::exp(-1.0), 0.01);

    // "Hold" keeps the highest reading.
    WithHead rm("photodiode-rm");
    ask(rm.module, "$MM 11\n");
    ask(rm.module, "$GE\n");
    rm.module.setLaserPower(2e-3);
    rm.lines(500);
    // The light is halved, but no line may drop below 1.9 mW: the 2 mW seen before is held.
    rm.module.setLaserPower(1e-3);
    for (const auto& line : rm.lines(500)) EXPECT_GT(std::strtod(line.c_str() + 1, nullptr), 1.9e-3) << line;

    // Over the range: a photodiode saturates; a fixed range is "Over".
    WithHead diode("photodiode");
    diode.module.setLaserPower(1.0);
    EXPECT_EQ(diode.lines(200), (std::vector<std::string>{"*SAT", "*SAT"}));
    WithHead thermopile("thermopile");
    // Fixes the 30 mW range, far below the head's own light. In AUTO the head would change to a
    // wider range and not report "*Over".
    ask(thermopile.module, "$WN 3\n");
    ask(thermopile.module, "$GE\n");
    EXPECT_EQ(thermopile.lines(3000).back(), "*Over");
    WithHead pyro("pyroelectric-frequency");
    ask(pyro.module, "$WN 2\n");
    ask(pyro.module, "$GE\n");
    EXPECT_EQ(pyro.lines(300).back(), "*ENERGY OVER");

    // The exposure sums run between "R" and "P" and start again at "I".
    WithHead exposure("photodiode");
    ask(exposure.module, "$MM 4\n");
    ask(exposure.module, "$GE\n");
    exposure.module.setPulsedLaser(1e-4, 10.0);
    ask(exposure.module, "$__XP R\n");
    exposure.lines(2000);
    ask(exposure.module, "$__XP P\n");
    // The second after the stop has ten more pulses of light. They must not be added: 20 pulses of
    // 0.1 mJ in two seconds give 2 mJ, a count of 20 and 20 tenths of a second.
    const std::string stopped = exposure.lines(1000).back();
    double sum = 0;
    unsigned count = 0, tenths = 0;
    ASSERT_EQ(std::sscanf(stopped.c_str(), "*%lf %u %u", &sum, &count, &tenths), 3) << stopped;
    EXPECT_NEAR(sum, 2e-3, 1e-4);
    EXPECT_EQ(count, 20u);
    EXPECT_EQ(tenths, 20u);
    ask(exposure.module, "$__XP I\n");
    EXPECT_EQ(exposure.lines(100).back(), "*0.0000E+00 0 0");
}

TEST(SimulatedHeads, AutoRangingReportsARangeChange) {
    AnalogModule::Options options;
    options.reportAutoRange = true;
    WithHead head("thermopile", options);
    ask(head.module, "$GU\n");
    // The reading climbs slowly, so the ranges change one after the other while time passes. Five
    // seconds let it settle, and "$GU" then gives 1.
    head.module.advance(5000);  // 1.5 W: from the 30 mW range up to 3 W
    EXPECT_EQ(head.module.pendingFlags(), sim::flagRangeChanged);
    EXPECT_EQ(ask(head.module, "$GE\n"), "@*2\n");
    EXPECT_EQ(ask(head.module, "$GU\n"), "@*1\n");
    head.module.advance(5000);
    EXPECT_EQ(head.module.pendingFlags(), 0u) << "a steady light keeps its range";
    // 0.1 W fits the 300 mW range, number 2. The '#' on the answer shows that stepping down is
    // reported like stepping up.
    head.module.setLaserPower(0.1);
    head.module.advance(10000);
    EXPECT_EQ(ask(head.module, "$GU\n"), "#*2\n");

    WithHead quiet("thermopile");  // the option off: tests of other things see no flag
    quiet.module.advance(5000);
    EXPECT_EQ(quiet.module.pendingFlags(), 0u);
}

// The range a head reports in AUTO is the one it measures in: a photodiode
// answers the light at once, and any later step is reported.
TEST(SimulatedHeads, AutoRangeReportsTheRangeInUse) {
    const struct {
        const char* profile;
        const char* range;  // the answer to "GU" under the head's own light
    } heads[] = {
        {"photodiode", "@*0\n"},        // 1.2 mW: 3 mW
        {"photodiode-rm", "@*0\n"},     // 1.2 mW: 3 mW
        {"photodiode-lux", "@*3\n"},    // 68 lx: 200 lx
        {"photodiode-lumen", "@*1\n"},  // 0.68 lm: 2 lm
        {"pyroelectric-frequency", "@*0\n"},  // 2.5 mJ: 20 mJ
    };
    for (const auto& h : heads) {
        AnalogModule::Options options;
        options.reportAutoRange = true;
        WithHead head(h.profile, options);
        // Asked before any time has passed: the range must already suit the light, or the second
        // that follows would bring a step and its flag.
        EXPECT_EQ(ask(head.module, "$GU\n"), h.range) << h.profile << ", before the clock moved";
        head.module.advance(1000);
        EXPECT_EQ(head.module.pendingFlags(), 0u) << h.profile << " stays where it said";
    }

    // A range it reported before it saw the light is left with a report.
    AnalogModule::Options options;
    options.reportAutoRange = true;
    WithHead head("photodiode", options);
    // The light is changed while the power is off, so that the head starts in the dark and settles
    // on its most sensitive range, number 2.
    head.module.setPower(false);
    head.module.setLaserPower(0.0);
    head.module.setPower(true);
    // The power cycle put the event mode back, so the readings have to be switched on again.
    ask(head.module, "$__EV 1\n");
    EXPECT_EQ(ask(head.module, "$GU\n"), "@*2\n");
    // 1.2 mW exceeds the 30 uW and the 300 uW range, so the head must go to 3 mW, number 0, and
    // report the change.
    head.module.setLaserPower(1.2e-3);
    head.module.advance(200);
    EXPECT_EQ(head.module.pendingFlags(), sim::flagRangeChanged);
    EXPECT_EQ(ask(head.module, "$GE\n"), "@*2\n");
    EXPECT_EQ(ask(head.module, "$GU\n"), "@*0\n");
}

TEST(SimulatedHeads, AHeadChangeAtRunTime) {
    WithHead head("thermopile");
    ask(head.module, "$GE\n");
    EXPECT_TRUE(head.module.plug("pyroelectric-frequency"));
    EXPECT_EQ(head.module.pendingFlags(), sim::flagSensorChanged);
    EXPECT_EQ(head.lines(200), std::vector<std::string>{}) << "the stream waits for the flag to be asked";
    EXPECT_EQ(ask(head.module, "$GE\n"), "@*1\n");
    EXPECT_EQ(ask(head.module, "$HT\n"), "@*CP\n");
    EXPECT_TRUE(head.module.source().pulsed()) << "the head sees the light of its own kind";
    // From here on the light belongs to the bench. Until then it followed the head, as the pulsed
    // source after the first change shows.
    head.module.setLaserPower(2.0);
    head.module.unplug();
    ask(head.module, "$GE\n");
    EXPECT_TRUE(head.module.plug("thermopile"));
    EXPECT_EQ(head.module.source().powerW, 2.0) << "a light the bench set stays";

    // Changes at times of the module clock: none, then a photodiode.
    ask(head.module, "$GE\n");
    const std::uint64_t now = head.module.timeMs();
    EXPECT_FALSE(head.module.scheduleHead(now + 100, "no such head"));
    // Scheduled in reverse order on purpose: the entry for +500 ms is added last but has to happen
    // first.
    ASSERT_TRUE(head.module.scheduleHead(now + 1000, "photodiode"));
    ASSERT_TRUE(head.module.scheduleHead(now + 500, "none"));
    // The checks fall at 400, 600 and 1100 ms, on either side of the steps at 500 and 1000.
    head.module.advance(400);
    EXPECT_EQ(head.module.pendingFlags(), 0u);
    head.module.advance(200);
    EXPECT_EQ(head.module.pendingFlags(), sim::flagSensorChanged);
    EXPECT_EQ(ask(head.module, "$HI\n").substr(1, 4), "*XX ");
    // Clears the flag of the first change, so that the one seen after the next advance can only
    // come from the photodiode.
    ask(head.module, "$GE\n");
    head.module.advance(500);
    EXPECT_EQ(head.module.pendingFlags(), sim::flagSensorChanged);
    EXPECT_EQ(ask(head.module, "$HI\n").substr(1, 11), "*SI 112233 ");
}

}  // namespace
