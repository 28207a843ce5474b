#pragma once
// Windows on the instrument's screen and the message queue of each thread.
//
// Every window is a top-level pop-up, above all earlier ones (z-order is the
// order of creation). A window has an update region (the part to paint,
// only what is visible of it) and receives WM_PAINT while that region is
// not empty; BeginPaint gives a context limited to it and empties it.
// Destroying a window invalidates what it covered in the windows below.
//
// Each thread has its own message queue: posted and input messages in
// order, then WM_PAINT for its windows, then WM_TIMER for its due timers
// (at most one pending per timer). The queue is a Waitable, signalled while
// a message is there (or a timer is about to be due), so a thread can wait
// on it together with other handles. Timers run on platform::tickMs().
//
// Keys come from the presenter or SendInput (any thread) and go to the
// queue of the thread whose window is on top.

#include <cstdint>
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/Wait.h"

namespace platform {
inline namespace gdi {

// A class with that name exists already: 0 with ERROR_CLASS_ALREADY_EXISTS.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(const wchar_t* className, HINSTANCE instance);
// Sends WM_CREATE (lParam: the CREATESTRUCTW) before it returns.
HWND CreateWindowExW(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, void* menu, HINSTANCE instance, void* parameter);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// WM_PAINT: validates the update region (nothing is drawn).
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongW(HWND window, int index);

// A null rect means the whole client area; a null window every window.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Sends WM_PAINT now when the update region is not empty.
BOOL UpdateWindow(HWND window);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// A null window gives the screen's context, which draws over every window.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
HCURSOR SetCursor(HCURSOR cursor);

BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove);
LRESULT DispatchMessageW(const MSG* message);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A window's timer keeps its id; a thread timer (null window) gets a fresh one.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);
UINT SendInput(UINT count, const INPUT* inputs, int size);
// Waits on the handles and the thread's message queue; WAIT_OBJECT_0 + count
// when a message is there.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const Handle* handles, DWORD timeoutMs, DWORD wakeMask, DWORD flags);

}  // namespace gdi

// The calling thread's message queue as a handle to wait on.
Handle threadMessageQueue();
// Queues a key message to the thread that owns the top window; false when
// there is none. Safe from any thread.
bool injectKey(UINT virtualKey, bool down, bool repeat);
// The top window, or null (for tests and the presenter).
HWND topWindow();
// Every paint that reaches the screen also goes to the debug output as
// "Painted: LEFT,TOP,RIGHT,BOTTOM" once it is there (for measurements from
// outside, which see the screen only through the program's output).
void tracePaints(bool on);
std::size_t windowCount();

}  // namespace platform
