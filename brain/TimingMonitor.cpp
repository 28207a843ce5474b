#include "brain/TimingMonitor.h"

#include "platform/Debug.h"
#include "platform/Thread.h"
#include "platform/Wait.h"

std::wstring TimingMonitor::pass(const std::vector<platform::ThreadTimes>& snapshot) {
    std::uint64_t kernelTotal = 0;
    std::uint64_t userTotal = 0;
    for (const platform::ThreadTimes& t : snapshot) {
        Record& r = m_records[t.threadId];
        // A thread id reused by a new thread can show less time than the old
        // record: count the new thread's whole time rather than wrap around.
        r.deltaKernelMs = t.kernelMs >= r.lastKernelMs ? t.kernelMs - r.lastKernelMs : t.kernelMs;
        r.deltaUserMs = t.userMs >= r.lastUserMs ? t.userMs - r.lastUserMs : t.userMs;
        r.seen = true;
        r.lastKernelMs = t.kernelMs;
        r.lastUserMs = t.userMs;
        kernelTotal += r.deltaKernelMs;
        userTotal += r.deltaUserMs;
    }
    std::wstring line = platform::formatDebug(L"(%i64d,%i64d){", kernelTotal, userTotal);
    for (auto it = m_records.begin(); it != m_records.end();) {
        Record& r = it->second;
        if (!r.seen) {
            it = m_records.erase(it);
            continue;
        }
        if (r.deltaKernelMs != 0 || r.deltaUserMs != 0)
            line += platform::formatDebug(L"%x:%i64d,%i64d;", it->first, r.deltaKernelMs, r.deltaUserMs);
        r.seen = false;
        ++it;
    }
    line += L"}\r\n";
    return line;
}

void timingThreadProc() {
    platform::setCurrentThreadPriority(249);
    TimingMonitor monitor;
    platform::Event never(platform::Event::Reset::Manual);
    for (;;) {
        // Sleeps 5 s, waking early only when the process ends.
        if (platform::waitAny({&never, &platform::shutdownEvent()}, 5000) != platform::WAIT_TIMEOUT) return;
        if (platform::currentThreadReleased()) return;
        platform::debugWrite(monitor.pass(platform::threadTimesSnapshot()));
    }
}
