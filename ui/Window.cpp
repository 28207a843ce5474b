/*
 * Shows a layout in a popup window, in two stages. The layout's background is painted into an
 * off-screen surface when the layout is set, and again where it is pending. WM_PAINT then copies
 * from that surface, has the foreground drawn over the copy and sends the result to the display.
 * Window and layout point at each other; setLayout() and the destructor keep both ends in step,
 * and the window does not delete its layout.
 */
#include "ui/Window.h"

#include "cegui/ClipRect.h"
#include "cegui/DcOrigin.h"
#include "cegui/Drawing.h"
#include "cegui/Instance.h"
#include "cegui/ScreenDc.h"
#include "cegui/WindowClass.h"
#include "core/Failure.h"
#include "platform/Gdi.h"
#include "platform/Windowing.h"
#include "ui/WindowLayout.h"

namespace Ui {

using namespace platform::gdi;

// The last argument hands this object to WM_CREATE, where windowProcedure() stores it for the
// messages that follow.
Window::Window(LONG left, LONG top, LONG right, LONG bottom)
    : m_surface(cegui::ScreenDc(), right - left, bottom - top),
      m_window(CreateWindowExW(WS_EX_NODRAG | WS_EX_NOANIMATION | WS_EX_TOPMOST,
                               cegui::registerWindowClass(&Window::windowProcedure, 0).c_str(), L"Orvandelis",
                               WS_POPUP | WS_VISIBLE, left, top, right - left, bottom - top, nullptr, nullptr,
                               cegui::instance(), this)) {}

Window::~Window() {
    // The layout may outlive the window, so it must not keep a pointer to it.
    if (m_layout) m_layout->m_window = nullptr;
    VERIFY_NON_ZERO(DestroyWindow(m_window));
}

void Window::setLayout(WindowLayout* layout) {
    if (m_layout) m_layout->m_window = nullptr;
    m_layout = layout;
    if (!layout) return;
    // A layout shows in one window at a time: taken from another, it leaves that one without a
    // layout.
    if (layout->m_window && layout->m_window != this) layout->m_window->m_layout = nullptr;
    layout->m_window = this;
    layout->paintBackground(m_surface);
    InvalidateRect(m_window, nullptr, FALSE);
}

SIZE Window::clientSize() const {
    RECT client;
    VERIFY_NON_ZERO(GetClientRect(m_window, &client));
    return SIZE{width(client), height(client)};
}

// The rectangle passed in is not used: the area comes from the layout's pending foreground, and
// without one nothing is invalidated.
void Window::invalidate(const RECT&) {
    if (m_layout && m_layout->pendingForeground()) InvalidateRect(m_window, &*m_layout->pendingForeground(), FALSE);
}

POINT Window::clientToScreen(POINT point) const {
    VERIFY_NON_ZERO(ClientToScreen(m_window, &point));
    return point;
}

LRESULT Window::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE)
        SetWindowLongW(window, GWL_USERDATA,
                       reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
    // Null until WM_CREATE has stored the object; messages before that get the default handling.
    auto* self = reinterpret_cast<Window*>(GetWindowLongW(window, GWL_USERDATA));
    if (self) {
        struct Entry {
            UINT message;
            void (*handler)(Window&);
        };
        static const Entry messageMap[] = {
            {WM_PAINT, [](Window& w) { w.paint(); }},
            {WM_SETCURSOR, [](Window&) { SetCursor(nullptr); }},
        };
        for (const Entry& entry : messageMap) {
            if (entry.message == message) {
                entry.handler(*self);
                return 0;
            }
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Window::paint() {
    if (!m_layout) {
        // Nothing to draw, but the update region must go, or paints would
        // come for ever; nothing is erased, so the start-up picture stays.
        PAINTSTRUCT paint;
        if (BeginPaint(m_window, &paint)) EndPaint(m_window, &paint);
        return;
    }
    if (const auto pending = m_layout->pendingBackground()) {
        cegui::ClipRect clip(m_surface, *pending);
        m_layout->paintBackground(m_surface);
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_window, &paint);
    if (!dc) return;
    RECT box;
    if (GetClipBox(dc, &box) != NULLREGION) {
        // The foreground is drawn over a copy of the background in client
        // coordinates, then copied to the window in one piece.
        cegui::MemoryDc compose(dc, width(box), height(box));
        // Shifts drawing so that client coordinates fit the small bitmap: for a box from 100,50 to
        // 180,90 the bitmap is 80 by 40, and the client point 100,50 falls on its pixel 0,0.
        cegui::DcOrigin origin(compose, -box.left, -box.top, true);
        cegui::bitBlt(compose, box, m_surface, POINT{box.left, box.top}, SRCCOPY);
        m_layout->paintForeground(compose);
        cegui::bitBlt(dc, box, compose, POINT{box.left, box.top}, SRCCOPY);
    }
    EndPaint(m_window, &paint);
}

}  // namespace Ui
