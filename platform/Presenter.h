#pragma once
// Shows the instrument's screen on this machine: an SDL window with the
// framebuffer scaled by two, its brightness following the backlight level,
// and the keyboard as the keypad (F1 to F4 the soft keys, the arrows, Enter,
// and Escape as the Power key, held as long as Escape is held). Without a
// display, or when asked to run headless, there is no window and nothing
// else changes. Closing the window ends the process like SIGTERM.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/GdiTypes.h"

namespace platform {

class Presenter {
public:
    struct Options {
        bool headless = false;
        int scale = 2;
        // The backlight level (60, 120 or 240); null: always full brightness.
        std::function<std::uint32_t()> backlightLevel;
    };

    explicit Presenter(Options options);
    // Closes the window and joins its thread.
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // The keypad key of a keyboard key (an SDL key code), 0 for none.
    static UINT keypadKey(std::int32_t sdlKey);
    // The board's keypad bit of a keypad key (0 "SoftKey1" ... 9 "Power").
    static std::uint32_t keypadBit(UINT virtualKey);
    // Brightness in percent at a backlight level.
    static int brightnessPercent(std::uint32_t backlightLevel);

private:
    void run();

    Options m_options;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace platform
