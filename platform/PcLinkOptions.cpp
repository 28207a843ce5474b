#include "platform/PcLinkOptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/Debug.h"

namespace platform {

namespace {
std::mutex g_mutex;
PcLinkOptions g_options;
std::atomic<bool> g_onStdout{false};
}  // namespace

void setPcLinkOptions(const PcLinkOptions& options) {
    std::lock_guard lock(g_mutex);
    g_options = options;
}

PcLinkOptions pcLinkOptions() {
    std::lock_guard lock(g_mutex);
    return g_options;
}

namespace {

// Standard output and the debug output's standard error are one file (both
// on the terminal, or redirected together): the debug line says it already.
bool stdoutIsDebugOutput() {
    if (!debugGoesToStderr()) return false;
    struct stat out = {};
    struct stat err = {};
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0) return false;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

}  // namespace

void announcePcLink(const std::string& line) {
    debugPrint(L"%hs\r\n", line);
    if (g_onStdout && !stdoutIsDebugOutput()) {
        std::lock_guard lock(g_mutex);
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    }
}

void setPcLinkAnnouncedOnStdout(bool on) { g_onStdout = on; }

}  // namespace platform
