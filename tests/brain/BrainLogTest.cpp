/*
 * Checks the Brain's logging on a folder that plays the removable drive, from finding the log
 * folder to the finished text file. A test puts in a drive, asks for its folder, opens a log there
 * and passes readings to the Brain; these leave in batches on a timer, and a writer thread puts
 * them into the file. Two clocks are at work: the fake tick moves the timers when a test calls
 * run(), while the writer needs real time, which waitUntilWritten() gives it. So a test runs the
 * timers first, waits next, and reads the final statistics once the run has ended.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "brain/Brain.h"
#include "core/Clock.h"
#include "core/ConfigurationManager.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Tick.h"
#include "support/LpmProcess.h"
#include "tests/logging/LogTestData.h"

namespace {

class BrainLog : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setDataFolder(m_data.path());
        // The drive here always answers: every stop waits until the writer has
        // finished the file (its statistics, or its deletion) before the test
        // reads it, however slowly a checked build runs the writer thread.
        brain.log().setStopTimeoutMs(60'000);
    }
    void insertDrive(const char* folder) { std::filesystem::create_directories(m_data.path() / folder); }
    std::filesystem::path logs() { return m_data.path() / "removable-disk" / "Log Files"; }

    // The serial number is set twice, for the file name and for the header, and tests look for
    // both: 123456_01.txt and (s/n:123456).
    static LogStart thermopile(const std::wstring& serial = L"123456") {
        LogStart s;
        s.sensorSerialNumber = serial;
        s.header.headTypeName = L"Thermopile";
        s.header.sensorName = L"L30A";
        s.header.sensorSerial = serial;
        s.header.units = L"W";
        s.header.measuringMode = 2;
        s.measuringMode = 2;
        return s;
    }
    // Offsets are in milliseconds and the reading's time in microseconds: 10 becomes m_start +
    // 10000 and appears in the file as 0.010000.
    AmReading reading(std::uint64_t ms, double value, std::uint32_t status = 0) {
        return logtest::readingAt(m_start + ms * 1000, value, status);
    }
    // Lets the Brain's timers run for `ms` on the fake clock, 100 ms at a time.
    void run(std::uint32_t ms) {
        // Whole steps only: run(250) would move the clock by 300 ms.
        for (std::uint32_t t = 0; t < ms; t += 100) {
            tick.advance(100);
            brain.fireDueTimers();
        }
    }
    bool waitUntilWritten(std::uint64_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            const CChannelsLog::Status s = brain.log().status();
            // A run that is done ends the wait too, as no more readings would be counted.
            if (s.done || s.statistics.count + s.statistics.overrangeCount >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::string file(const std::wstring& name) { return platform::readWholeFile(name).value_or("<missing>"); }

    lpmtest::TempFolder m_data;
    platform::FakeTick tick{10'000};
    platform::FakeBoard board;
    platform::DebugCapture capture;
    std::uint64_t m_start = Clock().microseconds();
    // Declared last so that the fakes above exist before the Brain is built and outlive it.
    Brain brain;
};

}  // namespace

TEST_F(BrainLog, NoDriveNoFolderNoFilesNoSpace) {
    // The old text shows that a failed call empties the folder name instead of leaving it.
    std::wstring folder = L"x";
    EXPECT_FALSE(brain.logFolder(folder));
    EXPECT_EQ(folder, L"");
    EXPECT_TRUE(brain.logFiles().empty());
    EXPECT_EQ(brain.diskFreeSpace(), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_data.path() / "removable-disk"));
}

TEST_F(BrainLog, TheSecondDriveWhenTheFirstIsAbsent) {
    // Makes only the drive's own folder, so Log Files below it has to be created on the way to the
    // file.
    insertDrive("removable-disk2");
    platform::FakeDiskSpace space(123'456'789);
    std::wstring folder;
    EXPECT_TRUE(brain.logFolder(folder));
    EXPECT_EQ(folder, L"\\Removable Disk2\\Log Files");
    EXPECT_EQ(brain.diskFreeSpace(), 123'456'789u);
    ASSERT_TRUE(brain.openLog(folder, thermopile()));
    EXPECT_TRUE(std::filesystem::exists(m_data.path() / "removable-disk2" / "Log Files" / "123456_01.txt"));
}

TEST_F(BrainLog, ListsTextFilesButNotFolders) {
    insertDrive("removable-disk");
    // Also makes Log Files itself, so it has to come before the two files. The name ends in .txt
    // to show that the ending alone does not put an entry on the list.
    std::filesystem::create_directories(logs() / "folder.txt");
    std::ofstream(logs() / "a_01.txt") << "x";
    std::ofstream(logs() / "b.csv") << "x";
    EXPECT_EQ(brain.logFiles(), std::vector<std::wstring>{L"a_01.txt"});
}

TEST_F(BrainLog, TheFileNameIsSafeWhateverTheSerialNumber) {
    insertDrive("removable-disk");
    std::wstring folder;
    ASSERT_TRUE(brain.logFolder(folder));
    // Unescaped, the serial number is ../..\x: six characters that could lead out of the folder,
    // each turned into an underscore, and the x that stays.
    ASSERT_TRUE(brain.openLog(folder, thermopile(L"../..\\x")));
    EXPECT_EQ(brain.log().status().fileName, L"\\Removable Disk\\Log Files\\______x_01.txt");
    EXPECT_TRUE(std::filesystem::exists(logs() / "______x_01.txt"));
    brain.stopLogging(CChannelsLog::stopByUser);
    ASSERT_TRUE(brain.openLog(folder, thermopile(L"")));
    EXPECT_EQ(brain.log().status().fileName, L"\\Removable Disk\\Log Files\\_01.txt");
}

TEST_F(BrainLog, TheHeaderCarriesTheInstrumentAndTheRunEndsByThePoll) {
    insertDrive("removable-disk");
    ConfigurationManager::setSerialNumber(47110);
    LogSettings settings = brain.logSettings();
    settings.stopMode = LogSettings::stopAfterReadings;
    // Three readings end the run: those at 0, 10 and 20 ms. The one with status 9 at 10 ms takes
    // up a place, so the reading at 30 ms is not written.
    settings.numberOfReadings = 3;
    settings.storeAllReadings = 1;
    brain.setLogSettings(settings);
    std::wstring folder;
    ASSERT_TRUE(brain.logFolder(folder));
    ASSERT_TRUE(brain.openLog(folder, thermopile()));
    const std::wstring name = brain.log().status().fileName;

    // Readings of statuses the log does not record never reach it.
    for (std::uint32_t status : {6u, 7u, 8u}) brain.logReading(reading(0, 1, status));
    brain.logReading(reading(0, 1e-3));
    brain.logReading(reading(10, 0, 9));
    brain.logReading(reading(20, 3e-3));
    brain.logReading(reading(30, 4e-3));
    run(100);  // the batch goes out
    ASSERT_TRUE(waitUntilWritten(3));
    // The limit has been reached in the writer, but the log counts as running until the poll
    // closes it.
    EXPECT_TRUE(brain.log().isLogging());
    run(1000);  // the poll sees the end and closes the run
    EXPECT_FALSE(brain.log().isLogging());

    const std::string text = file(name);
    EXPECT_NE(text.find(";Channel A:Vantorel Thermopile L30A (s/n:123456) VT (s/n:47110)\r\n"), std::string::npos);
    EXPECT_NE(text.find(";Notes:Vantorel log file.  "), std::string::npos);
    EXPECT_NE(text.find("    Timestamp    \t Channel A \t\r\n         0.000000\t 1.000e-03 \t\r\n"
                        "         0.010000\t  Over       \t\r\n         0.020000\t 3.000e-03 \t\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("0.030000"), std::string::npos);
    EXPECT_NE(text.find(";Total:2 "), std::string::npos);  // a time-out is logged but not counted
    EXPECT_NE(text.find(";Max:3.000mW "), std::string::npos);

    // The settings were stored: the next start reads them back.
    EXPECT_EQ(ConfigurationManager::logPoints(), 3u);
    EXPECT_EQ(ConfigurationManager::logStopCondition(), 2u);
}

TEST_F(BrainLog, DbmStatisticsAndDiscardedRuns) {
    insertDrive("removable-disk");
    std::wstring folder;
    ASSERT_TRUE(brain.logFolder(folder));
    LogStart dbm = thermopile();
    dbm.activeFunction = 1;
    dbm.functionsOn = true;
    dbm.header.dbm = true;
    ASSERT_TRUE(brain.openLog(folder, dbm));
    const std::wstring name = brain.log().status().fileName;
    // The statistics lines are there from the opening, with the unit alone; the stop fills in the
    // numbers.
    EXPECT_NE(file(name).find(LogFile::statisticsLine(L"Min:", L"dBm")), std::string::npos);
    brain.logReading(reading(0, -3.5));
    brain.logReading(reading(10, 1.25));
    run(100);
    ASSERT_TRUE(waitUntilWritten(2));
    brain.stopLogging(CChannelsLog::stopByUser);
    const std::string text = file(name);
    EXPECT_NE(text.find(";Functions:dBm:on\r\n"), std::string::npos);
    EXPECT_NE(text.find(LogFile::statisticsLine(L"Min:", L"-3.50dBm")), std::string::npos);
    EXPECT_NE(text.find(LogFile::statisticsLine(L"Max:", L"1.25dBm")), std::string::npos);
    EXPECT_NE(text.find(" Channel A \t  F(A)      \t\r\n"), std::string::npos);

    LogStart withOffset = dbm;
    // With an offset the values are relative, so the unit becomes dB instead of dBm.
    withOffset.dbOffset = 2;
    ASSERT_TRUE(brain.openLog(folder, withOffset));
    const std::wstring second = brain.log().status().fileName;
    // The first file is still on the drive, so the second run needs a name of its own.
    EXPECT_NE(second, name);
    EXPECT_NE(file(second).find(LogFile::statisticsLine(L"Min:", L"dB")), std::string::npos);
    brain.stopLogging(CChannelsLog::stopDiscard);  // the logging screen was left
    EXPECT_FALSE(platform::pathExists(second));
    EXPECT_TRUE(platform::pathExists(name));
}

TEST_F(BrainLog, AFileThatCannotBeMadeIsReportedAtOnce) {
    insertDrive("removable-disk");
    EXPECT_FALSE(brain.openLog(L"\\Removable Disk\\No Such Folder", thermopile()));
    EXPECT_FALSE(brain.log().isLogging());
    EXPECT_EQ(brain.log().status().writeFailed, 1u);
    run(2000);  // no poll runs for it
    EXPECT_FALSE(brain.log().isLogging());
}

TEST_F(BrainLog, IdentityTexts) {
    ConfigurationManager::setSerialNumber(90210);
    EXPECT_EQ(brain.serialNumberText(), L"90210");
    // The text is fixed here and has to follow the software version.
    EXPECT_EQ(brain.softwareVersionText(), L"1.56");
}
