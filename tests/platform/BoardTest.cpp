/*
 * Exercises the board layer from outside: an EEPROM store backed by a host file, the byte layout
 * of a battery record, and a fake board that stands in for the real one. The EEPROM tests write
 * through the store and then read the file directly, so a value held only in memory cannot pass
 * for a saved one. Stores are given a function that returns the path instead of a fixed path. The
 * data folder and the current board are shared by the whole process, so the tests that change them
 * put something else back before they end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Board.h"
#include "platform/BoardEeprom.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/Paths.h"
#include "support/LpmProcess.h"

namespace {

// Reads through stream iterators until the end. A file that cannot be opened gives an empty
// vector, so a size comparison fails instead of the helper throwing.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The member order matters: file is built from folder, so folder has to be declared first. Each
// test gets its own fixture object and with it a blank start.
class EepromFileTest : public ::testing::Test {
protected:
    lpmtest::TempFolder folder;
    std::filesystem::path file = folder.path() / "eeprom.bin";
    // The lambda holds its own copy of the path, so the store does not depend on the fixture's
    // member. Calling this twice in a test models a restart on the same file.
    std::unique_ptr<platform::BoardEeprom> open() {
        return std::make_unique<platform::BoardEeprom>([f = file] { return f; });
    }
};

TEST_F(EepromFileTest, BlankUntilWrittenThenWrittenThroughAndKeptAcrossReopen) {
    auto eeprom = open();
    std::uint8_t b = 0;
    // The buffer starts at 0, so finding 0xFF proves that the read filled it in and did not merely
    // return true.
    EXPECT_TRUE(eeprom->read(100, &b, 1));
    EXPECT_EQ(b, 0xFF);
    EXPECT_FALSE(std::filesystem::exists(file)) << "reading must not create the file";

    const std::uint8_t run[] = {1, 2, 3};
    // The last run of three that fits: 2045 + 3 = 2048, so it ends exactly on the final byte,
    // 2047.
    ASSERT_TRUE(eeprom->write(2045, run, 3));
    // Written through: the file holds it while the store is still open.
    auto bytes = fileBytes(file);
    ASSERT_EQ(bytes.size(), platform::EEPROM_SIZE);
    EXPECT_EQ(bytes[2045], 1);
    EXPECT_EQ(bytes[2047], 3);
    EXPECT_EQ(bytes[0], 0xFF);
    // The first store is gone before the second opens, so the values read below can only have come
    // from the file.
    eeprom.reset();

    auto again = open();
    std::uint8_t back[3] = {};
    ASSERT_TRUE(again->read(2045, back, 3));
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[2], 3);
}

TEST_F(EepromFileTest, RunsOutsideTheEepromAreRefusedAndChangeNothing) {
    auto eeprom = open();
    const std::vector<std::uint8_t> blank(platform::EEPROM_SIZE, 0xFF);
    // Writes the full size once, which creates the file and gives the final comparison a known
    // content.
    ASSERT_TRUE(eeprom->write(0, blank.data(), platform::EEPROM_SIZE));
    struct Case { std::uint32_t address, count; };
    // The four ways to miss: starting just past the end, crossing it by one byte, wrapping, and
    // being one byte too long. In 32 bits 0xFFFFFFFF + 2 is 1, so a plain test of address + count
    // against the size would let that case through.
    for (Case c : {Case{2048, 1}, Case{2047, 2}, Case{0xFFFFFFFFu, 2}, Case{0, 2049}}) {
        std::vector<std::uint8_t> buf(c.count, 7);
        EXPECT_FALSE(eeprom->read(c.address, buf.data(), c.count)) << c.address << "+" << c.count;
        EXPECT_EQ(buf, std::vector<std::uint8_t>(c.count, 0xFF)) << "a refused read gives 0xFF";
        // Zeros differ from the blank 0xFF, so even a partly performed write would show in the
        // file comparison after the loop.
        std::vector<std::uint8_t> zeros(c.count, 0);
        EXPECT_FALSE(eeprom->write(c.address, zeros.data(), c.count)) << c.address << "+" << c.count;
    }
    EXPECT_EQ(fileBytes(file), blank);
}

TEST_F(EepromFileTest, FileOfTheWrongSizeIsRepairedWithOneLine) {
    // Empty, too short and too long. Each round truncates the file left by the round before, and
    // the inner block closes the stream so that the bytes are on disk before the store looks at
    // them.
    for (std::size_t size : {std::size_t(0), std::size_t(10), std::size_t(5000)}) {
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(0x11));
        }
        // Capturing starts before the store exists, so the line is seen whether the repair happens
        // on opening or on the first read.
        platform::DebugCapture capture;
        auto eeprom = open();
        std::uint8_t first = 0, last = 0;
        ASSERT_TRUE(eeprom->read(0, &first, 1));
        ASSERT_TRUE(eeprom->read(2047, &last, 1));
        EXPECT_EQ(fileBytes(file).size(), platform::EEPROM_SIZE) << size;
        // Bytes that were there survive and the missing ones become 0xFF. With size 10 the first
        // byte is 0x11 and byte 2047 is 0xFF; with 5000 both are 0x11 and the excess is cut off.
        EXPECT_EQ(first, size > 0 ? 0x11 : 0xFF) << size;
        EXPECT_EQ(last, size >= 2048 ? 0x11 : 0xFF) << size;
        ASSERT_EQ(capture.lines().size(), 1u) << size;
        EXPECT_NE(capture.lines()[0].find(L"repaired to 2048"), std::wstring::npos);
    }
}

TEST_F(EepromFileTest, AFileThatCannotBeWrittenIsStillRead) {
    {
        std::vector<char> bytes(platform::EEPROM_SIZE, 0x22);
        // One byte that differs from its neighbours shows that address 7 is really the one read.
        bytes[7] = 0x33;
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    // The folder loses its write permission too; otherwise the read-only file could still be
    // replaced by a new one of the same name.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
    // Root writes everything: the check runs in a child without its privileges.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto readAsAnotherUser = [this] {
        // The group must go first: once the user id is no longer root, setgid would be refused.
        // Exit code 3 marks a child that could not drop its privileges.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
        platform::DebugCapture capture;
        auto eeprom = open();
        std::uint8_t seven = 0, last = 0;
        const std::uint8_t changed = 0x44;
        // Writes still succeed and read back as 0x44, so for this store's lifetime the change
        // lives in memory although the file cannot take it.
        const bool ok = eeprom->read(7, &seven, 1) && seven == 0x33 && eeprom->read(2047, &last, 1) &&
                        last == 0x22 && eeprom->write(7, &changed, 1) && eeprom->read(7, &seven, 1) &&
                        seven == 0x44 && eeprom->write(8, &changed, 1);
        // Said once, however often it is written.
        const bool saidOnce = capture.lines().size() == 1 &&
                              capture.lines()[0].find(L"changes will not be kept") != std::wstring::npos;
        // The exit code names the failing part: 1 for the reads and writes, 2 for the message.
        // _Exit leaves without running destructors.
        std::_Exit(!ok ? 1 : !saidOnce ? 2 : 0);
    };
    EXPECT_EXIT(readAsAnotherUser(), ::testing::ExitedWithCode(0), "");
    // Without write permission on the folder, the file in it could not be removed afterwards.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(fileBytes(file)[7], 0x33) << "nothing written";
}

TEST(EepromDataFolderTest, FollowsTheDataFolder) {
    lpmtest::TempFolder a, b;
    // One store object serves the whole test, so it has to notice each change of folder by itself.
    platform::BoardEeprom eeprom(&platform::BoardEeprom::dataFolderFile);
    const std::uint8_t one = 1, two = 2;
    platform::setDataFolder(a.path());
    ASSERT_TRUE(eeprom.write(5, &one, 1));
    platform::setDataFolder(b.path() / "new");  // a folder that does not exist yet
    std::uint8_t got = 0;
    ASSERT_TRUE(eeprom.read(5, &got, 1));
    // The 1 written under the first folder must not leak into the second, which has no file yet.
    EXPECT_EQ(got, 0xFF);
    // This write has to create the missing folder as well as the file.
    ASSERT_TRUE(eeprom.write(5, &two, 1));
    platform::setDataFolder(a.path());
    ASSERT_TRUE(eeprom.read(5, &got, 1));
    EXPECT_EQ(got, 1);
    EXPECT_EQ(fileBytes(b.path() / "new" / "eeprom.bin").at(5), 2);
    // The setting outlives this test, while the temporary folders do not.
    platform::setDataFolder("lpm-data");
}

TEST(BatteryInfoTest, FieldsSitAtTheirOffsetsLittleEndian) {
    // The first two arguments land in bytes 2 and 3, the third in bytes 4 to 7 and the fourth in
    // bytes 12 to 15, lowest byte first. The remaining bytes of the 20 stay zero.
    auto info = platform::BatteryInfo::make(0x12, 0x34, 0x01020304, 0x0A0B0C0D);
    const std::vector<std::uint8_t> bytes(info.bytes.begin(), info.bytes.end());
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 0, 0x12, 0x34, 4, 3, 2, 1, 0, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A,
                                                0, 0, 0, 0}));
    EXPECT_EQ(info.batteryValue(), 0x01020304u);
    EXPECT_EQ(info.chargerInput(), 0x0A0B0C0Du);
}

// Fakes behave like a stack: constructing one makes it current, and destroying it brings back
// whichever board was current before, here compared by address.
TEST(FakeBoardTest, IsTheBoardWhileItLivesAndNests) {
    platform::Board* before = &platform::board();
    {
        platform::FakeBoard outer;
        EXPECT_EQ(&platform::board(), &outer);
        {
            platform::FakeBoard inner;
            EXPECT_EQ(&platform::board(), &inner);
        }
        EXPECT_EQ(&platform::board(), &outer);
    }
    EXPECT_EQ(&platform::board(), before);
}

TEST(FakeBoardTest, BatteryRecordsComeOneByOneAndTheLastRepeats) {
    platform::FakeBoard fake;
    fake.queueBattery(3500);
    fake.queueBattery(3600, 12000, 1, 1);
    EXPECT_EQ(fake.batteryInfo().batteryValue(), 3500u);
    auto second = fake.batteryInfo();
    EXPECT_EQ(second.batteryValue(), 3600u);
    EXPECT_EQ(second.chargerInput(), 12000u);
    // The queue holds two records but this is the third read, so the last record is given again;
    // the read is still counted.
    EXPECT_EQ(fake.batteryInfo().batteryValue(), 3600u);
    EXPECT_EQ(fake.batteryReads(), 3u);
}

TEST(FakeBoardTest, RecordsWhatTheInstrumentSwitches) {
    platform::FakeBoard fake;
    bool heard = false;
    fake.setAnalogModulePowerListener([&](bool on) { heard = on; });
    fake.setAnalogModulePower(true);
    EXPECT_TRUE(heard);
    EXPECT_TRUE(fake.analogModulePowered());
    fake.enableCharger(false);
    fake.enableCharger(true);
    // The switches are kept as a sequence, so a brief off and on stays visible where a single
    // final state would hide it.
    EXPECT_EQ(fake.chargerSwitches(), (std::vector<bool>{false, true}));
    fake.setBacklightLevel(240);
    EXPECT_EQ(fake.backlightLevel(), 240u);
    fake.setKeyDown(9, true);
    fake.setKeyDown(0, true);
    fake.setKeyDown(0, false);
    fake.setKeyDown(10, true);  // no such key
    // Key 9 sets bit 9. Key 0 was released again and key 10 is ignored, so neither leaves a bit
    // behind.
    EXPECT_EQ(fake.readKeys(), 1u << 9);
    fake.setGpioLevel(3 * 32 + 7, true);
    EXPECT_EQ(fake.gpioLevel(3 * 32 + 7), 1);
    EXPECT_EQ(fake.gpioLevel(5), 0);
    // On the fake these calls are counted and return, so the test can carry on after them.
    fake.shutDownDevice();
    fake.resetSoftware();
    fake.resetSoftware();
    EXPECT_EQ(fake.shutDownRequests(), 1u);
    EXPECT_EQ(fake.resetRequests(), 2u);
}

}  // namespace
