#include "platform/Trap.h"

#include <dlfcn.h>
#include <fstream>
#include <string>
#include <csignal>

namespace platform {

bool isDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            return std::stol(line.substr(10)) != 0;
        }
    }
    return false;
}

namespace {
// Addresses are shown relative to the program's load address, so that they
// can be looked up in the binary whatever ASLR chose.
const void* programOffset(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) && info.dli_fbase) {
        return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(address) -
                                             reinterpret_cast<std::uintptr_t>(info.dli_fbase));
    }
    return address;
}
}  // namespace

__attribute__((noinline)) void trap() {
    const void* caller = __builtin_return_address(0);
    if (isDebuggerAttached()) {
        std::raise(SIGTRAP);
        return;
    }
    throw ThreadHalt(programOffset(caller));
}

}  // namespace platform
