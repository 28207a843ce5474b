#include "core/ThreadGuard.h"

#include <exception>

#include "core/ExceptionBanner.h"
#include "platform/Debug.h"
#include "platform/Trap.h"

namespace core {

namespace {

void announce(const std::wstring& name) {
    platform::setCurrentThreadName(name);
    platform::debugPrint(L"Thread '%s' (0x%x)\r\n", name, platform::currentThreadId());
}

void guard(const std::wstring& name, const std::function<void()>& body) {
    std::uint32_t code = 0;
    const void* address = nullptr;
    try {
        body();
        return;
    } catch (const platform::ThreadHalt& halt) {
        code = platform::EXCEPTION_BREAKPOINT;
        address = halt.address();
    } catch (const std::exception& e) {
        // With a debugger attached the exception goes on to it.
        if (platform::isDebuggerAttached()) throw;
        platform::debugPrint(L"Unhandled exception in thread '%s': %hs\r\n", name, e.what());
        code = platform::EXCEPTION_CPP;
    } catch (...) {
        if (platform::isDebuggerAttached()) throw;
        code = platform::EXCEPTION_CPP;
    }
    // Outside the catch block, so the exception object is gone and the
    // stack unwound: every lock the thread held is free again.
    showExceptionBanner(name, code, address);
}

}  // namespace

void runGuarded(const std::wstring& name, const std::function<void()>& body) {
    announce(name);
    guard(name, body);
}

platform::Thread startThread(std::wstring name, std::function<void()> body) {
    platform::Thread thread;
    thread.start([name, body = std::move(body)] { guard(name, body); }, [name] { announce(name); });
    return thread;
}

}  // namespace core
