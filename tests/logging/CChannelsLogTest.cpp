/*
 * Runs CChannelsLog against a log file in a temporary folder and compares the file's text with the
 * status the logger reports. Readings are collected by postReading, handed over by sendBatch and
 * written by a writer that works alongside the test, so the tests wait for a count, a flag or the
 * file before they go on. The logger's time is a fake tick moved by hand, while those waits run on
 * the real clock. Disk space, write faults, stalled writes and a pulled drive are simulated to
 * check how a run ends and what its file then holds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "logging/CChannelsLog.h"
#include "core/Clock.h"
#include "core/ConfigurationManager.h"
#include "platform/FakeBoard.h"
#include "platform/Files.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/Tick.h"
#include "support/LpmProcess.h"
#include "tests/logging/LogTestData.h"
#include "tests/logging/LogFileLines.h"

namespace {

// The Brain's timer service, reduced to what the logger starts and stops.
class FakeTimers : public TimerInterface {
public:
    // Keeps what the logger asked for. Nothing here ever fires by itself; a test calls the
    // callback when the timer should go off.
    struct Entry {
        std::function<void()> callback;
        std::uint32_t delayMs;
        bool periodic;
    };
    void startTimer(std::uint64_t id, std::function<void()> callback, std::uint32_t delayMs, bool periodic,
                    bool) override {
        // Starting an id again replaces its entry, so the size of the map is the number of timers
        // running.
        timers[id] = {std::move(callback), delayMs, periodic};
    }
    // Erasing an id that is not there does nothing, so stopping twice is harmless.
    void stopTimer(std::uint64_t id) override { timers.erase(id); }
    std::map<std::uint64_t, Entry> timers;
};

// The 500 milliseconds matter: a first reading 250 ms later has to appear as 12:30:15.750000 in
// the file.
platform::SystemTime noonOfMay3() { return logtest::localTimeAt(3, 5, 2024, 12, 30, 15, 500); }

// The path as the logger sees it. On disk the file lies under removable-disk in the temporary
// folder, which is the path the tests use when they delete or rename it directly.
const std::wstring fileName = L"\\Removable Disk\\Log Files\\123456_01.txt";

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first, because the device paths used from here on are resolved below this
        // folder.
        platform::setDataFolder(m_data.path());
        std::filesystem::create_directories(m_data.path() / "removable-disk");
        ASSERT_EQ(LogFile::logFolder(), L"\\Removable Disk\\Log Files");
        // Bounds how long stop may wait for the writer. It is generous here, so that an ordinary
        // stop returns with the file finished.
        log.setStopTimeoutMs(3000);
    }
    void TearDown() override {
        // These switches are static and would carry over into the next test if an assertion ended
        // this one early. TearDown also runs before the members are destroyed, so a stalled writer
        // is released before the logger goes away.
        platform::File::failWrites(false);
        platform::File::stallWrites(false);
    }

    static LogFileInfo info() {
        LogFileInfo i;
        i.firstTitleFlag = false;
        i.secondTitleFlag = true;
        i.fileName = fileName;
        i.notes = L"Vantorel log file.";
        i.header = LogFile::composeLogHeader(logtest::thermopileHeader(), noonOfMay3());
        return i;
    }
    // By default a run ends only by hand and stores every reading. The duration of 60 seconds
    // comes into play with stopAfterDuration.
    static LogSettings settings(std::uint32_t stop = LogSettings::stopManually, std::uint32_t points = 0) {
        LogSettings s;
        s.stopMode = stop;
        s.numberOfReadings = points;
        s.storeAllReadings = 1;
        s.duration = 60;
        return s;
    }
    bool open(const LogSettings& s = settings()) { return log.open(info(), s, 0, L"W"); }

    // A reading `ms` after the file was opened.
    AmReading reading(std::uint64_t ms, double value, std::uint32_t status = 0) {
        // Reading times are in microseconds, hence the factor of 1000.
        return logtest::readingAt(m_openClock + ms * 1000, value, status);
    }
    void post(std::initializer_list<AmReading> readings) {
        for (const AmReading& r : readings) log.postReading(r);
        log.sendBatch();
    }
    // Polls every 2 ms for up to ten real seconds. The fake tick cannot serve as the limit, since
    // it stands still while the test waits. A false result means the limit was reached.
    bool waitFor(const std::function<bool(const CChannelsLog::Status&)>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (done(log.status())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool waitForCount(std::uint64_t count) {
        return waitFor([count](const CChannelsLog::Status& s) {
            // Over-range readings are counted apart from the others, so only the sum tells how
            // many were handled. The comparison is exact: a count that jumps past the target runs
            // into the time limit.
            return s.statistics.count + s.statistics.overrangeCount == count;
        });
    }
    // The placeholder text turns a missing file into a readable mismatch instead of an exception.
    std::string file() { return platform::readWholeFile(fileName).value_or("<missing>"); }
    bool fileExists() { return platform::pathExists(fileName); }
    // Posts `n` readings 10 ms apart, from the `first`th on, in one batch.
    void postRun(int first, int n) {
        // Reading i has the value i + 1 in thousandths, so the largest value in a file tells which
        // reading was the last one counted.
        for (int i = first; i < first + n; ++i) log.postReading(reading(10 * i, 1e-3 * (i + 1)));
        log.sendBatch();
    }
    bool waitUntilDone() {
        return waitFor([](const CChannelsLog::Status& s) { return s.done; });
    }

    lpmtest::TempFolder m_data;
    platform::FakeTick tick{50'000};
    platform::FakeLocalTime localTime{noonOfMay3()};
    platform::FakeBoard board;
    std::uint64_t m_openClock = Clock().microseconds();
    FakeTimers timers;
    // Declared last, so it is built after the timers it refers to and destroyed first, while the
    // timers, the fake clocks and the folder still exist.
    CChannelsLog log{timers};
};

// The whole file of a short run, byte for byte.
const char* const goldenHeader =
    ";PC Software:Plendix compatible log file\r\n"
    "! ******* Warning: Do not modify this file. Changes may prevent   ********\r\n"
    "! ******* the Plendix Log reader from opening the file correctly. ********\r\n"
    ";Logged:03/05/2024 at 12:30:15\r\n"
    ";File Version:5\r\n"
    ";Graph Mode:Split\r\n"
    ";Notes:Vantorel log file.                                          \r\n"
    "\r\n"
    ";Channel A:Vantorel Thermopile L30A (s/n:123456) VT (s/n:4711)\r\n"
    "\r\n"
    "\r\n"
    ";Channel A:Details\r\n"
    ";Name:L30A\r\n"
    ";Units:W\r\n"
    ";Settings:Measuring:Power\r\n"
    ";Settings:Range:30W\r\n"
    "\r\n"
    ";Channel A:Statistics\r\n";

// Every value is padded with spaces to a fixed width, so the final statistics can overwrite this
// block without moving the readings behind it.
const char* const goldenPlaceholder =
    ";Min:W                   \r\n"
    ";Max:W                   \r\n"
    ";Average:W                   \r\n"
    ";Std.Dev.:0.000W              \r\n"
    ";Overrange:0                   \r\n"
    ";Total:0                   \r\n"
    ";Duration:000:00:00           \r\n";

// From 1, 2 and 3 mW: the deviation of 1.000 divides by n - 1, where dividing by n would give
// 0.816. Total includes the over-range reading, and the duration is the 3 seconds the tick
// advanced, not the 2.25 between the readings.
const char* const goldenFinal =
    ";Min:1.000mW             \r\n"
    ";Max:3.000mW             \r\n"
    ";Average:2.000mW             \r\n"
    ";Std.Dev.:1.000mW             \r\n"
    ";Overrange:1                   \r\n"
    ";Total:4                   \r\n"
    ";Duration:000:00:03           \r\n";

// Time stamps count from the first reading, not from the opening: the one at 1000.250 ms less the
// first at 250 ms gives 0.750250.
const char* const goldenData =
    ";--------------------\r\n"
    "\r\n"
    "\r\n"
    ";First Pulse Arrived : 03/05/2024 at 12:30:15.750000\r\n"
    "    Timestamp    \t Channel A \t\r\n"
    "         0.000000\t 1.000e-03 \t\r\n"
    "         0.750250\t 2.000e-03 \t\r\n"
    "         1.000000\t  Over       \t\r\n"
    "         2.250000\t 3.000e-03 \t\r\n";

}  // namespace

TEST_F(LogTest, GoldenFileWithItsFinalStatisticsInPlace) {
    ASSERT_TRUE(open());
    EXPECT_TRUE(log.isLogging());
    // The whole top of the file, with the padded statistics, is on the drive before any reading
    // arrives.
    EXPECT_EQ(file(), std::string(goldenHeader) + goldenPlaceholder + ";--------------------\r\n\r\n\r\n");
    AmReading second = reading(1000, 2e-3);
    second.time += 250;  // microseconds below the millisecond reach the time stamp
    // Status 2 marks a reading as over range: it is written as "Over" and its value of 0 stays out
    // of the minimum and the average.
    post({reading(250, 1e-3), second, reading(1250, 0, 2)});
    post({reading(2500, 3e-3)});
    // Waits for three readings in range and one over range before the tick moves on, so that all
    // of them fall before the 3 seconds.
    ASSERT_TRUE(waitForCount(4));
    tick.advance(3000);
    log.stop(CChannelsLog::stopByUser);
    EXPECT_FALSE(log.isLogging());
    EXPECT_EQ(file(), std::string(goldenHeader) + goldenFinal + goldenData);
    EXPECT_EQ(std::string(goldenPlaceholder).size(), std::string(goldenFinal).size());

    const CChannelsLog::Status s = log.status();
    EXPECT_TRUE(s.done);
    EXPECT_EQ(s.state, CChannelsLog::idle);
    EXPECT_EQ(s.fileName, fileName);
    EXPECT_EQ(s.statistics.count, 3u);
    EXPECT_EQ(s.statistics.overrangeCount, 1u);
    EXPECT_EQ(s.writeFailed, 0u);
}

TEST_F(LogTest, OpenStatusBatchTimerAndOneRunAtATime) {
    ASSERT_TRUE(open(settings(LogSettings::stopAfterDuration)));
    CChannelsLog::Status s = log.status();
    EXPECT_FALSE(s.done);
    EXPECT_EQ(s.state, CChannelsLog::logging);
    EXPECT_EQ(s.remainingSeconds, 60);
    EXPECT_EQ(s.fileName, fileName);
    // A second open during a run is refused, and the checks below show that the first run goes on
    // undisturbed.
    EXPECT_FALSE(open());

    // The batch timer posts every 100 ms.
    ASSERT_EQ(timers.timers.size(), 1u);
    const FakeTimers::Entry batch = timers.timers.begin()->second;
    EXPECT_EQ(batch.delayMs, 100u);
    EXPECT_TRUE(batch.periodic);
    log.postReading(reading(0, 1));
    tick.advance(10'000);
    log.postReading(reading(10'000, 1));
    // Stands for the timer going off; without it the two readings would stay collected and the
    // count would not move.
    batch.callback();
    ASSERT_TRUE(waitForCount(2));
    s = log.status();
    // Elapsed time is in microseconds. Ten of 60 seconds leave 50, and 16.7 percent is cut to 16.
    EXPECT_EQ(s.elapsed, 10'000'000u);
    EXPECT_EQ(s.remainingSeconds, 50);
    EXPECT_EQ(s.percent, 16u);

    log.stop(CChannelsLog::stopByUser);
    EXPECT_TRUE(timers.timers.empty());
    log.postReading(reading(11'000, 1));  // not logging: dropped
    ASSERT_TRUE(open());
    // Zero shows that neither the statistics of the first run nor the reading posted after its
    // stop reached the new one.
    EXPECT_EQ(log.status().statistics.count, 0u);
}

TEST_F(LogTest, DiscardingLeavesNoFile) {
    ASSERT_TRUE(open());
    post({reading(0, 1), reading(10, 2)});
    ASSERT_TRUE(waitForCount(2));
    log.postReading(reading(20, 3));  // still pending at the stop: never written
    log.stop(CChannelsLog::stopDiscard);
    EXPECT_FALSE(fileExists());
    // The status keeps the count of the discarded run although its file is gone.
    EXPECT_EQ(log.status().statistics.count, 2u);
}

TEST_F(LogTest, TheStopConditionEndsTheRunAndTheStatisticsKeepTheirPlace) {
    ASSERT_TRUE(open(settings(LogSettings::stopAfterReadings, 3)));
    // All four arrive in one batch, so the writer has to stop in the middle of it, after the
    // third.
    post({reading(0, 1), reading(10, 2), reading(20, 3), reading(30, 4)});
    ASSERT_TRUE(waitFor([](const CChannelsLog::Status& s) { return s.done; }));
    CChannelsLog::Status s = log.status();
    EXPECT_EQ(s.percent, 100u);
    EXPECT_EQ(s.state, CChannelsLog::logging);  // until the Brain stops it
    EXPECT_EQ(s.statistics.count, 3u);
    // The three lines are on the drive although the tick never moved: reaching the stop condition
    // writes them at once.
    const std::string before = file();
    EXPECT_NE(before.find("         0.020000\t 3.000e+00 \t\r\n"), std::string::npos);
    EXPECT_EQ(before.find("0.030000"), std::string::npos);

    log.stop(CChannelsLog::stopByUser);
    const std::string after = file();
    // Equal length, and equal text before and after the statistics block, show that the stop
    // changed only the values inside it.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after.find(";Total:3    "), std::string::npos);
    EXPECT_NE(after.find(";Max:3.000W "), std::string::npos);
    const std::size_t block = before.find(";Min:");
    const std::size_t end = before.find(";--------------------");
    EXPECT_EQ(after.substr(0, block), before.substr(0, block));
    EXPECT_EQ(after.substr(end), before.substr(end));
}

TEST_F(LogTest, UnsampledReadingsLeaveNoLineAndNoStatistics) {
    LogSettings s = settings();
    // With every second reading stored, the first and third remain, 1 and 4, which gives the
    // average of 2.500.
    s.storeMode = LogSettings::storeEveryNth;
    s.storeAllReadings = 2;
    ASSERT_TRUE(open(s));
    post({reading(0, 1), reading(10, 2), reading(20, 4), reading(30, 8)});
    ASSERT_TRUE(waitFor([](const CChannelsLog::Status& st) { return st.statistics.count == 2; }));
    log.stop(CChannelsLog::stopByUser);
    const std::string text = file();
    EXPECT_NE(text.find("\r\n         0.020000\t 4.000e+00 \t\r\n"), std::string::npos);
    EXPECT_EQ(text.find("0.010000"), std::string::npos);
    EXPECT_NE(text.find(";Average:2.500W "), std::string::npos);
}

TEST_F(LogTest, ReadingsReachTheDriveWithinASecond) {
    ASSERT_TRUE(open());
    post({reading(0, 1), reading(10, 2)});
    ASSERT_TRUE(waitForCount(2));
    // The status counts a reading once the writer has taken it, which is earlier than its line
    // reaches the file.
    EXPECT_EQ(file().find("0.010000"), std::string::npos);  // still in memory
    tick.advance(1000);
    log.sendBatch();
    // Waits for the line itself, since the count was already 2 before the write.
    ASSERT_TRUE(waitFor([this](const CChannelsLog::Status&) {
        return file().find("         0.010000\t 2.000e+00 \t\r\n") != std::string::npos;
    }));
    EXPECT_TRUE(log.isLogging());
}

TEST_F(LogTest, WhatWasPostedBeforeTheStopIsWritten) {
    ASSERT_TRUE(open());
    // Five batches of ten cover 0 to 490 ms, so the two loose readings at 500 and 510 continue the
    // series and make 52.
    for (int batch = 0; batch < 5; ++batch) postRun(10 * batch, 10);
    log.postReading(reading(500, 1));  // collected, not yet posted
    log.postReading(reading(510, 1));
    // This stop has to hand over the collected readings itself; stopDiscard, in contrast, drops
    // them.
    log.stop(CChannelsLog::stopByUser);
    const logtest::LogFileLines lines(file());
    EXPECT_EQ(lines.data.size(), 52u);
    EXPECT_NE(file().find(";Total:52 "), std::string::npos);
    EXPECT_EQ(log.status().statistics.count, 52u);
}

// A write that fails midway, as on a drive that another writer filled or one
// that gives out: the file keeps whole lines only, and its statistics (and
// the status) count exactly the lines it holds.
TEST_F(LogTest, AFailedWriteIsCutBackToItsLastWholeLineAndTheStatisticsFollowTheFile) {
    struct Case {
        const char* what;
        bool fillTheDrive;
    };
    for (const Case c : {Case{"a full drive", true}, Case{"a write fault", false}}) {
        SCOPED_TRACE(c.what);
        // The second round uses the same file name, so the first round's file is removed.
        std::filesystem::remove(m_data.path() / "removable-disk" / "Log Files" / "123456_01.txt");
        platform::FakeDiskSpace space(100'000'000, 1ull << 34, platform::FakeDiskSpace::Writes::FillTheDrive);
        ASSERT_TRUE(open());
        postRun(0, 2000);
        ASSERT_TRUE(waitForCount(2000));
        tick.advance(1000);  // written at the next second
        log.sendBatch();
        // The first 2000 lines must be in the file before the fault is set up, so that only the
        // 100 readings after them are caught by it.
        ASSERT_TRUE(waitFor([this](const CChannelsLog::Status&) {
            return logtest::LogFileLines(file()).data.size() == 2000;
        }));
        postRun(2000, 100);
        // The status now counts 2100, although the last 100 are still only in memory. After the
        // failed write it has to come down again.
        ASSERT_TRUE(waitForCount(2100));
        // The next write has room for 55 bytes: a line and a half.
        if (c.fillTheDrive)
            space.set(55);
        else
            platform::File::failWrites(true);
        tick.advance(1000);
        log.sendBatch();
        ASSERT_TRUE(waitUntilDone());
        // Writes must work again before the stop, which still has to put the final statistics into
        // the file.
        platform::File::failWrites(false);

        CChannelsLog::Status s = log.status();
        EXPECT_EQ(s.writeFailed, 1u);
        EXPECT_EQ(s.driveFull, c.fillTheDrive);
        EXPECT_FALSE(s.driveRemoved);
        log.stop(CChannelsLog::stopByUser);
        s = log.status();
        const std::string text = file();
        const logtest::LogFileLines lines(text);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        EXPECT_TRUE(lines.wholeReadingLines());
        // None of the failed write's 100 readings stays, in the file or in the count, for either
        // kind of failure.
        EXPECT_EQ(lines.data.size(), 2000u);
        EXPECT_EQ(s.statistics.count, lines.data.size());
        EXPECT_NE(text.find(";Total:2000 "), std::string::npos);
        // Reading 2000 has the value 2.000; a maximum that still included the lost readings would
        // show 2.100.
        EXPECT_NE(text.find(";Max:2.000W "), std::string::npos);
    }
}

TEST_F(LogTest, TheDriveRunningShortEndsTheRunCleanlyAlsoAtTheStart) {
    {
        // The reserve of 20 MB plus 100 kB, enough for the run to start.
        platform::FakeDiskSpace space(20'000'000 + 100'000);
        ASSERT_TRUE(open());
        post({reading(0, 1)});
        ASSERT_TRUE(waitForCount(1));
        space.set(19'999'000);  // less than the 20 MB the drive must keep
        tick.advance(1000);
        log.sendBatch();
        ASSERT_TRUE(waitUntilDone());
        const CChannelsLog::Status s = log.status();
        // The run ends before a write fails, so the drive counts as full but no failure is
        // reported, and the reserve still takes the pending reading and the statistics.
        EXPECT_TRUE(s.driveFull);
        EXPECT_EQ(s.writeFailed, 0u);
        log.stop(CChannelsLog::stopByUser);
        const std::string text = file();
        EXPECT_NE(text.find("         0.000000\t 1.000e+00 \t\r\n"), std::string::npos);
        EXPECT_NE(text.find(";Total:1 "), std::string::npos);
    }
    {
        // Short from the start: the run ends before its first reading.
        platform::FakeDiskSpace space(19'000'000);
        // Opening succeeds even below the reserve; the shortage shows up as a run that is done at
        // once, with a valid file of zero readings.
        ASSERT_TRUE(open());
        ASSERT_TRUE(waitUntilDone());
        EXPECT_TRUE(log.status().driveFull);
        log.stop(CChannelsLog::stopByUser);
        EXPECT_NE(file().find(";Total:0 "), std::string::npos);
    }
}

// The drive is pulled: the writer notices within a second, ends the run as
// removed (not full, not failed) and writes nothing more; what reached the
// drive before stays whole.
TEST_F(LogTest, APulledDriveEndsTheRunAsRemovedAndKeepsWhatReachedIt) {
    ASSERT_TRUE(open());
    postRun(0, 30);
    tick.advance(1000);
    log.sendBatch();
    // The renamed folder can be checked for 30 lines later only if all of them are on the drive
    // before the pull.
    ASSERT_TRUE(waitFor([this](const CChannelsLog::Status&) {
        return logtest::LogFileLines(file()).data.size() == 30;
    }));
    const std::filesystem::path stick = m_data.path() / "pulled-stick";
    // Renaming the folder makes the drive's path vanish while its content stays readable under the
    // new name.
    std::filesystem::rename(m_data.path() / "removable-disk", stick);
    const auto pulled = std::chrono::steady_clock::now();
    // Neither a batch nor a tick follows the pull, so the writer has to notice it without being
    // prompted.
    ASSERT_TRUE(waitUntilDone());
    EXPECT_LT(std::chrono::steady_clock::now() - pulled, std::chrono::seconds(1));
    CChannelsLog::Status s = log.status();
    EXPECT_TRUE(s.driveRemoved);
    EXPECT_FALSE(s.driveFull);
    EXPECT_EQ(s.writeFailed, 0u);
    postRun(30, 10);  // after the pull: never written
    log.stop(CChannelsLog::stopByUser);
    s = log.status();
    EXPECT_TRUE(s.driveRemoved);
    // The ten readings posted after the pull must not count, since no file holds them.
    EXPECT_EQ(s.statistics.count, 30u);

    // Read through the new folder name, because the logger's own path no longer leads anywhere.
    std::ifstream in(stick / "Log Files" / "123456_01.txt", std::ios::binary);
    const std::string onStick((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const logtest::LogFileLines lines(onStick);
    EXPECT_EQ(lines.data.size(), 30u);
    EXPECT_TRUE(lines.wholeReadingLines());
}

TEST_F(LogTest, AFailedOpenLeavesTheLoggerIdle) {
    // Without the drive folder the file cannot be created, so no batch timer may be left running
    // for a run that never began.
    std::filesystem::remove_all(m_data.path() / "removable-disk");
    EXPECT_FALSE(open());
    CChannelsLog::Status s = log.status();
    EXPECT_EQ(s.state, CChannelsLog::idle);
    EXPECT_EQ(s.writeFailed, 1u);
    EXPECT_EQ(s.fileName, fileName);
    EXPECT_TRUE(timers.timers.empty());

    std::filesystem::create_directories(m_data.path() / "removable-disk" / "Log Files");
    {
        // The file is made, its top does not fit: no half header is left.
        platform::FakeDiskSpace space(100, 1ull << 34, platform::FakeDiskSpace::Writes::FillTheDrive);
        EXPECT_FALSE(open());
        EXPECT_TRUE(log.status().driveFull);
        EXPECT_FALSE(fileExists());
    }
    // The simulated shortage ended with its block. A good open must also clear the failure that
    // the status reported before.
    ASSERT_TRUE(open());
    EXPECT_EQ(log.status().writeFailed, 0u);
}

// A drive that stops answering: stop returns within its bound and says that
// the file is not finished yet, not that a write failed; the writer
// finishes the file (statistics, or the deletion of a discarded one) when
// the drive answers again. Meanwhile the readings waiting for it are bounded
// and those dropped are counted.
TEST_F(LogTest, AHangingDriveNeverHoldsUpTheStop) {
    for (const std::uint32_t reason : {CChannelsLog::stopByUser, CChannelsLog::stopDiscard}) {
        SCOPED_TRACE(reason);
        std::filesystem::remove(m_data.path() / "removable-disk" / "Log Files" / "123456_01.txt");
        log.setStopTimeoutMs(300);
        // With 60 readings waiting, another 60 would make 120. The second batch is dropped as a
        // whole, not just the 20 above the limit.
        log.setQueueLimit(100);
        ASSERT_TRUE(open());
        postRun(0, 1);
        ASSERT_TRUE(waitForCount(1));
        platform::File::stallWrites(true);
        tick.advance(1000);
        log.sendBatch();  // the writer's next write hangs
        // The writer must be stuck in its write before more readings are posted; otherwise it
        // could still take some and the dropped count would vary.
        ASSERT_TRUE(waitFor([](const CChannelsLog::Status&) { return platform::File::stalledWrites() == 1; }));
        postRun(1, 60);
        postRun(61, 60);  // beyond the limit: dropped
        EXPECT_EQ(log.status().droppedReadings, 60u);

        const auto start = std::chrono::steady_clock::now();
        log.stop(reason);
        const auto took = std::chrono::steady_clock::now() - start;
        // The lower bound shows that stop really waited its 300 ms for the writer, the upper one
        // that it then gave up.
        EXPECT_GE(took, std::chrono::milliseconds(300));
        EXPECT_LT(took, std::chrono::milliseconds(1500));
        const CChannelsLog::Status s = log.status();
        EXPECT_FALSE(log.isLogging());
        EXPECT_TRUE(s.done);
        EXPECT_TRUE(s.finishing);
        EXPECT_EQ(s.writeFailed, 0u);
        EXPECT_EQ(s.droppedReadings, 60u);
        // The statistics still hold their opening values because the final ones sit behind the
        // stalled write.
        EXPECT_NE(file().find(";Total:0 "), std::string::npos);  // not finished yet

        // The drive answers again: the writer finishes the file on its own.
        platform::File::stallWrites(false);
        if (reason == CChannelsLog::stopDiscard) {
            ASSERT_TRUE(waitFor([this](const CChannelsLog::Status&) { return !fileExists(); }));
        } else {
            ASSERT_TRUE(waitFor([this](const CChannelsLog::Status&) {
                // One reading before the stall and the 60 that fitted in the queue make 61; the
                // dropped ones are in neither the lines nor the total.
                return file().find(";Total:61 ") != std::string::npos;
            }));
            EXPECT_EQ(logtest::LogFileLines(file()).data.size(), 61u);
        }
    }
    // And the next run goes as usual.
    LogFileInfo next = info();
    next.fileName = L"\\Removable Disk\\Log Files\\123456_02.txt";
    ASSERT_TRUE(log.open(next, settings(), 0, L"W"));
    post({reading(100, 1)});
    ASSERT_TRUE(waitForCount(1));
    log.stop(CChannelsLog::stopByUser);
    EXPECT_EQ(log.status().writeFailed, 0u);
    EXPECT_FALSE(log.status().finishing);
}
