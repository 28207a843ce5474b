/*
 * Pins down, byte for byte, the text that LogFile puts into a log: header, statistics block, title
 * and time lines, file names and folders. Most cases call one function and compare its result with
 * a literal, so a changed space or digit fails. The header cases start from
 * logtest::thermopileHeader(), change a few fields and split the result with lines() and
 * hasLine(). Cases that need files use the LogFolders fixture, which puts the device's drives into
 * a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ConfigurationManager.h"
#include "core/ElapsedTime.h"
#include "core/ReadingScreenCode.h"
#include "logging/LogFile.h"
#include "platform/FakeBoard.h"
#include "platform/Files.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "support/LpmProcess.h"
#include "tests/logging/LogTestData.h"

namespace {

// Splits at CR LF, so "a\r\nb\r\n" gives "a" and "b". A last piece without CR LF is left out and
// reported by the check after the loop. A lone CR or LF stays inside its line, where it makes an
// exact comparison fail.
std::vector<std::wstring> lines(const std::wstring& text) {
    std::vector<std::wstring> out;
    std::size_t start = 0;
    // The step of two skips the CR LF itself, so after the last match start stands at the end of a
    // well-formed text.
    for (std::size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text does not end in CR LF";
    return out;
}

bool hasLine(const std::vector<std::wstring>& all, const std::wstring& line) {
    return std::find(all.begin(), all.end(), line) != all.end();
}

using logtest::thermopileHeader;

platform::SystemTime at(int day, int month, int year, int hour, int minute, int second, int ms = 0) {
    return logtest::localTimeAt(day, month, year, hour, minute, second, ms);
}

// The data folder stands for the device's root: "removable-disk" under it appears to the code as
// "\Removable Disk". No drive exists until a test calls insertDrive(), so a missing drive is the
// starting state.
class LogFolders : public ::testing::Test {
protected:
    void SetUp() override { platform::setDataFolder(m_data.path()); }
    void insertDrive(const char* folder) { std::filesystem::create_directories(m_data.path() / folder); }
    // The parent folder is made first because an ofstream does not create folders and would fail
    // without a sound.
    void touch(const std::filesystem::path& p) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    std::filesystem::path logs(const char* drive = "removable-disk") { return m_data.path() / drive / "Log Files"; }
    lpmtest::TempFolder m_data;
};

}  // namespace

TEST(ElapsedTime, HoursMinutesSecondsWrappingAtAHundredHours) {
    // Microseconds below a full second are cut off, not rounded: 59,999,999 is still 59 seconds.
    // Hours keep three digits but wrap at 100, so 360,000,000,000 (100 hours) reads as zero and
    // 123:04:05 as 023:04:05. A negative time gives zero.
    const std::pair<std::int64_t, const wchar_t*> cases[] = {
        {0, L"000:00:00"},
        {59'999'999, L"000:00:59"},
        {3'599'999'999, L"000:59:59"},
        {360'000'000'000, L"000:00:00"},
        {(123 * 3600 + 4 * 60 + 5) * 1'000'000LL, L"023:04:05"},
        {-5'000'000, L"000:00:00"},
    };
    for (const auto& [us, text] : cases) EXPECT_EQ(formatElapsedTime(us), text) << us;
}

// Fills the optional fields, so that their lines appear along with the fixed ones. The notes line
// holds 18 characters of text and 42 spaces, 60 in all.
TEST(LogFileHeader, BannerDescriptionAndSettings) {
    LogHeaderFields f = thermopileHeader();
    f.wavelength = L"1064";
    f.average = L"3 s";
    f.fixedOffset = 1.5e-6;
    f.scaleFactor = 2;
    f.density = Density::Rectangle{2.5, 10};
    const std::wstring header = LogFile::composeLogHeader(f, at(3, 5, 2024, 9, 7, 5));
    const std::vector<std::wstring> l = lines(header);
    // Stops the test here if lines are missing, since the indexing and the l.begin() + 11 below
    // would otherwise run past the end.
    ASSERT_GE(l.size(), 12u);
    EXPECT_EQ(l[0], L";PC Software:Plendix compatible log file");
    EXPECT_EQ(l[3], L";Logged:03/05/2024 at 09:07:05");
    EXPECT_EQ(l[4], L";File Version:5");
    EXPECT_EQ(l[5], L";Graph Mode:Split");
    EXPECT_EQ(l[6], L";Notes:Vantorel log file." + std::wstring(42, L' '));
    EXPECT_EQ(l[7], L"");
    EXPECT_EQ(l[8], L";Channel A:Vantorel Thermopile L30A (s/n:123456) VT (s/n:4711)");
    EXPECT_EQ(l[9], L"");
    EXPECT_EQ(l[10], L"");
    const std::vector<std::wstring> rest(l.begin() + 11, l.end());
    // The rest is compared as one vector, so an extra, missing or reordered line fails too. The
    // offset of 1.5e-6 is scaled to the prefix "u", while the scale factor keeps its exponent.
    EXPECT_EQ(rest, (std::vector<std::wstring>{
                        L";Channel A:Details",
                        L";Name:L30A",
                        L";Units:W",
                        L";Settings:Measuring:Power",
                        L";Settings:Range:30W",
                        L";Settings:Laser:1064",
                        L";Functions:Average:3 s",
                        L";Functions:Offset:1.500uW",  // never "µ"
                        L";Functions:Scale factor:2.000e+00",
                        L";Functions:Density:2.5mm x 10mm",
                    }));
}

TEST(LogFileHeader, NotesAreCutOrPaddedToSixtyCharacters) {
    // The lengths lie on both sides of the limit: 59 gets one space, 60 none, and 61 loses its
    // last character.
    for (std::size_t length : {0u, 59u, 60u, 61u, 200u}) {
        LogHeaderFields f = thermopileHeader();
        f.notes = std::wstring(length, L'n');
        const std::vector<std::wstring> l = lines(LogFile::composeLogHeader(f, at(1, 1, 2024, 0, 0, 0)));
        EXPECT_EQ(l[6].size(), 67u) << length;  // ";Notes:" and 60 characters
        EXPECT_EQ(l[6].substr(7), std::wstring(std::min<std::size_t>(length, 60), L'n') +
                                      std::wstring(60 - std::min<std::size_t>(length, 60), L' '));
    }
}

// Text that comes from the sensor may hold line breaks. They are dropped without a space in their
// place, so "3\r0W" becomes "30W" and the false channel line stays the tail of the name line.
TEST(LogFileHeader, ModuleTextsCannotForgeLines) {
    LogHeaderFields f = thermopileHeader();
    f.sensorName = L"L30A\r\n;Channel X:Statistics\r";
    f.units = L"W\n";
    f.range = L"3\r0W";
    const std::vector<std::wstring> l = lines(LogFile::composeLogHeader(f, at(1, 1, 2024, 0, 0, 0)));
    EXPECT_TRUE(hasLine(l, L";Name:L30A;Channel X:Statistics"));
    EXPECT_TRUE(hasLine(l, L";Units:W"));
    EXPECT_TRUE(hasLine(l, L";Settings:Range:30W"));
    // rfind with position 0 looks at the start of the line alone, so the text may still occur
    // further inside.
    for (const std::wstring& line : l) EXPECT_NE(line.rfind(L";Channel X", 0), 0u);
}

// The measuring mode decides which extra settings lines appear, so each block sets a mode and the
// fields that go with it.
TEST(LogFileHeader, ModeLinesAndBeamPosition) {
    LogHeaderFields pulsed = thermopileHeader();
    pulsed.measuringMode = 14;
    // One decimal is printed. 0.25 is exact in binary and lies halfway, and the expected text has
    // the even digit, 0.2.
    pulsed.pfpPulseLength = 0.25;
    pulsed.dbm = true;
    pulsed.reference = 0.002;
    pulsed.density = Density::Circle{8};
    const std::vector<std::wstring> p = lines(LogFile::composeLogHeader(pulsed, at(1, 1, 2024, 0, 0, 0)));
    EXPECT_TRUE(hasLine(p, L";Settings:Measuring:Pulsed Power"));
    EXPECT_TRUE(hasLine(p, L";Settings:Pulse Width:0.2Seconds"));
    EXPECT_TRUE(hasLine(p, L";Functions:dBm:on"));
    EXPECT_TRUE(hasLine(p, L";Functions:Normalize:2.000mW"));
    EXPECT_TRUE(hasLine(p, L";Functions:Density:8mm"));

    LogHeaderFields lowFrequency = thermopileHeader();
    lowFrequency.measuringMode = 16;
    lowFrequency.powerSyncFrequency = 12.5;
    EXPECT_TRUE(hasLine(lines(LogFile::composeLogHeader(lowFrequency, at(1, 1, 2024, 0, 0, 0))),
                        L";Settings:Pulse Freq:12.500Hz"));

    LogHeaderFields track = thermopileHeader();
    track.measuringMode = 5;
    // The two scales differ, so a swap of X and Y would show. The expected size of 8.0mm is twice
    // the 4 of the Y scale, not twice the 5 of the X scale.
    track.positionScaleX = 5;
    track.positionScaleY = 4;
    track.positionHasSize = true;
    const std::vector<std::wstring> t = lines(LogFile::composeLogHeader(track, at(1, 1, 2024, 0, 0, 0)));
    // Counting from the end also checks that the position lines are the last of the header.
    const std::vector<std::wstring> tail(t.end() - 6, t.end());
    EXPECT_EQ(tail, (std::vector<std::wstring>{L";Zentraxis:Max x:5.0mm", L";Zentraxis:Max y:4.0mm",
                                               L";Zentraxis:Max size:8.0mm", L";Subchannel X:", L";Subchannel Y:",
                                               L";Subchannel Size:"}));

    // Mode 9 has no name here, yet its line stays, with nothing after the colon.
    LogHeaderFields unknown = thermopileHeader();
    unknown.measuringMode = 9;
    EXPECT_TRUE(hasLine(lines(LogFile::composeLogHeader(unknown, at(1, 1, 2024, 0, 0, 0))), L";Settings:Measuring:"));
}

// A value is padded on the right to twenty bytes, and one that does not fit becomes twenty "#"
// instead of a cut number that could be misread. "1.000mW" has 7 bytes and gets 13 spaces;
// "1.000W/cm²" has 11 and gets 9.
TEST(LogFileStatistics, ValuesTakeTwentyBytes) {
    EXPECT_EQ(LogFile::statisticsLine(L"Min:", L"1.000mW"), ";Min:1.000mW             \r\n");
    EXPECT_EQ(LogFile::statisticsLine(L"Min:", std::wstring(20, L'7')), ";Min:" + std::string(20, '7') + "\r\n");
    EXPECT_EQ(LogFile::statisticsLine(L"Min:", std::wstring(21, L'7')), ";Min:" + std::string(20, '#') + "\r\n");
    // Padding counts the bytes of the file: "²" takes two.
    EXPECT_EQ(LogFile::statisticsLine(L"Max:", L"1.000W/cm\u00B2"), ";Max:1.000W/cm\xC2\xB2         \r\n");
    EXPECT_EQ(LogFile::statisticsLine(L"Max:", L"1234567890123.00W/cm\u00B2").size(), 5u + 20 + 2);
    EXPECT_EQ(LogFile::statisticsLine(L"Max:", L"1234567890123.00W/cm\u00B2"), ";Max:" + std::string(20, '#') + "\r\n");
}

// The block must have one length for every run, because it is written over an earlier one in the
// middle of a file. A longer block would run into the lines that follow it.
TEST(LogFileStatistics, TheBlockKeepsItsLengthWhateverTheRun) {
    platform::FakeBoard board;
    CalculationFunction::StatisticsSums sums;
    const CalculationFunction::Statistics empty = sums.result();
    for (double v : {1e-3, 2e-3, 3e-3}) sums.add(v, 0);
    for (int i = 0; i < 5; ++i) sums.add(0, 2);
    const CalculationFunction::Statistics some = sums.result();
    CalculationFunction::Statistics huge = some;
    // 2 to the power of 40 has 13 digits and still fits its field. The maximum of 1e300 must not
    // widen its line, however it is printed.
    huge.count = 1ull << 40;
    huge.overrangeCount = 1ull << 40;
    huge.maximum = 1e300;

    for (std::uint32_t function : {0u, 1u, 4u}) {
        LogFile::StatisticsFormat format{function, L"W/cm\u00B2", std::pair{0.5, 2.0}};
        const std::size_t length = LogFile::statisticsBlock(empty, format, 0).size();
        // Nine lines of 23 bytes (";", twenty for the value, CR LF) make 207, and the keys take
        // the other 94. A new or renamed key changes this number.
        EXPECT_EQ(length, 301u) << function;  // nine lines of 23 bytes and their keys
        EXPECT_EQ(LogFile::statisticsBlock(some, format, 5'000'000).size(), length) << function;
        EXPECT_EQ(LogFile::statisticsBlock(huge, format, 1ll << 50).size(), length) << function;
    }
}

TEST(LogFileStatistics, EmptyRunAndDbmValues) {
    const CalculationFunction::Statistics empty = LogFile::emptyStatistics();
    // The whole block of an empty run stands in the golden file of the logger's tests.
    const std::string block = LogFile::statisticsBlock(empty, {0, L"W", std::nullopt}, 0);
    // Without limits the block starts directly with the Min line. An empty run has no minimum, so
    // the unit stands alone there.
    EXPECT_EQ(block.rfind(LogFile::statisticsLine(L"Min:", L"W"), 0), 0u);
    EXPECT_NE(block.find(LogFile::statisticsLine(L"Std.Dev.:", L"0.000W")), std::string::npos);
    EXPECT_NE(block.find(LogFile::statisticsLine(L"Duration:", L"000:00:00")), std::string::npos);

    CalculationFunction::StatisticsSums sums;
    sums.add(-3.5, 0);
    sums.add(1.25, 0);
    sums.add(0, 11);
    // The limit is given in watts and converted: 0.001 W is 0.00dBm. The readings are in dBm
    // already and are printed as they were added, with two decimals.
    const std::string dbm = LogFile::statisticsBlock(sums.result(), {1, L"dBm", std::pair{0.001, 0.0}}, 61'000'000);
    EXPECT_NE(dbm.find(";Pass/Fail Lower Limit:0.00dBm"), std::string::npos);
    EXPECT_NE(dbm.find(";Min:-3.50dBm"), std::string::npos);
    EXPECT_NE(dbm.find(";Max:1.25dBm"), std::string::npos);
    // The space after the digit belongs to the padding and keeps 1 from matching 10. The reading
    // with status 11 counts as overrange and is also part of the total of 3.
    EXPECT_NE(dbm.find(";Overrange:1 "), std::string::npos);
    EXPECT_NE(dbm.find(";Total:3 "), std::string::npos);
    EXPECT_NE(dbm.find(";Duration:000:01:01"), std::string::npos);
}

// Both conditions must hold: the pass/fail screen without a limit gives nothing, and neither does
// a limit on the numeric screen. One limit is enough, and the lower one, not set here, reads as
// 0.0.
TEST(LogFileStatistics, PassFailLinesOnlyForThePassFailScreenWithALimit) {
    platform::FakeBoard board;
    EXPECT_FALSE(LogFile::storedPassFailLimits());
    ConfigurationManager::setMeasurementScreen(ReadingScreen::passFail);
    EXPECT_FALSE(LogFile::storedPassFailLimits());
    ConfigurationManager::setPassFailUpperLimit(0.25);
    EXPECT_EQ(LogFile::storedPassFailLimits(), (std::pair{0.0, 0.25}));
    ConfigurationManager::setMeasurementScreen(ReadingScreen::numeric);
    EXPECT_FALSE(LogFile::storedPassFailLimits());
}

// The flags add up from step to step, so the order of these lines matters. The second flag alone
// gives a time column 17 characters wide, the width of the field that appendTimeStamp writes.
TEST(LogFileLines, TitleLineVariants) {
    LogFileInfo info;
    EXPECT_EQ(LogFile::columnTitleLine(info), L"  Timestamp   \t Channel A \t\r\n");
    info.firstTitleFlag = true;
    EXPECT_EQ(LogFile::columnTitleLine(info), L"   Timestamp    \t Channel A \t\r\n");
    info.secondTitleFlag = true;
    EXPECT_EQ(LogFile::columnTitleLine(info), L"     Timestamp     \t Channel A \t\r\n");
    info.firstTitleFlag = false;
    info.functionsFlag = true;
    EXPECT_EQ(LogFile::columnTitleLine(info), L"    Timestamp    \t Channel A \t  F(A)      \t\r\n");
    info.positionFlag = true;
    EXPECT_EQ(LogFile::columnTitleLine(info),
              L"    Timestamp    \t Channel A \t  F(A)      \t A.X       \t  A.Y        \t  A.Size    \t\r\n");
}

// Seconds with six decimals, right-aligned in 17 characters and added to what the string already
// holds, hence the "x". For -1,500 µs the whole seconds are 0, yet the minus sign has to stay.
TEST(LogFileLines, TimeStampField) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "         0.000000"},
        {7'250'113, "         7.250113"},
        {123'456'789'012'345, " 123456789.012345"},
        {-1'500, "        -0.001500"},
    };
    for (const auto& [us, text] : cases) {
        std::string out = "x";
        LogFile::appendTimeStamp(out, us);
        EXPECT_EQ(out, std::string("x") + text) << us;
    }
    std::string wide;
    // A number too long for the field widens it to 18 characters instead of losing digits.
    LogFile::appendTimeStamp(wide, 12'345'678'901'234'567);
    EXPECT_EQ(wide, "12345678901.234567");
}

// The arguments are the reading's time and the opening time, both in device microseconds, then the
// local time at opening. The difference is added to the local time: 58.900000 s plus 1.350113 s is
// 60.250113 s, which carries through 22:59 to 23:00:00.250113.
TEST(LogFileLines, FirstReadingAddsTheElapsedTimeWithCarries) {
    const platform::SystemTime open = at(31, 12, 2023, 22, 59, 58, 900);
    EXPECT_EQ(LogFile::firstReadingLine(1'000'000, 1'000'000, open),
              ";First Pulse Arrived : 31/12/2023 at 22:59:58.900000\r\n");
    // 350.113 ms later: the milliseconds carry into the seconds, then into
    // the minutes and the hour.
    EXPECT_EQ(LogFile::firstReadingLine(1'000'000 + 1'350'113, 1'000'000, open),
              ";First Pulse Arrived : 31/12/2023 at 23:00:00.250113\r\n");
    // Past midnight the device clock's own reading stands in.
    platform::FakeLocalTime clock(at(1, 1, 2024, 0, 0, 7, 250));
    // 3,601.2 seconds after 22:59:58.9 is 00:00:00.1 of the next day. The expected 00:00:07.25 is
    // the fake clock's value, which shows that no date is calculated; its milliseconds are filled
    // up with zeros.
    EXPECT_EQ(LogFile::firstReadingLine(1'000'000 + 3'601'200'000, 1'000'000, open),
              ";First Pulse Arrived : 01/01/2024 at 00:00:07.250000\r\n");
}

TEST_F(LogFolders, SecondDriveWhenTheFirstIsAbsent) {
    EXPECT_EQ(LogFile::logFolder(), L"");
    EXPECT_EQ(LogFile::logDrive(), L"");
    insertDrive("removable-disk2");
    EXPECT_EQ(LogFile::logFolder(), L"\\Removable Disk2\\Log Files");
    EXPECT_EQ(LogFile::logDrive(), L"\\Removable Disk2");
    // insertDrive() made the bare drive, so the "Log Files" folder on it comes from logFolder()
    // itself.
    EXPECT_TRUE(std::filesystem::is_directory(logs("removable-disk2")));
    // The first drive wins as soon as it is there, so an earlier answer must not be kept.
    insertDrive("removable-disk");
    EXPECT_EQ(LogFile::logFolder(), L"\\Removable Disk\\Log Files");
}

TEST_F(LogFolders, NextFreeNumber) {
    insertDrive("removable-disk");
    const std::wstring folder = LogFile::logFolder();
    EXPECT_EQ(LogFile::nextFileName(folder, L"123"), folder + L"\\123_01.txt");
    // The lowest free number is taken, not the highest plus one: with 01, 02 and 04 present the
    // next is 03. The file 456_03 has another base and does not block it.
    for (const char* n : {"123_01.txt", "123_02.txt", "123_04.txt", "456_03.txt"}) touch(logs() / n);
    EXPECT_EQ(LogFile::nextFileName(folder, L"123"), folder + L"\\123_03.txt");
    touch(logs() / "123_03.txt");
    EXPECT_EQ(LogFile::nextFileName(folder, L"123"), folder + L"\\123_05.txt");
    // Takes every number up to 99. Two digits are a minimum width, so the next name has three.
    for (int n = 5; n <= 99; ++n) touch(logs() / ("123_" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".txt"));
    EXPECT_EQ(LogFile::nextFileName(folder, L"123"), folder + L"\\123_100.txt");
    EXPECT_EQ(LogFile::nextFileName(folder, L""), folder + L"\\_01.txt");
}

// Letters, digits, "-" and "_" stay, and every other character here becomes one "_", so the length
// is kept. "../..\" turns into six underscores and can no longer lead to another folder.
TEST(LogFileNames, SerialNumbersBecomeSafeNames) {
    EXPECT_EQ(LogFile::safeFileNameBase(L"AB-12_x9"), L"AB-12_x9");
    EXPECT_EQ(LogFile::safeFileNameBase(L"../..\\etc/x"), L"______etc_x");
    EXPECT_EQ(LogFile::safeFileNameBase(L"12 3\r\n\t:*?\u00B5"), L"12_3_______");
    EXPECT_EQ(LogFile::safeFileNameBase(L""), L"");
}

// The search for the statistics line ends at the dashed marker. A statistics line after it does
// not count: the call returns false and the file keeps its bytes.
TEST_F(LogFolders, RewriteStopsAtTheEndMarker) {
    insertDrive("removable-disk");
    const std::string text = ";Notes:x\r\n;--------------------\r\n;Channel A:Statistics\r\n;Min:...\r\n";
    // Binary mode writes the CR LF unchanged. The temporary stream closes at the end of the
    // statement, so the text is in the file before it is rewritten.
    std::ofstream(m_data.path() / "removable-disk" / "a.txt", std::ios::binary) << text;
    EXPECT_FALSE(LogFile::rewriteStatistics(L"\\Removable Disk\\a.txt", ";Min:new\r\n"));
    EXPECT_EQ(platform::readWholeFile(L"\\Removable Disk\\a.txt"), text);
    EXPECT_FALSE(LogFile::rewriteStatistics(L"\\Removable Disk\\missing.txt", ";Min:new\r\n"));

    // The old and the new Min line both have ten bytes, so the marker after them stays whole.
    // "Math B" shows that the title need not be that of channel A.
    const std::string good = ";Notes:x\r\n;Math B:Statistics\r\n;Min:...\r\n;--------------------\r\n";
    std::ofstream(m_data.path() / "removable-disk" / "b.txt", std::ios::binary) << good;
    EXPECT_TRUE(LogFile::rewriteStatistics(L"\\Removable Disk\\b.txt", ";Min:new\r\n"));
    EXPECT_EQ(platform::readWholeFile(L"\\Removable Disk\\b.txt"),
              ";Notes:x\r\n;Math B:Statistics\r\n;Min:new\r\n;--------------------\r\n");
}
