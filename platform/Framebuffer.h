#pragma once
// The instrument's screen: one 320 x 240 surface of COLORREF pixels, drawn
// by the UI thread's windows, by any thread's exception banner and read by
// the screen capture and the presenter. Every access holds its lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/Surface.h"

namespace platform {

class Framebuffer {
public:
    static Framebuffer& instance();

    std::recursive_mutex& mutex() { return m_mutex; }
    // Under the lock only.
    Surface& surface() { return m_surface; }
    // Called after every change, so the presenter knows when to show a new frame.
    void touched() { m_generation.fetch_add(1, std::memory_order_release); }
    std::uint64_t generation() const { return m_generation.load(std::memory_order_acquire); }

    // A copy of the pixels, rows top first.
    std::vector<COLORREF> snapshot();
    void fill(COLORREF colour);

private:
    Framebuffer() : m_surface(SCREEN_WIDTH, SCREEN_HEIGHT) {}
    std::recursive_mutex m_mutex;
    Surface m_surface;
    std::atomic<std::uint64_t> m_generation{0};
};

// The screen's pixels as they are now (for tests and the screenshot option).
inline std::vector<COLORREF> screenSnapshot() { return Framebuffer::instance().snapshot(); }

}  // namespace platform
