/*
 * Reads a whole regular file into memory under a size limit, reporting any refusal as text. The
 * checks run on the open descriptor rather than the path, so the file examined is the one read.
 */
#include "platform/HostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

HostFileRead readSmallRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    HostFileRead result;
    // Non-blocking, so that opening a FIFO returns at once; fstat then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // An absent file sets the reason too, so callers that want to stay quiet must test this
        // flag.
        result.missing = errno == ENOENT;
        result.why = std::strerror(errno);
        return result;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        result.why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        result.why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        result.why = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        std::string bytes;
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        for (;;) {
            // A full buffer gets one spare byte, because a zero-length read would return 0 and
            // look like the end. For a 100-byte file the second read asks for 1 byte, gets 0, and
            // the buffer is trimmed back to 100.
            if (got == bytes.size()) bytes.resize(got + 1);  // room to see a file that grew
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result.why = std::strerror(errno);
                break;
            }
            if (n == 0) {
                bytes.resize(got);
                result.bytes = std::move(bytes);
                break;
            }
            got += static_cast<std::size_t>(n);
            // The size from fstat can be outdated, so the limit is checked again after each read.
            if (got > maxBytes) {
                result.why = "larger than " + std::to_string(maxBytes) + " bytes";
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

}  // namespace platform
