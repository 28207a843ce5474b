#pragma once
// What a failed check does once it has printed its line. With a debugger
// attached the thread stops at a breakpoint; otherwise the thread is halted:
// ThreadHalt unwinds to the thread's guard (Thread.h), which shows the
// exception banner and parks the thread while the others run on. Unwinding
// (rather than stopping in place) releases the locks the thread held.

#include <cstdint>
#include <exception>

namespace platform {

// Exception codes shown in the banner.
constexpr std::uint32_t EXCEPTION_BREAKPOINT = 0x80000003u;
constexpr std::uint32_t EXCEPTION_CPP = 0xE06D7363u;  // a thrown exception nothing caught

class ThreadHalt : public std::exception {
public:
    explicit ThreadHalt(const void* address) : m_address(address) {}
    const char* what() const noexcept override { return "thread halted by a failed check"; }
    // Where the check that failed called trap() (an offset into the program).
    const void* address() const { return m_address; }

private:
    const void* m_address;
};

bool isDebuggerAttached();

// Raises SIGTRAP under a debugger and returns when the debugger continues;
// otherwise throws ThreadHalt.
void trap();

}  // namespace platform
