/*
 * Counts requests to end the program and passes them on as a shutdown unless a recorder is alive.
 */
#include "platform/ProcessEnd.h"

#include <atomic>

#include "platform/Debug.h"
#include "platform/Thread.h"

namespace platform {

namespace {
std::atomic<std::uint32_t> g_requests{0};
std::atomic<int> g_recorders{0};
}  // namespace

void endProcess() {
    ++g_requests;
    if (g_recorders > 0) {
        debugPrint(L"Process end requested (recorded only)\r\n");
        return;
    }
    debugPrint(L"Process end requested; ending the program\r\n");
    requestShutdown();
}

std::uint32_t processEndRequests() { return g_requests; }

// Takes the count at the start, so that requests() can subtract it. A count of recorders, not a
// flag, lets several overlap.
ProcessEndRecorder::ProcessEndRecorder() : m_before(g_requests) { ++g_recorders; }
ProcessEndRecorder::~ProcessEndRecorder() { --g_recorders; }

}  // namespace platform
