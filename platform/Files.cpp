/*
 * Carries out file and folder operations on device paths by translating them to host paths and
 * calling POSIX, turning failures into Windows-style last errors. Operations that take a path
 * check that its drive is present before they touch the host. An open File tracks a logical
 * position of its own, because readLine() reads ahead and leaves the descriptor further on than
 * the caller has consumed; read(), write(), seek() and truncate() all reconcile the two.
 * Process-wide switches, each behind an atomic or a mutex, let tests make writes fail, hang or run
 * out of space.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <cwctype>
#include <mutex>

#include "platform/LastError.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"

namespace platform {

namespace {

std::atomic<bool> g_failWrites{false};
// Guards g_stallWrites and g_stalledWrites; g_stallEnded is waited on with it.
std::mutex g_stallMutex;
std::condition_variable g_stallEnded;
bool g_stallWrites = false;
int g_stalledWrites = 0;
// Guards g_fakeSpace and g_fakeSpaceFills, which writes on several threads may read and reduce.
std::mutex g_fakeSpaceMutex;
std::optional<DiskSpace> g_fakeSpace;
bool g_fakeSpaceFills = false;

bool hostIsDirectory(const std::filesystem::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A path on an absent drive fails as the device's file system does.
bool driveMissing(const std::wstring& devicePath) {
    if (drivePresent(devicePath)) return false;
    setLastError(ERROR_PATH_NOT_FOUND);
    return true;
}

// Matches name from n against pattern from p. A '*' tries every remaining tail of the name, the
// empty one included, so "a*" accepts "a". For "*.txt" and "a.TXT", the tail at 0 fails on 'a'
// against '.', then the tail at 1 matches without regard to case.
bool matches(const std::wstring& name, std::size_t n, const std::wstring& pattern, std::size_t p) {
    while (p < pattern.size()) {
        if (pattern[p] == L'*') {
            for (std::size_t k = n; k <= name.size(); ++k)
                if (matches(name, k, pattern, p + 1)) return true;
            return false;
        }
        if (n >= name.size()) return false;
        if (pattern[p] != L'?' && std::towlower(pattern[p]) != std::towlower(name[n])) return false;
        ++n;
        ++p;
    }
    // The pattern is used up, so the name must be too: "a" does not match "ab".
    return n == name.size();
}

}  // namespace

// An empty root means the path is not on a removable drive, which counts as present.
bool drivePresent(const std::wstring& devicePath) {
    const std::filesystem::path root = removableRootOf(devicePath);
    return root.empty() || hostIsDirectory(root);
}

bool createDirectory(const std::wstring& devicePath) {
    if (driveMissing(devicePath)) return false;
    const std::filesystem::path host = toHostPath(devicePath);
    if (host == removableRootOf(devicePath)) {
        // The drive's root exists (it is present): never made here.
        setLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    if (::mkdir(host.c_str(), 0777) == 0) return true;
    // For mkdir, ENOENT means that a parent is missing, so it is reported as a path error and not
    // passed to the general errno mapping.
    if (errno == ENOENT) {
        setLastError(ERROR_PATH_NOT_FOUND);
    } else {
        setLastErrorFromErrno(errno);
    }
    return false;
}

bool deleteFile(const std::wstring& devicePath) {
    if (driveMissing(devicePath)) return false;
    const std::filesystem::path host = toHostPath(devicePath);
    // Folders are refused before unlink(), so the caller gets one fixed error for them instead of
    // whatever errno the host picks.
    if (hostIsDirectory(host)) {
        setLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (::unlink(host.c_str()) == 0) return true;
    setLastErrorFromErrno(errno);
    return false;
}

bool pathExists(const std::wstring& devicePath) {
    if (!drivePresent(devicePath)) return false;
    struct stat st{};
    return ::stat(toHostPath(devicePath).c_str(), &st) == 0;
}

bool isDirectory(const std::wstring& devicePath) {
    return drivePresent(devicePath) && hostIsDirectory(toHostPath(devicePath));
}

std::vector<FoundFile> findFiles(const std::wstring& folderDevicePath, const std::wstring& pattern) {
    std::vector<FoundFile> out;
    if (driveMissing(folderDevicePath)) return out;
    const std::filesystem::path folder = toHostPath(folderDevicePath);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        setLastError(ERROR_PATH_NOT_FOUND);
        return out;
    }
    while (dirent* e = ::readdir(dir)) {
        const std::string raw = e->d_name;
        if (raw == "." || raw == "..") continue;
        const std::wstring name = fromUtf8(raw, L'?');
        if (!matches(name, 0, pattern, 0)) continue;
        struct stat st{};
        // Looks the entry up by its raw bytes, since the converted name need not lead back to the
        // same file. An entry that can't be examined, perhaps because it was deleted meanwhile, is
        // left out.
        if (::stat((folder / raw).c_str(), &st) != 0) continue;
        out.push_back({name, S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_size)});
    }
    ::closedir(dir);
    // readdir() promises no order. The comparison is by character code, so "B.txt" comes before
    // "a.txt".
    std::sort(out.begin(), out.end(), [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    if (out.empty()) setLastError(ERROR_FILE_NOT_FOUND);
    return out;
}

std::optional<DiskSpace> diskFreeSpace(const std::wstring& devicePath) {
    if (driveMissing(devicePath)) return std::nullopt;
    {
        // The drive check comes first, so faked numbers do not make an absent drive look present.
        std::lock_guard lock(g_fakeSpaceMutex);
        if (g_fakeSpace) return g_fakeSpace;
    }
    struct statvfs vfs{};
    if (::statvfs(toHostPath(devicePath).c_str(), &vfs) != 0) {
        setLastErrorFromErrno(errno);
        return std::nullopt;
    }
    DiskSpace s;
    // The block counts are in units of f_frsize. They are widened to 64 bits before multiplying so
    // that large drives do not overflow. f_bavail leaves out blocks reserved for privileged users,
    // while f_bfree includes them.
    s.freeToCaller = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    s.total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    s.totalFree = static_cast<std::uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    return s;
}

// The object holds nothing itself; its numbers are process-wide. A second one alive at the same
// time would replace the first one's numbers, and the end of either clears them for both, so use
// one at a time.
FakeDiskSpace::FakeDiskSpace(std::uint64_t freeToCaller, std::uint64_t total, Writes writes) {
    std::lock_guard lock(g_fakeSpaceMutex);
    g_fakeSpace = DiskSpace{freeToCaller, total, freeToCaller};
    g_fakeSpaceFills = writes == Writes::FillTheDrive;
}

FakeDiskSpace::~FakeDiskSpace() {
    std::lock_guard lock(g_fakeSpaceMutex);
    g_fakeSpace.reset();
    g_fakeSpaceFills = false;
}

std::uint64_t FakeDiskSpace::freeToCaller() const {
    std::lock_guard lock(g_fakeSpaceMutex);
    // g_fakeSpace has a value here because the constructor set it and the destructor is what
    // clears it.
    return g_fakeSpace->freeToCaller;
}

void FakeDiskSpace::set(std::uint64_t freeToCaller) {
    std::lock_guard lock(g_fakeSpaceMutex);
    g_fakeSpace->freeToCaller = freeToCaller;
    g_fakeSpace->totalFree = freeToCaller;
}

File::~File() { close(); }

File::File(File&& other) noexcept
    : m_fd(other.m_fd),
      m_removable(other.m_removable),
      m_position(other.m_position),
      m_readBuffer(std::move(other.m_readBuffer)),
      m_readStart(other.m_readStart) {
    // Ownership of the descriptor has moved: without this, both objects would close it.
    other.m_fd = -1;
}

File& File::operator=(File&& other) noexcept {
    // On self-assignment, close() would throw away the very descriptor about to be taken over.
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_position = other.m_position;
        m_removable = other.m_removable;
        m_readBuffer = std::move(other.m_readBuffer);
        m_readStart = other.m_readStart;
        other.m_fd = -1;
    }
    return *this;
}

bool File::open(const std::wstring& devicePath, Mode mode) {
    close();
    if (driveMissing(devicePath)) return false;
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::CreateAlways: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    const std::filesystem::path host = toHostPath(devicePath);
    // POSIX lets a folder be opened read-only, so folders are turned away explicitly.
    if (hostIsDirectory(host)) {
        setLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    m_fd = ::open(host.c_str(), flags, 0666);
    if (m_fd < 0) {
        // EEXIST arises from O_EXCL, that is, from Mode::CreateNew.
        if (errno == EEXIST)
            setLastError(ERROR_FILE_EXISTS);
        else
            setLastErrorFromErrno(errno);
        return false;
    }
    m_position = 0;
    m_readBuffer.clear();
    m_readStart = 0;
    m_removable = !removableRootOf(devicePath).empty();
    return true;
}

void File::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_readBuffer.clear();
    m_readStart = 0;
}

void File::failWrites(bool on) { g_failWrites = on; }

void File::stallWrites(bool on) {
    {
        std::lock_guard lock(g_stallMutex);
        g_stallWrites = on;
    }
    // Wakes every waiting write; each checks the flag again, so turning the stall on merely sends
    // them back to waiting.
    g_stallEnded.notify_all();
}

int File::stalledWrites() {
    std::lock_guard lock(g_stallMutex);
    return g_stalledWrites;
}

bool File::write(const void* data, std::size_t size) {
    if (m_fd < 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    {
        std::unique_lock lock(g_stallMutex);
        // A write that need not wait raises and lowers the count within one hold of the lock, so
        // stalledWrites() never sees it.
        ++g_stalledWrites;
        g_stallEnded.wait(lock, [] { return !g_stallWrites; });
        --g_stalledWrites;
    }
    if (g_failWrites) {
        setLastError(ERROR_WRITE_FAULT);
        return false;
    }
    // Unread buffered bytes mean the descriptor is ahead of m_position. After a 10-byte first line
    // of a 100-byte file it stands at 100, and writing there would append instead of continuing at
    // 10. Once the buffer is used up, the two agree and no seek is needed.
    if (m_readStart < m_readBuffer.size()) {
        // Writing after a line read: continue at the logical position.
        m_readBuffer.clear();
        m_readStart = 0;
        if (::lseek(m_fd, static_cast<off_t>(m_position), SEEK_SET) < 0) {
            setLastErrorFromErrno(errno);
            return false;
        }
    }
    const char* p = static_cast<const char*>(data);
    const std::size_t fits = fitOnDrive(size);
    std::size_t left = fits;
    // write() may take fewer bytes than asked, so this goes on with the rest. m_position follows
    // each piece and stays right even if a later one fails.
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            setLastErrorFromErrno(errno);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
        m_position += static_cast<std::uint64_t>(n);
    }
    if (fits < size) {
        setLastError(ERROR_DISK_FULL);
        return false;
    }
    return true;
}

// Only growth past the end of the file costs space; overwriting is free. With 100 bytes in the
// file, position 90, size 30 and 5 bytes free, growth is 20, so 30 - (20 - 5) = 15 bytes fit: 10
// overwritten and 5 new. The space is taken here, before the bytes are written.
std::size_t File::fitOnDrive(std::size_t size) {
    std::lock_guard lock(g_fakeSpaceMutex);
    if (!g_fakeSpace || !g_fakeSpaceFills || !m_removable) return size;
    const std::uint64_t end = this->size();
    const std::uint64_t growth = m_position + size > end ? m_position + size - end : 0;
    const std::uint64_t room = g_fakeSpace->freeToCaller;
    const std::size_t fits = growth <= room ? size : static_cast<std::size_t>(size - (growth - room));
    const std::uint64_t taken = std::min(growth, room);
    g_fakeSpace->freeToCaller -= taken;
    // Capped so that the unsigned total cannot wrap below zero.
    g_fakeSpace->totalFree -= std::min(taken, g_fakeSpace->totalFree);
    return fits;
}

// Serves bytes left over from readLine() first and returns just those, so a count below size does
// not mean the end of the file. Callers that want everything must repeat until 0, as
// readWholeFile() does.
long long File::read(void* data, std::size_t size) {
    if (m_fd < 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    const std::size_t buffered = m_readBuffer.size() - m_readStart;
    const std::size_t fromBuffer = std::min(size, buffered);
    if (fromBuffer > 0) {
        std::copy_n(m_readBuffer.data() + m_readStart, fromBuffer, static_cast<char*>(data));
        m_readStart += fromBuffer;
        m_position += fromBuffer;
        return static_cast<long long>(fromBuffer);
    }
    for (;;) {
        ssize_t n = ::read(m_fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            setLastErrorFromErrno(errno);
            return -1;
        }
        m_position += static_cast<std::uint64_t>(n);
        return n;
    }
}

// Searches the read-ahead for '\n' and refills it until one turns up, so a line may span several
// refills. The limit cuts what is stored, not what is consumed: with maxLength 4, "abcdef\n"
// yields "abcd" and the position moves on by 7.
bool File::readLine(std::string& line, std::size_t maxLength) {
    line.clear();
    bool any = false;
    for (;;) {
        const char* start = m_readBuffer.data() + m_readStart;
        const std::size_t buffered = m_readBuffer.size() - m_readStart;
        const void* found = buffered > 0 ? std::memchr(start, '\n', buffered) : nullptr;
        const std::size_t take = found ? static_cast<std::size_t>(static_cast<const char*>(found) - start) + 1 : buffered;
        if (line.size() < maxLength) line.append(start, std::min(take, maxLength - line.size()));
        // Tells a last line without '\n', which is still returned, from the true end of the file.
        any = any || take > 0;
        m_readStart += take;
        m_position += take;
        if (found) return true;
        // Refill: the buffer is used up.
        m_readBuffer.resize(readAhead);
        m_readStart = 0;
        ssize_t n;
        do {
            n = ::read(m_fd, m_readBuffer.data(), readAhead);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            if (n < 0) setLastErrorFromErrno(errno);
            m_readBuffer.clear();
            return any;
        }
        m_readBuffer.resize(static_cast<std::size_t>(n));
    }
}

bool File::flush() {
    if (m_fd < 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // EINVAL means the descriptor does not support syncing, which is not treated as a failure. No
    // written data waits in this object, so there is nothing else to push out.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool File::seek(std::uint64_t position) {
    if (m_fd < 0 || ::lseek(m_fd, static_cast<off_t>(position), SEEK_SET) < 0) {
        setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The buffered bytes belong to the old position and would otherwise be returned by the next
    // read.
    m_readBuffer.clear();
    m_readStart = 0;
    m_position = position;
    return true;
}

bool File::truncate(std::uint64_t size) {
    if (m_fd < 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Measured before the cut, as the old size is lost afterwards: going from 1000 to 400 bytes
    // gives 600 back to the faked drive.
    const std::uint64_t before = this->size();
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    if (before > size) {
        // What was cut off is free again.
        std::lock_guard lock(g_fakeSpaceMutex);
        if (g_fakeSpace && g_fakeSpaceFills && m_removable) {
            g_fakeSpace->freeToCaller += before - size;
            g_fakeSpace->totalFree += before - size;
        }
    }
    // ftruncate() does not move the descriptor's offset; seek() does, and drops the read-ahead as
    // well.
    return seek(size);
}

// Asks the system each time, so growth by writes is included. A closed file and a failed query
// both give 0.
std::uint64_t File::size() const {
    struct stat st{};
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// An empty file gives an empty string, not nullopt. If a read fails midway, the part already read
// is discarded.
std::optional<std::string> readWholeFile(const std::wstring& devicePath) {
    File f;
    if (!f.open(devicePath, File::Mode::Read)) return std::nullopt;
    std::string out;
    char buf[65536];
    for (;;) {
        long long n = f.read(buf, sizeof buf);
        if (n < 0) return std::nullopt;
        if (n == 0) return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace platform
