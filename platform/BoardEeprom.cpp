/*
 * Serves runs of EEPROM bytes from a file or from memory. With a file, read() and write() first go
 * through openFile(), which asks for the path again and keeps the open descriptor while the path
 * is unchanged. m_memory has two uses: it is the whole store when there is no file function, and
 * the working copy of a file that could only be read. Both calls hold m_mutex from the opening to
 * the last byte moved, so the helpers they use must not lock it again.
 */
#include "platform/BoardEeprom.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Board.h"
#include "platform/Debug.h"
#include "platform/Paths.h"

namespace platform {

namespace {

// pwrite() may take fewer bytes than asked, so the loop goes on from where it stopped: if 1500 of
// 2048 bytes were taken, the next round writes 548 at an offset 1500 higher.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t count, off_t at) {
    while (count > 0) {
        ssize_t n = ::pwrite(fd, bytes, count, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

}  // namespace

// Only the latest report is remembered, so two failures that alternate are printed each time. An
// `error` of 0 selects the "not a regular file" text.
void BoardEeprom::reportFileError(const std::filesystem::path& path, const char* what, int error) {
    // Once per file and kind of failure: a folder we cannot write would otherwise repeat it at every access.
    std::string key = path.string() + '\n' + what;
    if (key == m_lastReport) return;
    m_lastReport = key;
    debugPrint(L"EEPROM file %hs %hs (%hs)\r\n", path.string(), what, error ? std::strerror(error) : "not a regular file");
}

BoardEeprom::BoardEeprom() : m_memory(EEPROM_SIZE, 0xFF) {}

// m_memory stays empty here until openReadOnly() fills it.
BoardEeprom::BoardEeprom(std::function<std::filesystem::path()> file) : m_file(std::move(file)) {}

BoardEeprom::~BoardEeprom() { closeFile(); }

std::filesystem::path BoardEeprom::dataFolderFile() { return dataFolder() / "eeprom.bin"; }

bool BoardEeprom::fits(std::uint32_t address, std::uint32_t count) const {
    // Subtracting instead of adding avoids wrap-around with a huge count, and the first test keeps
    // the subtraction from going below zero. At address 2040 a count of 8 fits and 9 does not.
    return address <= EEPROM_SIZE && count <= EEPROM_SIZE - address;
}

// m_readOnly must be cleared along with the descriptor, or the next file would be served from the
// old file's copy. m_lastReport is kept, so reopening does not repeat a message.
void BoardEeprom::closeFile() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_readOnly = false;
    m_openPath.clear();
}

// A file we may read but not write (a read-only folder or medium): its
// settings hold for this run, and what changes is kept in memory only.
bool BoardEeprom::openReadOnly(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO; the
    // regular-file test then rejects it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Blank first, so that a file of 1000 bytes leaves 1000..2047 at 0xFF. Bytes beyond
    // EEPROM_SIZE are not read.
    m_memory.assign(EEPROM_SIZE, 0xFF);
    std::size_t done = 0;
    while (regular && done < EEPROM_SIZE) {
        const ssize_t n = ::pread(fd, m_memory.data() + done, EEPROM_SIZE - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!regular) return false;
    // From here m_fd stays -1 and this flag alone marks the file as open, until the path changes.
    m_readOnly = true;
    m_openPath = path;
    const std::string key = path.string() + "\nread-only";
    if (key != m_lastReport) {
        m_lastReport = key;
        debugPrint(L"EEPROM file %hs is read-only: its settings are used, but changes will not be kept\r\n",
                   path.string());
    }
    return true;
}

bool BoardEeprom::openFile(bool create) {
    const std::filesystem::path path = m_file();
    if ((m_fd >= 0 || m_readOnly) && path == m_openPath) return true;
    closeFile();

    bool created = false;
    // Opened without O_CREAT, so that a mere read does not create the file.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM) && openReadOnly(path)) return true;
    if (fd < 0 && errno == ENOENT) {
        if (!create) return false;
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        // O_EXCL makes `created` true only if this call made the file. If another process made it
        // in between, the next open takes that one.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (fd < 0) {
        reportFileError(path, "cannot be opened", errno);
        return false;
    }

    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reportFileError(path, "cannot be used", S_ISREG(st.st_mode) ? errno : 0);
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // A new file has size 0 and is filled by this same step. A file of 2000 bytes gets 48 bytes of
    // 0xFF at offset 2000; a longer one keeps its first EEPROM_SIZE bytes.
    if (size != EEPROM_SIZE) {
        bool repaired;
        if (size < EEPROM_SIZE) {
            std::vector<std::uint8_t> blank(EEPROM_SIZE - size, 0xFF);
            repaired = writeAll(fd, blank.data(), blank.size(), static_cast<off_t>(size));
        } else {
            repaired = ::ftruncate(fd, EEPROM_SIZE) == 0;
        }
        if (!created)
            debugPrint(L"EEPROM file %hs had %i64d bytes; %hs to 2048\r\n", path.string(),
                       static_cast<std::int64_t>(size), repaired ? "repaired" : "could not be repaired");
        if (!repaired && created) reportFileError(path, "cannot be written", errno);
    }
    // Kept even if the repair failed: read() gives 0xFF past the end of a short file.
    m_fd = fd;
    m_openPath = path;
    return true;
}

bool BoardEeprom::read(std::uint32_t address, std::uint8_t* bytes, std::uint32_t count) {
    // Filled before the range check, so the buffer must hold `count` bytes even for a run that is
    // refused. The fill also supplies the bytes a short file cannot.
    std::memset(bytes, 0xFF, count);
    if (!fits(address, count)) return false;
    std::lock_guard lock(m_mutex);
    if (!m_file) {
        std::memcpy(bytes, m_memory.data() + address, count);
        return true;
    }
    if (!openFile(false)) return true;  // no file yet: a blank EEPROM
    if (m_readOnly) {
        std::memcpy(bytes, m_memory.data() + address, count);
        return true;
    }
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(m_fd, bytes + done, count - done, static_cast<off_t>(address + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a file cut short behind our back: the rest reads blank
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool BoardEeprom::write(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count) {
    if (!fits(address, count)) return false;
    std::lock_guard lock(m_mutex);
    if (!m_file) {
        std::memcpy(m_memory.data() + address, bytes, count);
        return true;
    }
    if (!openFile(true)) return false;
    // Returns true although the change lives only in m_memory and is lost when the file is closed.
    if (m_readOnly) {
        std::memcpy(m_memory.data() + address, bytes, count);
        return true;
    }
    if (!writeAll(m_fd, bytes, count, static_cast<off_t>(address))) {
        reportFileError(m_openPath, "cannot be written", errno);
        return false;
    }
    return true;
}

}  // namespace platform
