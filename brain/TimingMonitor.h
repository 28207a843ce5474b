#pragma once
// The "Timing" thread's bookkeeping: from one snapshot of thread times to
// the next it reports the totals and, for each thread that used time, the
// kernel and user milliseconds it used since the previous snapshot.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ThreadTimes.h"

class TimingMonitor {
public:
    struct Record {
        std::uint64_t lastKernelMs = 0;
        std::uint64_t lastUserMs = 0;
        std::uint64_t deltaKernelMs = 0;
        std::uint64_t deltaUserMs = 0;
        bool seen = false;
    };

    // One pass over a snapshot; returns the report line
    // "(kernel,user){tid:kernel,user;...}\r\n".
    std::wstring pass(const std::vector<platform::ThreadTimes>& snapshot);

    const std::map<std::uint32_t, Record>& records() const { return m_records; }

private:
    std::map<std::uint32_t, Record> m_records;
};

// Procedure of the "Timing" thread: a report every 5 s, until released.
void timingThreadProc();
