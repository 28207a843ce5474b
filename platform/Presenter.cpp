/*
 * Runs a window thread that feeds keyboard input to the program and paints the framebuffer. The
 * constructor starts the thread unless headless, and the destructor raises the stop flag and joins
 * it; SDL is set up, used and shut down on that one thread. Each pass of its loop waits briefly
 * for events, handles those pending, and repaints only when the framebuffer's generation or the
 * brightness has changed.
 */
#include "platform/Presenter.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/Board.h"
#include "platform/Debug.h"
#include "platform/Framebuffer.h"
#include "platform/Thread.h"
#include "platform/Windowing.h"

namespace platform {

Presenter::Presenter(Options options) : m_options(std::move(options)) {
    if (m_options.headless) return;
    // Started in the body, once m_options and m_stop, which run() reads, are constructed.
    m_thread = std::thread([this] { run(); });
}

Presenter::~Presenter() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

UINT Presenter::keypadKey(std::int32_t key) {
    switch (key) {
    case SDLK_F1:
        return VK_F5;  // soft keys 1 to 4
    case SDLK_F2:
        return VK_F8;
    case SDLK_F3:
        return VK_F9;
    case SDLK_F4:
        return VK_F10;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_F4;  // Power
    default:
        return 0;
    }
}

// Any key not listed gives 9, so pass only what keypadKey() returned for a real key. F2, for
// example, becomes VK_F8 and then bit 1.
std::uint32_t Presenter::keypadBit(UINT vk) {
    switch (vk) {
    case VK_F5:
        return 0;
    case VK_F8:
        return 1;
    case VK_F9:
        return 2;
    case VK_F10:
        return 3;
    case VK_UP:
        return 4;
    case VK_DOWN:
        return 5;
    case VK_LEFT:
        return 6;
    case VK_RIGHT:
        return 7;
    case VK_RETURN:
        return 8;
    default:
        return 9;  // Power
    }
}

int Presenter::brightnessPercent(std::uint32_t level) {
    // Dim, never dark: 60 -> 62 %, 120 -> 75 %, 240 -> 100 %.
    if (level > 240) level = 240;
    // Half the light is fixed and half follows the level, so level 0 still gives 240 * 100 / 480 =
    // 50 %. The cap above limits the result to 100, which keeps the scaled channels in run()
    // within 8 bits.
    return static_cast<int>((level + 240) * 100 / 480);
}

void Presenter::run() {
    setCurrentThreadName(L"Presenter");
    // SDL would fall back to drivers that show nothing; without a display
    // (or a driver asked for by name) there is no window.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !(driver && *driver)) {
        debugPrint(L"Presenter: no display, running without a window\r\n");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        debugPrint(L"Presenter: no display (%hs), running without a window\r\n", SDL_GetError());
        return;
    }
    const int scale = m_options.scale > 0 ? m_options.scale : 1;
    SDL_Window* window = SDL_CreateWindow("lpm", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_WIDTH * scale,
                                          SCREEN_HEIGHT * scale, 0);
    // Each object is created only if the one before it exists, so a null texture stands for a
    // failure of any of the three.
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                        SCREEN_WIDTH, SCREEN_HEIGHT)
                                    : nullptr;
    if (!texture) {
        debugPrint(L"Presenter: no window (%hs), running without one\r\n", SDL_GetError());
    } else {
        std::uint64_t shown = ~std::uint64_t{0};
        // No real brightness is negative, so the first pass paints whatever the generation is.
        int shownBrightness = -1;
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
        while (!m_stop) {
            SDL_Event event;
            // The timeout also bounds how long a new frame, a backlight change or m_stop goes
            // unnoticed while no event arrives.
            if (SDL_WaitEventTimeout(&event, 15)) {
                do {
                    if (event.type == SDL_QUIT) {
                        requestShutdown();
                    } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
                        if (UINT vk = keypadKey(event.key.keysym.sym)) {
                            const bool down = event.type == SDL_KEYDOWN;
                            injectKey(vk, down, event.key.repeat != 0);
                            board().setKeyDown(keypadBit(vk), down);
                        }
                    } else if (event.type == SDL_WINDOWEVENT) {
                        shown = ~std::uint64_t{0};  // exposed or resized: draw again
                    }
                } while (SDL_PollEvent(&event));
            }
            const int brightness = brightnessPercent(m_options.backlightLevel ? m_options.backlightLevel() : 240);
            // Read before the snapshot: a change between the two then costs at most one extra
            // repaint. In the other order the new number could be stored with the old pixels, and
            // the change would stay unseen.
            const std::uint64_t generation = Framebuffer::instance().generation();
            if (generation == shown && brightness == shownBrightness) continue;
            shown = generation;
            shownBrightness = brightness;
            const std::vector<COLORREF> pixels = Framebuffer::instance().snapshot();
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                const std::uint32_t r = GetRValue(pixels[i]) * brightness / 100;
                const std::uint32_t g = GetGValue(pixels[i]) * brightness / 100;
                const std::uint32_t b = GetBValue(pixels[i]) * brightness / 100;
                // COLORREF holds red in its low byte, while the texture wants it above green and
                // blue: RGB(255, 0, 0) at 75 % becomes 0xFFBF0000.
                argb[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
            SDL_UpdateTexture(texture, nullptr, argb.data(), SCREEN_WIDTH * 4);
            SDL_RenderClear(renderer);
            // Null rectangles stretch the whole texture over the whole window, which is where the
            // scale takes effect.
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
    }
    // Released in reverse order of creation, as a texture belongs to its renderer and the renderer
    // to its window.
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform
