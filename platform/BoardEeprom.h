#pragma once
// The board's 2048-byte EEPROM, kept in a file (or only in memory, for
// fakes). A byte never written reads 0xFF. Every write reaches the file
// before the call returns, so the contents survive the end of the process.
// One lock of its own covers each read or write of a run of bytes.
//
// The file is looked up again at each access, so the EEPROM follows the data
// folder when it changes. A missing file reads as blank and is created, full
// of 0xFF, by the first write. A file of the wrong size is repaired once
// (extended with 0xFF or cut to 2048 bytes) with one debug line. A file that
// can be read but not written is read once and then kept in memory, with
// one debug line that changes will not be kept.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class BoardEeprom {
public:
    // Memory only, all 0xFF.
    BoardEeprom();
    // Kept in the file that `file` names at each access.
    explicit BoardEeprom(std::function<std::filesystem::path()> file);
    ~BoardEeprom();
    BoardEeprom(const BoardEeprom&) = delete;
    BoardEeprom& operator=(const BoardEeprom&) = delete;

    // False when the run does not lie within 0..2047; a refused read fills 0xFF.
    bool read(std::uint32_t address, std::uint8_t* bytes, std::uint32_t count);
    // False when the run does not fit, or the file cannot be written (one debug line).
    bool write(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count);

    // The EEPROM's file in the data folder.
    static std::filesystem::path dataFolderFile();

private:
    bool fits(std::uint32_t address, std::uint32_t count) const;
    // Opens (and repairs) the file named now; false when there is none yet
    // and `create` is false, or it cannot be opened.
    bool openFile(bool create);
    void closeFile();
    bool openReadOnly(const std::filesystem::path& path);
    void reportFileError(const std::filesystem::path& path, const char* what, int error);

    std::mutex m_mutex;
    std::function<std::filesystem::path()> m_file;  // empty: memory only
    std::vector<std::uint8_t> m_memory;
    std::filesystem::path m_openPath;
    int m_fd = -1;
    bool m_readOnly = false;  // the file could only be read: m_memory holds its bytes
    std::string m_lastReport;
};

}  // namespace platform
