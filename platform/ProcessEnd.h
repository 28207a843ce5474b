#pragma once
// The program's own end, asked for by the PC (its exit command): the same
// orderly end as a SIGTERM, so that the main loop stops and every owner
// tears down (the data logger closes its file). Every request is recorded
// and printed; while a ProcessEndRecorder lives (tests) nothing ends.

#include <cstdint>

namespace platform {

void endProcess();
std::uint32_t processEndRequests();

class ProcessEndRecorder {
public:
    ProcessEndRecorder();
    ~ProcessEndRecorder();
    ProcessEndRecorder(const ProcessEndRecorder&) = delete;
    ProcessEndRecorder& operator=(const ProcessEndRecorder&) = delete;
    // Requests since this recorder was made.
    std::uint32_t requests() const { return processEndRequests() - m_before; }

private:
    std::uint32_t m_before;
};

}  // namespace platform
