#include "platform/PcLinkOptions.h"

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

void announcePcLink(const std::string& line) {
    debugPrint(L"%hs\r\n", line);
    if (g_onStdout) {
        std::lock_guard lock(g_mutex);
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    }
}

void setPcLinkAnnouncedOnStdout(bool on) { g_onStdout = on; }

}  // namespace platform
