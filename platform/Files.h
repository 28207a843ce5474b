#pragma once
// Files and folders by device path ("\Removable Disk\Log Files\x.txt"),
// mapped onto the data folder by platform/Paths.h. The removable roots are
// drives: a root folder that does not exist is a drive not inserted, and
// nothing here ever creates one. Failures set the thread's last error
// (ERROR_ALREADY_EXISTS for an existing folder, ERROR_PATH_NOT_FOUND for a
// missing parent or drive).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// True when the drive holding this device path is present (non-removable
// paths are always present).
bool drivePresent(const std::wstring& devicePath);

// Creates one folder (not its parents). False with ERROR_ALREADY_EXISTS when
// it exists, ERROR_PATH_NOT_FOUND when its parent or drive does not.
bool createDirectory(const std::wstring& devicePath);
bool deleteFile(const std::wstring& devicePath);
// True when a file or folder of exactly this name exists.
bool pathExists(const std::wstring& devicePath);
bool isDirectory(const std::wstring& devicePath);

struct FoundFile {
    std::wstring name;  // the name only, without the folder
    bool directory = false;
    std::uint64_t size = 0;
};
// Entries of a folder whose names match a pattern of '*' and '?' (matched
// without regard to case, as the device's file system does), in name order.
// Empty (ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND) when there are none.
std::vector<FoundFile> findFiles(const std::wstring& folderDevicePath, const std::wstring& pattern);

struct DiskSpace {
    std::uint64_t freeToCaller = 0;
    std::uint64_t total = 0;
    std::uint64_t totalFree = 0;
};
// The space of the drive holding the path; empty when the drive is absent
// or the query fails.
std::optional<DiskSpace> diskFreeSpace(const std::wstring& devicePath);

// While a FakeDiskSpace lives, every query reports its numbers (process-wide),
// so that a full drive can be tested. A drive that fills up also takes what
// files on the removable drives grow by out of its free space, and a write
// that does not fit writes what does and then fails with ERROR_DISK_FULL, as
// a real drive does.
class FakeDiskSpace {
public:
    enum class Writes { Ignored, FillTheDrive };
    explicit FakeDiskSpace(std::uint64_t freeToCaller, std::uint64_t total = 1ull << 34,
                           Writes writes = Writes::Ignored);
    ~FakeDiskSpace();
    FakeDiskSpace(const FakeDiskSpace&) = delete;
    FakeDiskSpace& operator=(const FakeDiskSpace&) = delete;
    void set(std::uint64_t freeToCaller);
    std::uint64_t freeToCaller() const;
};

// An open file. Moves, never copies; closes when destroyed.
class File {
public:
    enum class Mode {
        Read,             // existing file, read only
        ReadWrite,        // existing file, read and write
        CreateAlways,     // create or truncate, write (and read)
        CreateNew,        // create, failing with ERROR_FILE_EXISTS when it exists
    };

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // False (last error set) when the file cannot be opened.
    bool open(const std::wstring& devicePath, Mode mode);
    bool isOpen() const { return m_fd >= 0; }
    void close();

    // Writes everything or fails (last error set).
    bool write(const void* data, std::size_t size);
    bool write(const std::string& bytes) { return write(bytes.data(), bytes.size()); }
    // Reads up to size bytes; the count read, 0 at the end, or -1 on failure.
    long long read(void* data, std::size_t size);
    // Reads one line up to and including its "\n" (without it at the end of
    // the file); false at the end. Of a line longer than maxLength only its
    // first maxLength bytes are kept; the rest is skipped.
    bool readLine(std::string& line, std::size_t maxLength = static_cast<std::size_t>(-1));
    bool flush();
    bool seek(std::uint64_t position);
    // Cuts the file to this size and continues there.
    bool truncate(std::uint64_t size);
    std::uint64_t position() const { return m_position; }
    std::uint64_t size() const;

    // Test hook: while on, every write to any file fails with ERROR_WRITE_FAULT.
    static void failWrites(bool on);
    // Test hook: while on, every write waits until it is turned off (a drive
    // that hangs).
    static void stallWrites(bool on);
    // How many writes wait in the stall now.
    static int stalledWrites();

private:
    // Takes what the file grows by from a drive that fills up; the bytes
    // that fit.
    std::size_t fitOnDrive(std::size_t size);

    int m_fd = -1;
    bool m_removable = false;  // on a removable drive
    std::uint64_t m_position = 0;
    static constexpr std::size_t readAhead = 65536;
    std::string m_readBuffer;  // read-ahead of readLine; m_readStart is at m_position
    std::size_t m_readStart = 0;
};

// Reads a whole file; empty when it cannot be read.
std::optional<std::string> readWholeFile(const std::wstring& devicePath);

}  // namespace platform
