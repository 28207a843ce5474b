#pragma once
// The last-resort display of a thread that failed: a one-line banner at the
// top left of the screen, redrawn every 10 ms for as long as the thread is
// held there.

#include <cstdint>
#include <functional>
#include <string>

namespace core {

// " EXCEPTION %X at %p in '%.10s' "
std::wstring exceptionBannerText(const std::wstring& threadName, std::uint32_t code, const void* address);

// Draws the banner until the thread is released (its owner joins it or the
// process ends). On the device it never returns.
void showExceptionBanner(const std::wstring& threadName, std::uint32_t code, const void* address);

// How the banner reaches the screen: set by the graphics layer when it
// starts. Until then the banner is printed once to the debug output.
using BannerPainter = std::function<void(const std::wstring& text)>;
void setBannerPainter(BannerPainter painter);

}  // namespace core
