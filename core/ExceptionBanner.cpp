/*
 * Holds a failed thread in a loop that repaints its banner through a mutex-guarded painter, or
 * prints the text at most once while none is set.
 */
#include "core/ExceptionBanner.h"

#include <mutex>

#include "platform/Debug.h"
#include "platform/Thread.h"
#include "platform/Wait.h"

namespace core {

namespace {
std::mutex g_painterMutex;
BannerPainter g_painter;

// Returns a copy, so painting runs outside the lock and cannot block setBannerPainter.
BannerPainter painter() {
    std::lock_guard lock(g_painterMutex);
    return g_painter;
}
}  // namespace

std::wstring exceptionBannerText(const std::wstring& threadName, std::uint32_t code, const void* address) {
    return platform::formatDebug(L" EXCEPTION %X at %p in '%.10s' ", code, address, threadName);
}

void setBannerPainter(BannerPainter p) {
    std::lock_guard lock(g_painterMutex);
    g_painter = std::move(p);
}

void showExceptionBanner(const std::wstring& threadName, std::uint32_t code, const void* address) {
    const std::wstring text = exceptionBannerText(threadName, code, address);
    bool printed = false;
    while (!platform::currentThreadReleased()) {
        // Fetched anew each round, so a painter set meanwhile takes over on the next pass.
        if (BannerPainter paint = painter()) {
            paint(text);
        } else if (!printed) {
            platform::debugPrint(L"%s\r\n", text);
        }
        printed = true;
        platform::sleepMs(10);
    }
}

}  // namespace core
