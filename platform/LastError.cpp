/*
 * Keeps one error code per thread and translates errno values into the device's codes, several of
 * which stand for more than one errno.
 */
#include "platform/LastError.h"

#include <cerrno>

namespace platform {

namespace {
// Being thread-local it needs no lock, and a failure on one thread cannot overwrite another's
// code. Reading it does not clear it.
thread_local std::uint32_t t_lastError = ERROR_SUCCESS;
}

std::uint32_t lastError() { return t_lastError; }

void setLastError(std::uint32_t code) { t_lastError = code; }

void setLastErrorFromErrno(int err) {
    switch (err) {
    case 0: t_lastError = ERROR_SUCCESS; break;
    case ENOENT: t_lastError = ERROR_FILE_NOT_FOUND; break;
    case ENOTDIR: t_lastError = ERROR_PATH_NOT_FOUND; break;
    case EACCES:
    case EPERM:
    case EROFS: t_lastError = ERROR_ACCESS_DENIED; break;
    case EBADF: t_lastError = ERROR_INVALID_HANDLE; break;
    case ENOMEM: t_lastError = ERROR_NOT_ENOUGH_MEMORY; break;
    case ENOSPC:
    case EDQUOT: t_lastError = ERROR_DISK_FULL; break;
    case EEXIST: t_lastError = ERROR_ALREADY_EXISTS; break;
    case EINVAL: t_lastError = ERROR_INVALID_PARAMETER; break;
    case ETIMEDOUT: t_lastError = ERROR_TIMEOUT; break;
    case ENXIO:
    case ENODEV: t_lastError = ERROR_DEVICE_NOT_CONNECTED; break;
    case EIO: t_lastError = ERROR_WRITE_FAULT; break;
    // Unmapped values keep their number under bit 29, apart from the device codes: 200 becomes
    // 0x200000C8.
    default: t_lastError = 0x20000000u | static_cast<std::uint32_t>(err); break;
    }
}

}  // namespace platform
