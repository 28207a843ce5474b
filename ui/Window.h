#pragma once
// One top-level window of a view (or the UI thread's base window). It owns
// an off-screen surface of its size holding the background of its layout's
// content, and composes every paint from that surface and the layout's
// foreground, so that a value change never flickers and never redraws what
// did not change.

#include "cegui/MemoryDc.h"
#include "platform/GdiTypes.h"

namespace Ui {

class WindowLayout;

class WindowInterface {
public:
    virtual ~WindowInterface() = default;
    virtual platform::SIZE clientSize() const = 0;
    virtual void invalidate(const platform::RECT& rect) = 0;
    virtual platform::POINT clientToScreen(platform::POINT point) const = 0;
};

class Window : public WindowInterface {
public:
    Window(platform::LONG left, platform::LONG top, platform::LONG right, platform::LONG bottom);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Detaches the old layout; a new one gets its background painted into
    // the surface and the whole window repainted.
    void setLayout(WindowLayout* layout);
    WindowLayout* layout() const { return m_layout; }
    platform::HWND handle() const { return m_window; }

    platform::SIZE clientSize() const override;
    // Asks for a repaint of what the layout has gathered (its pending
    // foreground rectangle, which already holds this one).
    void invalidate(const platform::RECT& rect) override;
    platform::POINT clientToScreen(platform::POINT point) const override;

private:
    static platform::LRESULT windowProcedure(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                             platform::LPARAM lParam);
    void paint();

    cegui::MemoryDc m_surface;
    platform::HWND m_window;
    WindowLayout* m_layout = nullptr;
};

}  // namespace Ui
