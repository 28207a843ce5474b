/*
 * Settings are stored through the static accessors of ConfigurationManager and read back through
 * its getters or as raw EEPROM bytes. Setters store what they are given, cut to the width of the
 * field, and the getters replace values out of range by defaults, so a bad value can sit in memory
 * without being seen. The fixture puts a FakeBoard behind the accessors, whose blank bytes are
 * 0xFF. The main menu index never reaches the EEPROM. The last test leaves the fixture out and
 * checks through a child process that settings last in the data folder.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "core/ConfigurationManager.h"
#include "platform/FakeBoard.h"
#include "platform/Paths.h"
#include "support/LpmProcess.h"

namespace {

using CM = ConfigurationManager;

class ConfigurationManagerTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so every test gets a board object of its
    // own.
    platform::FakeBoard board;

    // Writes a 16-bit field past the setters, low byte first: 0x0102 puts 2 at the address and 1
    // after it. Higher bits of the value are dropped.
    void writeWord(std::uint32_t address, std::uint32_t value) {
        board.writeEepromByte(address, static_cast<std::uint8_t>(value));
        board.writeEepromByte(address + 1, static_cast<std::uint8_t>(value >> 8));
    }
    // Reads the raw memory, which shows what a getter would hide behind a default.
    std::vector<std::uint8_t> bytes(std::uint32_t address, std::uint32_t count) {
        std::vector<std::uint8_t> out(count);
        board.readEeprom(address, out.data(), count);
        return out;
    }
};

TEST_F(ConfigurationManagerTest, BlankEepromGivesTheDefaults) {
    EXPECT_EQ(CM::serialNumber(), 0u);
    EXPECT_EQ(CM::hardwareRevision(), 0u);
    EXPECT_EQ(CM::edition(), 0u);
    EXPECT_EQ(CM::featureSet(), CM::featureSet1);
    EXPECT_EQ(CM::editionName(), L"Vantorel");
    EXPECT_EQ(CM::baudRate(), 115200u);
    EXPECT_EQ(CM::backlightLevel(), 120u);
    EXPECT_EQ(CM::measurementScreen(), 0u);
    EXPECT_EQ(CM::settingsHidden(), 0);
    EXPECT_EQ(CM::language(), CM::english);
    EXPECT_EQ(CM::densityShape(), 0u);
    EXPECT_EQ(CM::showReadingLevel(), 0);
    // The levels start with values that differ from the defaults, so a call that left them
    // untouched would fail.
    CM::ReadingLevels levels{1, 2, 3};
    CM::readingLevels(levels);
    EXPECT_EQ(std::vector<std::uint32_t>({levels.low, levels.middle, levels.high}),
              std::vector<std::uint32_t>({30, 60, 90}));
    EXPECT_EQ(CM::colorScheme(), 0u);
    EXPECT_EQ(CM::positionScreen(), 5u);
    EXPECT_EQ(CM::logStopCondition(), 0u);
    EXPECT_EQ(CM::logSampling(), 1u);
    EXPECT_EQ(CM::logSampleValue(), 1u);
    EXPECT_EQ(CM::logDecimation(), 0u);
    EXPECT_EQ(CM::logPoints(), 10000u);
    EXPECT_EQ(CM::logDuration(), 60u);
    EXPECT_EQ(CM::logInterval(), 1u);
    EXPECT_EQ(CM::passFailLowerLimit(), 0.0);
    EXPECT_EQ(CM::passFailUpperLimit(), 0.0);
    EXPECT_EQ(CM::mathMeasuringMode(), 1u);
    // Eight bytes of 0xFF form a NaN, so these values read as not set. The pass/fail limits above
    // read the same blank bytes as 0.
    for (double d : {CM::fixedOffset(), CM::scaleFactor(), CM::referenceValue(), CM::densityDiameter(),
                     CM::densitySide1(), CM::densitySide2()})
        EXPECT_TRUE(std::isnan(d));
    EXPECT_EQ(CM::mainMenuIndex(), 0u);
}

// One field with its setter, its getter and pairs of a stored value and the value expected back.
// New integer settings need only another row.
struct IntegerCase {
    const char* field;
    std::function<void(std::uint32_t)> set;  // stores the value as it is
    std::function<std::uint32_t()> get;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> storedToRead;
};

TEST_F(ConfigurationManagerTest, IntegerFieldsReadOutOfRangeValuesAsTheirDefaults) {
    // Makes a setter out of an address, for the fields that are written here without a setter of
    // their own. The inner lambda keeps the fixture pointer, so it must not outlive the test.
    auto raw = [this](std::uint32_t address) { return [this, address](std::uint32_t v) { writeWord(address, v); }; };
    // Most pairs sit on both sides of a limit, as with the serial number: 4999 reads 0 and 5000
    // reads 5000. Some ranges have gaps: measurement screen 5 is refused though 4 and 9 are valid.
    // The backlight value 0x10000 + 60 loses its upper bits on the way in and comes back as 60.
    const std::vector<IntegerCase> cases = {
        {"serial", CM::setSerialNumber, CM::serialNumber, {{4999, 0}, {5000, 5000}, {9000000, 9000000}, {9000001, 0}}},
        {"hardware revision", raw(4), CM::hardwareRevision, {{0, 0}, {1, 1}, {99, 99}, {100, 0}}},
        {"edition", raw(8), CM::edition, {{3, 3}, {4, 0}, {0xFFFF, 0}}},
        {"baud", CM::setBaudRate, CM::baudRate,
         {{9600, 115200}, {19200, 19200}, {38400, 38400}, {57600, 57600}, {115200, 115200}, {0, 115200}}},
        {"backlight", CM::setBacklightLevel, CM::backlightLevel,
         {{60, 60}, {120, 120}, {240, 240}, {100, 120}, {0, 120}, {0x10000 + 60, 60}}},
        {"measurement screen", CM::setMeasurementScreen, CM::measurementScreen,
         {{4, 4}, {5, 0}, {9, 9}, {10, 0}}},
        {"settings hidden", CM::setSettingsHidden, [] { return std::uint32_t(CM::settingsHidden()); },
         {{1, 1}, {0, 0}, {2, 0}}},
        {"language", CM::setLanguage, [] { return std::uint32_t(CM::language()); }, {{3, 3}, {4, 0}}},
        {"density shape", CM::setDensityShape, CM::densityShape, {{2, 2}, {3, 0}}},
        {"show reading level", CM::setShowReadingLevel, [] { return std::uint32_t(CM::showReadingLevel()); },
         {{1, 1}, {2, 0}, {0, 0}}},
        {"position screen", CM::setPositionScreen, CM::positionScreen, {{5, 5}, {6, 6}, {10, 10}, {7, 5}, {0, 5}}},
        {"log stop", CM::setLogStopCondition, CM::logStopCondition, {{2, 2}, {3, 0}}},
        {"log sampling", CM::setLogSampling, CM::logSampling, {{0, 1}, {3, 3}, {4, 1}}},
        {"log sample value", CM::setLogSampleValue, CM::logSampleValue, {{0, 1}, {2, 2}, {3, 1}}},
        {"log decimation", CM::setLogDecimation, CM::logDecimation, {{1000, 1000}, {1001, 0}}},
        {"log points", CM::setLogPoints, CM::logPoints, {{0, 10000}, {1, 1}, {10000000, 10000000}, {10000001, 10000}}},
        {"log duration", CM::setLogDuration, CM::logDuration, {{0, 60}, {1, 1}, {1800000, 1800000}, {1800001, 60}}},
        {"log interval", CM::setLogInterval, CM::logInterval, {{0, 1}, {1800000, 1800000}, {1800001, 1}}},
        {"math mode", CM::setMathMeasuringMode, CM::mathMeasuringMode, {{0, 1}, {1, 1}, {16, 16}, {17, 1}}},
    };
    for (const auto& c : cases)
        for (auto [stored, read] : c.storedToRead) {
            // Each value overwrites the one before it, so a refused value must fall back to the
            // default and not to the last good value.
            c.set(stored);
            EXPECT_EQ(c.get(), read) << c.field << " stored " << stored;
        }
}

TEST_F(ConfigurationManagerTest, DensitySizesOutside0Point1To100ReadAsOne) {
    const std::vector<std::pair<std::function<void(double)>, std::function<double()>>> fields = {
        {CM::setDensityDiameter, CM::densityDiameter},
        {CM::setDensitySide1, CM::densitySide1},
        {CM::setDensitySide2, CM::densitySide2}};
    // Both ends of the range, 0.1 and 100, are valid. Just outside them, at 0.0999 or 100.0001,
    // the size reads as 1.
    for (const auto& [set, get] : fields)
        for (auto [stored, read] : std::vector<std::pair<double, double>>{
                 {0.0999, 1.0}, {0.1, 0.1}, {100.0, 100.0}, {100.0001, 1.0}, {-5.0, 1.0}, {2.5, 2.5}}) {
            set(stored);
            EXPECT_EQ(get(), read) << stored;
        }
    // NaN is passed through and not turned into 1, so a size that was never set stays distinct
    // from one out of range.
    CM::setDensitySide1(std::nan(""));
    EXPECT_TRUE(std::isnan(CM::densitySide1()));
}

TEST_F(ConfigurationManagerTest, PassFailLimitsReadTinyHugeAndNotANumberAsZero) {
    const double inf = std::numeric_limits<double>::infinity();
    // The upper bound applies to positive values: 9.9e12 is kept and 1e13 reads 0, yet -5e20 comes
    // back unchanged. Values very close to zero also read 0, with 1e-16 dropped and 2e-15 kept.
    for (auto [stored, read] : std::vector<std::pair<double, double>>{{-5e20, -5e20},
                                                                     {5e20, 0},
                                                                     {1e-16, 0},
                                                                     {2e-15, 2e-15},
                                                                     {1e13, 0},
                                                                     {9.9e12, 9.9e12},
                                                                     {0.0, 0},
                                                                     {std::nan(""), 0},
                                                                     {inf, 0},
                                                                     {-inf, 0},
                                                                     {-3.5, -3.5}}) {
        CM::setPassFailLowerLimit(stored);
        CM::setPassFailUpperLimit(stored);
        EXPECT_EQ(CM::passFailLowerLimit(), read) << stored;
        EXPECT_EQ(CM::passFailUpperLimit(), read) << stored;
    }
}

TEST_F(ConfigurationManagerTest, ReadingLevelsMustRiseStrictly) {
    struct Case { std::uint32_t low, middle, high, rlow, rmiddle, rhigh; };
    // A low level that is not below the middle one replaces both, so 20/20/90 reads 30/60/90. A
    // middle level above the high one is replaced alone: 20/150/90 reads 20/60/90. A high level
    // above 100 becomes 90, and 10/50 stay because they still rise towards it.
    for (Case c : {Case{20, 20, 90, 30, 60, 90}, Case{20, 150, 90, 20, 60, 90}, Case{70, 50, 90, 30, 60, 90},
                   Case{10, 50, 101, 10, 50, 90}, Case{0, 1, 2, 0, 1, 2}, Case{98, 99, 100, 98, 99, 100},
                   Case{101, 102, 103, 30, 60, 90}}) {
        CM::setReadingLevels(c.low, c.middle, c.high);
        CM::ReadingLevels levels;
        CM::readingLevels(levels);
        EXPECT_EQ(std::vector<std::uint32_t>({levels.low, levels.middle, levels.high}),
                  std::vector<std::uint32_t>({c.rlow, c.rmiddle, c.rhigh}))
            << c.low << "/" << c.middle << "/" << c.high;
    }
    // Three neighbouring words, each low byte first, so the bytes at 112 to 117 count up from 1 to
    // 6.
    CM::setReadingLevels(0x0201, 0x0403, 0x0605);
    EXPECT_EQ(bytes(112, 6), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(ConfigurationManagerTest, ColourSchemeNeedsTheSecondFeatureSet) {
    // Address 8 holds the edition, and the edition decides the feature set.
    writeWord(8, 2);
    EXPECT_EQ(CM::featureSet(), CM::featureSet2);
    CM::setColorScheme(100);
    EXPECT_EQ(CM::colorScheme(), 100u);
    CM::setColorScheme(101);
    EXPECT_EQ(CM::colorScheme(), 0u);
    CM::setColorScheme(7);
    // Edition 1 belongs to the first feature set, so the scheme reads 0 while the stored 7 is left
    // alone. Going back to an edition of the second set brings the 7 back.
    writeWord(8, 1);
    EXPECT_EQ(CM::colorScheme(), 0u);
    EXPECT_EQ(bytes(118, 2), (std::vector<std::uint8_t>{7, 0})) << "the stored word stays";
    writeWord(8, 3);
    EXPECT_EQ(CM::colorScheme(), 7u);
}

TEST_F(ConfigurationManagerTest, EditionTables) {
    struct Row { const wchar_t *name, *code2, *code4; CM::FeatureSet features; };
    // The row number is the edition number that the loop stores, so the order of the rows matters.
    const Row rows[] = {{L"Vantorel", L"VT", L"VNTR", CM::featureSet1},
                        {L"517-K", L"JX", L"VNTR", CM::featureSet1},
                        {L"Orvandelis", L"OV", L"ORVD", CM::featureSet2},
                        {L"4482-K", L"WX", L"ORVD", CM::featureSet2}};
    for (std::uint32_t e = 0; e < 4; ++e) {
        writeWord(8, e);
        EXPECT_EQ(CM::editionName(), rows[e].name);
        EXPECT_EQ(CM::editionCode2(), rows[e].code2);
        EXPECT_EQ(CM::editionCode4(), rows[e].code4);
        EXPECT_EQ(CM::featureSet(), rows[e].features);
    }
    // An edition passed as an argument is not replaced by a default and gives a marker text. A
    // stored 4, in contrast, reads back as edition 0.
    EXPECT_EQ(CM::editionName(4), L"Invalid");
    EXPECT_EQ(CM::editionCode2(4), L"XX");
    EXPECT_EQ(CM::editionCode4(77), L"XXXX");
}

TEST_F(ConfigurationManagerTest, ByteLayoutOfWordsDoubleWordsAndDoubles) {
    // This number is above the valid range of serial numbers, which does not matter here because
    // the bytes are checked and not the getter.
    CM::setSerialNumber(0x01020304);
    EXPECT_EQ(bytes(0, 4), (std::vector<std::uint8_t>{4, 3, 2, 1}));
    CM::setBacklightLevel(0x1234F0);
    // The read starts one byte early and ends one byte late. The 0xFF on either side shows that
    // the write touched only addresses 52 and 53.
    EXPECT_EQ(bytes(51, 4), (std::vector<std::uint8_t>{0xFF, 0xF0, 0x34, 0xFF})) << "low 16 bits only, low byte first";
    CM::setLogPoints(0xA1B2C3D4);
    EXPECT_EQ(bytes(130, 4), (std::vector<std::uint8_t>{0xD4, 0xC3, 0xB2, 0xA1}));
    CM::setScaleFactor(-2.75);  // 0xC006000000000000
    // The double fills addresses 68 to 75, lowest byte first, and its neighbours at 67 and 76 stay
    // blank.
    EXPECT_EQ(bytes(67, 10), (std::vector<std::uint8_t>{0xFF, 0, 0, 0, 0, 0, 0, 0x06, 0xC0, 0xFF}));
    const double pi = 3.14159;
    CM::setPassFailUpperLimit(pi);
    const auto bits = std::bit_cast<std::uint64_t>(pi);
    std::vector<std::uint8_t> expected;
    // Shifting the bit pattern gives the expected order whatever the byte order of the machine
    // that runs the test.
    for (int i = 0; i < 8; ++i) expected.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    EXPECT_EQ(bytes(154, 8), expected);
    EXPECT_EQ(CM::passFailUpperLimit(), pi);
}

TEST_F(ConfigurationManagerTest, TwoThreadsNeverSeeADoubleHalfWritten) {
    // Every byte differs between the two values, so any mix of them is neither.
    const double a = std::bit_cast<double>(std::uint64_t{0x3FF0111111111111});
    const double b = std::bit_cast<double>(std::uint64_t{0x4000222222222222});
    // One of the two values must be stored before the reader starts, because a blank field reads
    // as NaN and would be counted as torn.
    CM::setFixedOffset(a);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) CM::setFixedOffset(i % 2 ? a : b);
        done = true;
    });
    int torn = 0;
    while (!done) {
        const double v = CM::fixedOffset();
        // Torn reads are counted rather than asserted. Leaving the test from inside the loop would
        // destroy a thread that is still joinable, and that ends the whole program.
        if (v != a && v != b) ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(ConfigurationManagerTest, MainMenuIndexIsKeptInMemoryOnly) {
    CM::setMainMenuIndex(7);
    EXPECT_EQ(CM::mainMenuIndex(), 7u);
    // The whole range of 2048 bytes must still be blank after the setter ran.
    EXPECT_EQ(bytes(0, 2048), std::vector<std::uint8_t>(2048, 0xFF));
    // The index lives in static memory and outlasts the board, so it is put back for tests that
    // expect 0.
    CM::setMainMenuIndex(0);
}

TEST(ConfigurationManagerProcessTest, SettingsSurviveTheEndOfTheProcess) {
    // A child process writes through the program's own board and ends at once
    // (no destructors run); a fresh look at the same data folder sees the settings.
    lpmtest::TempFolder folder;
    // The child gets a copy of this process. It has to leave by _exit, since returning would let
    // it run the remaining tests a second time.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::setDataFolder(folder.path());
        CM::setBaudRate(38400);
        CM::setDensitySide2(12.5);
        ::_exit(0);
    }
    int status = 0;
    // The parent must wait here, or it could read the folder before the child has written both
    // settings.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The parent chooses the folder only now, so what it reads comes from the files and not from
    // memory shared with the child.
    platform::setDataFolder(folder.path());
    EXPECT_EQ(CM::baudRate(), 38400u);
    EXPECT_EQ(CM::densitySide2(), 12.5);
    // The data folder is a setting of the whole process and would otherwise still name the
    // temporary folder in later tests.
    platform::setDataFolder("lpm-data");
}

}  // namespace
