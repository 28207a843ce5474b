/*
 * Tests file access by device path, with the device's drives mapped to folders on the host. Each
 * test points the data folder at a temporary one and makes a drive present by creating its host
 * folder; without that folder, calls on the drive must fail. Failures are checked in two steps,
 * the returned value and then the last error, which has to be read before another call can change
 * it. Full drives and failing writes are simulated through switches in the file layer.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"
#include "support/LpmProcess.h"

using namespace platform;

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override { setDataFolder(m_data.path()); }
    // Takes the host name of the drive, such as removable-disk for \Removable Disk. Nested names
    // are created along with their parents.
    void insertDrive(const char* folder) { std::filesystem::create_directories(m_data.path() / folder); }
    lpmtest::TempFolder m_data;
};

}  // namespace

TEST_F(Files, AnAbsentDriveIsNeverCreated) {
    EXPECT_FALSE(drivePresent(L"\\Removable Disk\\Log Files"));
    EXPECT_FALSE(createDirectory(L"\\Removable Disk\\Log Files"));
    EXPECT_EQ(lastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(createDirectory(L"\\Removable Disk"));
    // Looks at the host directly: a failed call must not leave a folder behind, because the
    // folder's existence is what makes the drive count as present.
    EXPECT_FALSE(std::filesystem::exists(m_data.path() / "removable-disk"));
    EXPECT_FALSE(diskFreeSpace(L"\\Removable Disk").has_value());
    File f;
    EXPECT_FALSE(f.open(L"\\Removable Disk\\x.txt", File::Mode::CreateAlways));
}

TEST_F(Files, CreateDirectoryTellsAlreadyExistsApart) {
    insertDrive("removable-disk2");
    // The root of a present drive reports that it already exists, whereas for an absent drive the
    // same kind of call reports a missing path.
    EXPECT_FALSE(createDirectory(L"\\Removable Disk2"));
    EXPECT_EQ(lastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(createDirectory(L"\\Removable Disk2\\Log Files"));
    EXPECT_FALSE(createDirectory(L"\\Removable Disk2\\Log Files"));
    EXPECT_EQ(lastError(), ERROR_ALREADY_EXISTS);
    // One level is created at a time, so a missing parent is an error and is not filled in.
    EXPECT_FALSE(createDirectory(L"\\Removable Disk2\\No\\Parent"));
    EXPECT_EQ(lastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(std::filesystem::is_directory(m_data.path() / "removable-disk2" / "Log Files"));
}

TEST_F(Files, WriteReopenRewriteInPlaceAndReadLines) {
    insertDrive("removable-disk");
    File f;
    ASSERT_TRUE(f.open(L"\\Removable Disk\\a.txt", File::Mode::CreateAlways));
    ASSERT_TRUE(f.write(std::string("one\r\ntwo\r\nthree")));
    ASSERT_TRUE(f.flush());
    f.close();
    ASSERT_TRUE(f.open(L"\\Removable Disk\\a.txt", File::Mode::ReadWrite));
    std::string line;
    ASSERT_TRUE(f.readLine(line));
    EXPECT_EQ(line, "one\r\n");
    // The line keeps its ending, "one" plus two bytes, and the position stands right behind it.
    // Any read-ahead must not show here, or the write that follows would land in the wrong place.
    EXPECT_EQ(f.position(), 5u);
    ASSERT_TRUE(f.write(std::string("TWO")));  // over the second line, in place
    f.close();
    EXPECT_EQ(readWholeFile(L"\\Removable Disk\\a.txt"), "one\r\nTWO\r\nthree");
    ASSERT_TRUE(f.open(L"\\Removable Disk\\a.txt", File::Mode::Read));
    std::vector<std::string> lines;
    while (f.readLine(line)) lines.push_back(line);
    // The last line has no ending and is still delivered; the read after it returns false and ends
    // the loop.
    EXPECT_EQ(lines, (std::vector<std::string>{"one\r\n", "TWO\r\n", "three"}));
    // CreateNew refuses a file that exists, where CreateAlways would have emptied it.
    EXPECT_FALSE(f.open(L"\\Removable Disk\\a.txt", File::Mode::CreateNew));
    EXPECT_EQ(lastError(), ERROR_FILE_EXISTS);
    EXPECT_TRUE(deleteFile(L"\\Removable Disk\\a.txt"));
    EXPECT_FALSE(pathExists(L"\\Removable Disk\\a.txt"));
}

TEST_F(Files, FindFilesMatchesLikeTheDeviceAndSortsByName) {
    insertDrive("removable-disk/Log Files/x.txt");  // a folder named like a file
    // Created out of order and with one extension in capitals, so the result shows both the
    // sorting and that matching ignores case.
    for (const char* name : {"b_02.txt", "a_01.TXT", "c.log"}) {
        File f;
        ASSERT_TRUE(f.open(std::wstring(L"\\Removable Disk\\Log Files\\") + fromUtf8(name), File::Mode::CreateAlways));
    }
    const auto found = findFiles(L"\\Removable Disk\\Log Files", L"*.txt");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, L"a_01.TXT");
    EXPECT_EQ(found[1].name, L"b_02.txt");
    EXPECT_EQ(found[2].name, L"x.txt");
    EXPECT_TRUE(found[2].directory);
    EXPECT_TRUE(findFiles(L"\\Removable Disk\\Log Files", L"?_0?.log").empty());
    // Finding nothing gives an empty list and also sets the last error.
    EXPECT_EQ(lastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, FreeSpaceCanBeFakedAndWritesCanFail) {
    insertDrive("removable-disk");
    auto real = diskFreeSpace(L"\\Removable Disk");
    ASSERT_TRUE(real.has_value());
    EXPECT_GT(real->total, 0u);
    {
        // The faked figure applies while this object lives, hence the inner block.
        FakeDiskSpace full(1000);
        EXPECT_EQ(diskFreeSpace(L"\\Removable Disk")->freeToCaller, 1000u);
    }
    File f;
    ASSERT_TRUE(f.open(L"\\Removable Disk\\w.txt", File::Mode::CreateAlways));
    // The switch is static and affects files in general, so it is turned off again before the test
    // ends.
    File::failWrites(true);
    EXPECT_FALSE(f.write(std::string("x")));
    EXPECT_EQ(lastError(), ERROR_WRITE_FAULT);
    File::failWrites(false);
    EXPECT_TRUE(f.write(std::string("x")));
}

// A drive that fills up: what fits is written, then the write fails as a
// full drive does; cutting the file back gives the space back.
TEST_F(Files, AFakeDriveFillsUpAndACutFileFreesItsBytes) {
    insertDrive("removable-disk");
    FakeDiskSpace space(10, 1ull << 20, FakeDiskSpace::Writes::FillTheDrive);
    File f;
    ASSERT_TRUE(f.open(L"\\Removable Disk\\w.txt", File::Mode::CreateAlways));
    EXPECT_TRUE(f.write(std::string("123456")));
    // Six of the ten bytes are used, so "abcd" fits and "ef" does not. The call fails even though
    // part of the text reached the file.
    EXPECT_FALSE(f.write(std::string("abcdef")));
    EXPECT_EQ(lastError(), ERROR_DISK_FULL);
    EXPECT_EQ(space.freeToCaller(), 0u);
    EXPECT_EQ(readWholeFile(L"\\Removable Disk\\w.txt"), "123456abcd");
    ASSERT_TRUE(f.seek(2));
    EXPECT_TRUE(f.write(std::string("xy")));  // over what is there: no room needed
    // The file shrinks from 10 bytes to 6, which frees 4. The position, 4 after the overwrite,
    // moves to the new end, so the next write appends there.
    ASSERT_TRUE(f.truncate(6));
    EXPECT_EQ(space.freeToCaller(), 4u);
    EXPECT_EQ(f.position(), 6u);
    EXPECT_TRUE(f.write(std::string("!")));
    EXPECT_EQ(readWholeFile(L"\\Removable Disk\\w.txt"), "12xy56!");
}

TEST_F(Files, ALongLineIsCutToItsLimitAndTheNextOneFollows) {
    insertDrive("removable-disk");
    const std::string longLine(200'000, 'a');
    {
        File f;
        ASSERT_TRUE(f.open(L"\\Removable Disk\\l.txt", File::Mode::CreateAlways));
        ASSERT_TRUE(f.write(longLine + "\nshort\r\nend"));
    }
    File f;
    ASSERT_TRUE(f.open(L"\\Removable Disk\\l.txt", File::Mode::Read));
    std::string line;
    ASSERT_TRUE(f.readLine(line, 100));
    EXPECT_EQ(line, std::string(100, 'a'));
    // The part of the line beyond the limit is skipped together with its line break: 200,000 + 1.
    // Otherwise the next read would return more of the same line.
    EXPECT_EQ(f.position(), longLine.size() + 1);
    ASSERT_TRUE(f.readLine(line, 100));
    EXPECT_EQ(line, "short\r\n");
    const std::uint64_t endLine = f.position();
    ASSERT_TRUE(f.readLine(line, 100));
    EXPECT_EQ(line, "end");
    EXPECT_FALSE(f.readLine(line, 100));
    // Going back must work even after a read has hit the end of the file.
    ASSERT_TRUE(f.seek(endLine));
    ASSERT_TRUE(f.readLine(line));
    EXPECT_EQ(line, "end");
}

TEST_F(Files, DevicePathsStayInsideTheDataFolder) {
    // The ".." parts are dropped instead of followed, so the path cannot climb out of the data
    // folder, while the other parts are kept.
    EXPECT_EQ(toHostPath(L"\\Removable Disk\\..\\..\\etc\\passwd"), m_data.path() / "removable-disk" / "etc" / "passwd");
    EXPECT_EQ(toHostPath(L"\\windows\\AMA123.bin"), m_data.path() / "windows" / "AMA123.bin");
}
